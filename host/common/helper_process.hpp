// A helper program that stays running and answers requests one at a time
// over its standard input and output. Each request and each answer is one
// frame: its length as 8 bytes little-endian, then its bytes. Starting a
// process costs about 10 ms on small machines, so one helper serves many
// calls; one that misses a deadline is killed and a new one takes its place.
#pragma once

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
    // the helper ended or broke the framing, and those of the pipes.
    Expected<std::optional<std::string>> ask(std::string_view request, int deadlineMs);

    bool usable() const { return static_cast<bool>(child_); }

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

// Frame helpers for the helper's own side.
std::string frameLength(uint64_t length);
uint64_t readFrameLength(const char* eightBytes);

}  // namespace fq
