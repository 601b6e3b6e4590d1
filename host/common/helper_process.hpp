// A helper program that stays running and answers requests one at a time
// over its standard input and output. Each request and each answer is one
// frame: its length as 8 bytes little-endian, then its bytes. Starting a
// process costs about 10 ms on small machines, so one helper serves many
// calls; one that misses a deadline is killed and a new one takes its place.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/child_pid.hpp"
#include "common/expected.hpp"
#include "common/unique_fd.hpp"

namespace fq {

class HelperProcess {
public:
    // args[0] is the program's own name. Errors: "spawn PROGRAM: reason", ...
    static Expected<HelperProcess> start(const std::string& program, const std::vector<std::string>& args);

    HelperProcess(HelperProcess&& other) noexcept = default;
    HelperProcess& operator=(HelperProcess&&) = delete;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    // Kills the helper and waits for it.
    ~HelperProcess();

    // The answer to request, or nullopt when the deadline passed first (the
    // helper is then killed and must be dropped). Errors: kHelperEnded when
    // the helper ended or broke the framing, and those of the pipes. A
    // descriptor (>= 0) travels with the request's first byte; ours stays open.
    Expected<std::optional<std::string>> ask(std::string_view request, int deadlineMs, int descriptor = -1);

    bool usable() const { return static_cast<bool>(child_); }
    // Still running: a helper that ended while idle (it retires itself after
    // long use) is not handed a request.
    bool alive();
    pid_t pid() const { return child_.get(); }

private:
    HelperProcess(ChildPid child, UniqueFd in, UniqueFd out, std::string program)
        : child_(std::move(child)), in_(std::move(in)), out_(std::move(out)), program_(std::move(program)) {}
    void end();

    ChildPid child_;
    UniqueFd in_;   // our end of its standard input (a socket: no SIGPIPE)
    UniqueFd out_;  // our end of its standard output
    std::string program_;
};

inline constexpr const char* kHelperEnded = "the helper program ended";
// An answer claiming more is a broken helper's.
inline constexpr uint64_t kMaxAnswerBytes = uint64_t{1} << 30;

// Idle helpers of one program, shared by copies of their owner: a call takes
// one out (or starts one) and puts it back when it is still usable. Safe
// from any thread; calls at the same time each get a helper of their own.
class HelperPool {
public:
    HelperPool(std::string program, std::vector<std::string> args);
    // As HelperProcess::ask; errors also "spawn PROGRAM: reason" when no
    // helper could start.
    Expected<std::optional<std::string>> ask(std::string_view request, int deadlineMs, int descriptor = -1);
    const std::string& program() const { return program_; }
    // The running helpers' process ids (for their memory, and the tests).
    std::vector<pid_t> idlePids();

private:
    std::string program_;
    std::vector<std::string> args_;
    std::mutex mutex_;
    std::vector<HelperProcess> idle_;
};

// Frame helpers for the helper's own side.
std::string frameLength(uint64_t length);
uint64_t readFrameLength(const char* eightBytes);

// The helper's loop: reads request frames from standard input until it ends
// and writes answer(request) back as one frame each. answer gives nullopt
// for a request it cannot take. Exit codes: 0 at the end of the input, 2 for
// a frame over maxRequest or one answer refused, 3 when writing failed.
int serveRequests(uint64_t maxRequest, const std::function<std::optional<std::string>(std::string_view)>& answer);
// The same, handing answer the descriptor that came with the request (an
// empty one when none did); more than one with one request ends the loop (2).
int serveRequestsWithDescriptors(uint64_t maxRequest,
                                 const std::function<std::optional<std::string>(std::string_view, UniqueFd)>& answer);

}  // namespace fq
