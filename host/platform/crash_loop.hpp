// When a page that keeps crashing is no longer reloaded: each reload of a
// crashed page starts a web process that may crash the same way, and a
// window that reloads forever shows nothing and burns the processor.
// Pure rule, no GTK: the view asks it at each crash of its web process.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace fq {

class CrashLoop {
public:
    using Clock = std::chrono::steady_clock;

    // limit crashes within window stop the reloading; fewer, or crashes
    // further apart, are reloaded.
    explicit CrashLoop(std::size_t limit = 3, Clock::duration window = std::chrono::seconds(30))
        : limit_(limit), window_(window) {}

    // Records a crash at now and answers whether the page may be reloaded.
    // Once it answers false it keeps answering false until reset().
    bool reloadAfterCrash(Clock::time_point now);

    // The user asked to try again: the count starts afresh.
    void reset();

    bool stopped() const { return stopped_; }

private:
    std::size_t limit_;
    Clock::duration window_;
    std::deque<Clock::time_point> recent_;
    bool stopped_ = false;
};

}  // namespace fq
