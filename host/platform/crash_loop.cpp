/*
 * Keeps recent crash times, oldest first.
 */
#include "platform/crash_loop.hpp"

namespace fq {

bool CrashLoop::reloadAfterCrash(Clock::time_point now) {
    if (stopped_) return false;
    recent_.push_back(now);
    while (!recent_.empty() && now - recent_.front() >= window_) recent_.pop_front();
    // By default, crashes at 0, 10 and 29 seconds stop it; at 30 the first has expired.
    if (limit_ > 0 && recent_.size() >= limit_) {
        stopped_ = true;
        recent_.clear();
        return false;
    }
    return true;
}

void CrashLoop::reset() {
    stopped_ = false;
    recent_.clear();
}

}  // namespace fq
