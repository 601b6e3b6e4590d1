/*
 * The methods act only while pid_ is above 0 and clear it once the child is reaped, because the
 * system may then give that number to another process.
 */
#include "common/child_pid.hpp"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

#include "common/sys.hpp"

namespace fq {

Expected<int> ChildPid::wait() {
    if (pid_ <= 0) return failSystem("wait for", name_, ECHILD);
    // A failed wait returns here with pid_ kept, so end() still tries to reap.
    const auto status = TRY(sys::waitPid(pid_, 0, name_));
    pid_ = 0;
    return *status;
}

Expected<std::optional<int>> ChildPid::poll() {
    if (pid_ <= 0) return failSystem("wait for", name_, ECHILD);
    auto status = TRY(sys::waitPid(pid_, WNOHANG, name_));
    if (status) pid_ = 0;
    return status;
}

Status ChildPid::signal(int sig) {
    if (pid_ <= 0) return failSystem("kill", name_, ESRCH);
    return sys::kill(pid_, sig, name_);
}

void ChildPid::end() {
    if (pid_ <= 0) return;
    (void)sys::kill(pid_, SIGKILL, name_);
    (void)sys::waitPid(pid_, 0, name_);
    pid_ = 0;
}

}  // namespace fq
