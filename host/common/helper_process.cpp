#include "common/helper_process.hpp"

#include <chrono>
#include <poll.h>

#include "common/sys.hpp"

namespace fq {

std::string frameLength(uint64_t length) {
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return out;
}

uint64_t readFrameLength(const char* b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

Expected<HelperProcess> HelperProcess::start(const std::string& program, const std::vector<std::string>& args) {
    auto [inOurs, inTheirs] = TRY(sys::socketPair(program));
    auto [outOurs, outTheirs] = TRY(sys::pipe(program));
    ChildPid child = TRY(sys::spawn(program, args,
                                    {.in = inTheirs.get(), .out = outTheirs.get(), .err = sys::SpawnOptions::kInherit}));
    return HelperProcess(std::move(child), std::move(inOurs), std::move(outOurs), program);
}

HelperProcess::~HelperProcess() { end(); }

void HelperProcess::end() {
    if (!child_) return;
    in_.reset();
    out_.reset();
    child_.end();
}

Expected<std::optional<std::string>> HelperProcess::ask(std::string_view request, int deadlineMs) {
    if (!child_) return fail(kHelperEnded);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    const std::string head = frameLength(request.size());
    size_t sent = 0;  // of head + request
    const size_t total = head.size() + request.size();
    std::string answer;
    uint64_t want = 0;
    bool haveLength = false;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            end();
            return std::optional<std::string>();
        }
        pollfd fds[2] = {{out_.get(), POLLIN, 0}, {sent < total ? in_.get() : -1, POLLOUT, 0}};
        if (auto n = sys::poll(fds, 2, static_cast<int>(left)); !n) {
            end();
            return fail(n.error());
        }
        if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
            const bool inHead = sent < head.size();
            const char* from = inHead ? head.data() + sent : request.data() + (sent - head.size());
            const size_t size = inHead ? head.size() - sent : total - sent;
            auto n = sys::send(in_.get(), from, size, program_, sys::SendMode::DontWait);
            if (!n) {
                end();
                return fail(kHelperEnded);
            }
            sent += *n;
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            auto n = sys::read(out_.get(), buffer, sizeof buffer, program_);
            if (!n || *n == 0) {
                end();
                return fail(kHelperEnded);
            }
            answer.append(buffer, *n);
            if (!haveLength && answer.size() >= 8) {
                want = readFrameLength(answer.data());
                answer.erase(0, 8);
                haveLength = true;
            }
            if (haveLength && answer.size() >= want) {
                // More than one frame for one request: the helper is confused.
                if (answer.size() > want || sent < total) {
                    end();
                    return fail(kHelperEnded);
                }
                return std::optional<std::string>(std::move(answer));
            }
        }
    }
}

}  // namespace fq
