/*
 * Carries length-prefixed requests and answers between a parent and a helper program. On the
 * parent's side HelperPool::ask gives a HelperProcess to one caller, and HelperProcess::ask sends
 * the frame and collects the answer in a single poll loop; after an error or a timeout the helper
 * is dropped instead of returning to the pool. On the helper's side serveRequestsWithDescriptors
 * reads a frame from descriptor 0, calls the handler and writes the result to descriptor 1 until
 * the input ends or a step fails. The pool's mutex guards the idle list, not the exchange itself.
 */
#include "common/helper_process.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "common/sys.hpp"

namespace fq {

std::string frameLength(uint64_t length) {
    std::string out(8, '\0');
    // Lowest byte first: 258 becomes 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    return out;
}

uint64_t readFrameLength(const char* b) {
    uint64_t v = 0;
    // Without the cast to unsigned char a byte of 0x80 or more could be sign-extended and set all
    // the bits above it.
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

Expected<HelperProcess> HelperProcess::start(const std::string& program, const std::vector<std::string>& args) {
    // Standard input is a socket and not a pipe because ask passes descriptors with SCM_RIGHTS,
    // which needs a Unix socket.
    auto [inOurs, inTheirs] = TRY(sys::socketPair(program));
    auto [outOurs, outTheirs] = TRY(sys::pipe(program));
    ChildPid child = TRY(sys::spawn(program, args,
                                    {.in = inTheirs.get(),
                                     .out = outTheirs.get(),
                                     .err = sys::SpawnOptions::kInherit,
                                     // the helper reads documents: it gets none of ours
                                     .closeOthers = true}));
    return HelperProcess(std::move(child), std::move(inOurs), std::move(outOurs), program);
}

HelperProcess::~HelperProcess() { end(); }

bool HelperProcess::alive() {
    if (!child_) return false;
    auto status = child_.poll();
    // Output nobody asked for would be taken for the next answer.
    pollfd pending{out_.get(), POLLIN, 0};
    // revents also reports a hang-up that was not asked for, so a closed pipe counts against the
    // helper just as stray output does. The timeout of 0 makes this a look, not a wait.
    if (status && !*status && sys::poll(&pending, 1, 0) && pending.revents == 0) return true;
    end();
    return false;
}

void HelperProcess::end() {
    if (!child_) return;
    in_.reset();
    out_.reset();
    child_.end();
}

Expected<std::optional<std::string>> HelperProcess::ask(std::string_view request, int deadlineMs, int descriptor) {
    if (!child_) return fail(kHelperEnded);
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole exchange: each round of the loop waits just for what is left,
    // so a helper that trickles out bytes cannot stretch it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    const std::string head = frameLength(request.size());
    size_t sent = 0;  // of head + request
    const size_t total = head.size() + request.size();
    std::string answer;
    uint64_t want = 0;
    bool haveLength = false;
    char buffer[65536];
    for (;;) {
        // The cast drops fractions, so 0.9 ms left counts as 0 and ends the helper.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            end();
            return std::optional<std::string>();
        }
        // poll skips an entry whose descriptor is -1 and clears its revents, so a fully sent
        // request no longer wakes the loop. Watching both directions at once keeps the two
        // processes from blocking on each other's full buffers.
        pollfd fds[2] = {{out_.get(), POLLIN, 0}, {sent < total ? in_.get() : -1, POLLOUT, 0}};
        if (auto n = sys::poll(fds, 2, static_cast<int>(left)); !n) {
            end();
            return fail(n.error());
        }
        if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
            // Head and request in one call: a second would wake the helper twice.
            const size_t inHead = sent < head.size() ? head.size() - sent : 0;
            // After 3 bytes sent, inHead is 5: the first part starts at head + 3 and the request
            // at 3 + 5 - 8 = 0. After 10 sent, inHead is 0 and the request resumes at its byte 2.
            iovec parts[2] = {{const_cast<char*>(head.data()) + (head.size() - inHead), inHead},
                              {const_cast<char*>(request.data()) + (sent + inHead - head.size()),
                               total - sent - inHead}};
            msghdr message{};
            message.msg_iov = inHead ? parts : parts + 1;
            message.msg_iovlen = inHead ? 2 : 1;
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            // Attached while nothing has been sent: a try that ends in EAGAIN leaves sent at 0 and
            // attaches it again, while a partial send has already delivered it and must not repeat
            // it.
            if (sent == 0 && descriptor >= 0) {
                message.msg_control = control;
                message.msg_controllen = sizeof control;
                cmsghdr* c = CMSG_FIRSTHDR(&message);
                c->cmsg_level = SOL_SOCKET;
                c->cmsg_type = SCM_RIGHTS;
                c->cmsg_len = CMSG_LEN(sizeof(int));
                std::memcpy(CMSG_DATA(c), &descriptor, sizeof(int));
            }
            // MSG_DONTWAIT keeps a large request from blocking here past the deadline; what did
            // not fit goes out in a later round.
            const ssize_t n = ::sendmsg(in_.get(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n < 0) {
                end();
                return fail(kHelperEnded);
            }
            sent += static_cast<size_t>(n);
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            // On a hang-up the pipe may still hold data, so it is read until it gives 0 before the
            // helper counts as ended.
            auto n = sys::read(out_.get(), buffer, sizeof buffer, program_);
            if (!n || *n == 0) {
                end();
                return fail(kHelperEnded);
            }
            answer.append(buffer, *n);
            // The length may arrive in pieces, so nothing is decoded before 8 bytes are there.
            // Bytes that came along behind it stay in answer as the start of the body.
            if (!haveLength && answer.size() >= 8) {
                want = readFrameLength(answer.data());
                answer.erase(0, 8);
                haveLength = true;
                // The length is the helper's word, not a reason to run out of memory.
                if (want > kMaxAnswerBytes) {
                    end();
                    return fail(kHelperEnded);
                }
                answer.reserve(static_cast<size_t>(want));
            }
            // A length of 0 is complete at once and returns an empty string, which callers can
            // tell from the nullopt of a timeout.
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

namespace {

// Reads standard input; a descriptor that comes with the bytes is kept in
// received. false at the end of the input, on a read error, or for a second
// descriptor (one request carries at most one).
bool readExactly(std::string& out, size_t size, UniqueFd& received) {
    out.resize(size);
    size_t used = 0;
    // A size of 0 reads nothing and succeeds, so an empty body does not wait for the next frame.
    while (used < size) {
        iovec part{out.data() + used, size - used};
        // Room for several descriptors, though one is allowed, so that surplus ones arrive here
        // and can be closed.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(0, &message, MSG_CMSG_CLOEXEC);
        // Standard input need not be a socket (a test's pipe).
        if (n < 0 && errno == ENOTSOCK) {
            n = ::read(0, out.data() + used, size - used);
            // No control data came with a plain read; without this the loop below would parse the
            // uninitialised buffer.
            message.msg_controllen = 0;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bool extra = (message.msg_flags & MSG_CTRUNC) != 0;
        for (cmsghdr* c = message.msg_controllen ? CMSG_FIRSTHDR(&message) : nullptr; c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                // received outlives this call, so a descriptor that came with the head makes
                // another one with the body surplus. Once extra is set, the remaining ones are
                // closed too, and the return waits until after the loop for that reason.
                if (received) extra = true;
                if (extra) {
                    ::close(fd);
                } else {
                    received.reset(fd);
                }
            }
        }
        if (extra) return false;
        used += static_cast<size_t>(n);
    }
    return true;
}

// One write for head and body where the pipe takes it: the reader wakes once.
bool writeFrame(std::string_view body) {
    const std::string head = frameLength(body.size());
    size_t done = 0;
    const size_t total = head.size() + body.size();
    while (done < total) {
        // The same split as in HelperProcess::ask, but on a blocking descriptor, so a partial
        // write just goes round again.
        const size_t inHead = done < head.size() ? head.size() - done : 0;
        iovec parts[2] = {{const_cast<char*>(head.data()) + (head.size() - inHead), inHead},
                          {const_cast<char*>(body.data()) + (done + inHead - head.size()), total - done - inHead}};
        const ssize_t n = inHead ? ::writev(1, parts, 2) : ::writev(1, parts + 1, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int serveRequestsWithDescriptors(uint64_t maxRequest,
                                 const std::function<std::optional<std::string>(std::string_view, UniqueFd)>& answer) {
    std::string head;
    std::string body;
    for (;;) {
        UniqueFd received;
        // A descriptor already taken means that a request had begun, so this ending is 2 and not
        // 0.
        if (!readExactly(head, 8, received)) return received ? 2 : 0;
        const uint64_t size = readFrameLength(head.data());
        if (size > maxRequest || !readExactly(body, size, received)) return 2;
        // body is refilled for the next request, so answer must not keep the view after it
        // returns. The descriptor becomes the handler's own.
        const auto out = answer(body, std::move(received));
        if (!out) return 2;
        if (!writeFrame(*out)) return 3;
    }
}

int serveRequests(uint64_t maxRequest, const std::function<std::optional<std::string>(std::string_view)>& answer) {
    return serveRequestsWithDescriptors(maxRequest, [&answer](std::string_view body, UniqueFd) { return answer(body); });
}

HelperPool::HelperPool(std::string program, std::vector<std::string> args)
    : program_(std::move(program)), args_(std::move(args)) {}

Expected<std::optional<std::string>> HelperPool::ask(std::string_view request, int deadlineMs, int descriptor) {
    std::optional<HelperProcess> helper;
    {
        std::lock_guard lock(mutex_);
        // Takes the helper used last and discards those that are no longer alive on the way. The
        // moved-from entry is popped as well, so idle_ holds no empty shells.
        while (!helper && !idle_.empty()) {
            if (idle_.back().alive()) helper.emplace(std::move(idle_.back()));
            idle_.pop_back();
        }
    }
    // Started outside the lock, so a slow start does not hold up other callers.
    if (!helper) helper.emplace(TRY(HelperProcess::start(program_, args_)));
    auto answer = helper->ask(request, deadlineMs, descriptor);
    // A timeout gives an answer without a value and an error gives no answer; either way the
    // helper is destroyed on return.
    if (answer && *answer && helper->usable()) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(*helper));
    }
    return answer;
}

std::vector<pid_t> HelperPool::idlePids() {
    std::lock_guard lock(mutex_);
    std::vector<pid_t> out;
    // Helpers answering a call at this moment have been moved out of idle_ and are missing from
    // the list.
    for (auto& h : idle_) out.push_back(h.pid());
    return out;
}

}  // namespace fq
