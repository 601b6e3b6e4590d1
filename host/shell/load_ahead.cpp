/*
 * Loads a few documents on a background thread before anyone asks, and hands each out at most once
 * through take(). mutex_ guards the entries, and ready_ announces a finished load or the stop.
 * load_ and stamp_ run without the lock, so they must tolerate calls from both threads.
 */
#include "shell/load_ahead.hpp"

#include <algorithm>

namespace fq {

LoadAhead::LoadAhead(std::vector<std::string> paths, Load load, Stamp stamp)
    : load_(std::move(load)), stamp_(std::move(stamp)) {
    // Repeated paths do not count towards kMost. The list is complete before the thread starts and
    // never changes size afterwards.
    for (auto& p : paths) {
        if (entries_.size() == kMost) break;
        const bool twice = std::any_of(entries_.begin(), entries_.end(), [&p](const Entry& e) { return e.path == p; });
        if (!twice) entries_.push_back(Entry{std::move(p), {}, {}, false});
    }
    if (!entries_.empty()) thread_ = std::jthread([this] { run(); });
}

LoadAhead::~LoadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    // the jthread joins here, after the load under way
}

void LoadAhead::run() {
    for (size_t i = 0;; ++i) {
        std::string path;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || i == entries_.size()) break;
            path = entries_[i].path;
        }
        // stamped before the read, so a change during it shows as a change
        std::string stamp = stamp_(path);
        Expected<Json> answer = load_(path);
        {
            std::lock_guard lock(mutex_);
            entries_[i].stamp = std::move(stamp);
            entries_[i].answer = std::move(answer);
        }
        ready_.notify_all();
    }
    // whoever still waits for an entry never loaded loads it itself
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ready_.notify_all();
}

std::optional<Expected<LoadAhead::Json>> LoadAhead::take(const std::string& path) {
    std::unique_lock lock(mutex_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&path](const Entry& e) { return e.path == path; });
    if (found == entries_.end() || found->taken) return std::nullopt;
    // Marked before waiting, so a second caller gets nothing at once and loads afresh.
    found->taken = true;
    ready_.wait(lock, [&] { return found->answer.has_value() || stopping_; });
    if (!found->answer) return std::nullopt;
    std::optional<Expected<Json>> answer = std::move(found->answer);
    found->answer.reset();
    const std::string stamp = found->stamp;
    lock.unlock();
    // Compared after unlocking, so run() is not held up. A file changed since its load gives
    // nullopt, and the caller reads it anew.
    if (stamp_(path) != stamp) return std::nullopt;
    return answer;
}

}  // namespace fq
