// Owns a started child process: one that is dropped still running is killed
// and reaped, so no child outlives its owner and none is left a zombie.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

#include "common/expected.hpp"

namespace fq {

class ChildPid {
public:
    ChildPid() = default;
    // name is the program's path in errors.
    ChildPid(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    ChildPid(ChildPid&& o) noexcept : pid_(std::exchange(o.pid_, 0)), name_(std::move(o.name_)) {}
    ChildPid& operator=(ChildPid&& o) noexcept {
        if (this != &o) {
            end();
            pid_ = std::exchange(o.pid_, 0);
            name_ = std::move(o.name_);
        }
        return *this;
    }
    ChildPid(const ChildPid&) = delete;
    ChildPid& operator=(const ChildPid&) = delete;
    ~ChildPid() { end(); }

    pid_t get() const { return pid_; }
    // Not yet reaped.
    explicit operator bool() const { return pid_ > 0; }
    const std::string& name() const { return name_; }

    // Waits for the end and reaps: the wait status. "wait for NAME: reason"
    Expected<int> wait();
    // The wait status once the child has ended (it is then reaped), nullopt
    // while it runs.
    Expected<std::optional<int>> poll();
    // "kill NAME: reason"
    Status signal(int sig);
    // Kills the child and reaps it; nothing when it was reaped already.
    void end();

private:
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace fq
