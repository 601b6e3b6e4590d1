// Work for the documents named on the command line, done while the window
// and its web view start: the page asks for them only once it runs, about a
// second later, and then finds the answer ready. One thread does them in
// order; take() hands an answer over once, and only while the file is as it
// was when its work began (otherwise the caller does it again). Destroying it
// waits for the work under way.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/expected.hpp"
#include "common/sys.hpp"

namespace fq {

template <class T>
class Ahead {
public:
    using Work = std::function<Expected<T>(const std::string& path)>;
    using Stamp = std::function<std::string(const std::string& path)>;
    // Idle: the thread runs at a lower priority, on what the start leaves of
    // the processors (the web process's start needs them more).
    enum class Priority { Normal, Idle };

    // At most kMost paths are done ahead; stamp tells whether a file changed.
    static constexpr size_t kMost = 4;

    // Told on the work's thread, after each answer is in (and take() would
    // not wait for it).
    using Done = std::function<void(const std::string& path)>;

    Ahead(std::vector<std::string> paths, Work work, Stamp stamp, Priority priority = Priority::Normal,
          Done done = {})
        : work_(std::move(work)), stamp_(std::move(stamp)), priority_(priority), done_(std::move(done)) {
        for (auto& p : paths) {
            if (entries_.size() == kMost) break;
            const bool twice =
                std::any_of(entries_.begin(), entries_.end(), [&p](const Entry& e) { return e.path == p; });
            if (!twice) entries_.push_back(Entry{std::move(p), {}, {}, false});
        }
        if (!entries_.empty()) thread_ = std::jthread([this] { run(); });
    }
    ~Ahead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        // the jthread joins here, after the work under way
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // The answer for path (an absolute, clean path as given), waiting for it
    // if its work is under way; nullopt when path was not named, was taken
    // already or has changed since.
    std::optional<Expected<T>> take(const std::string& path) {
        std::unique_lock lock(mutex_);
        const auto found =
            std::find_if(entries_.begin(), entries_.end(), [&path](const Entry& e) { return e.path == path; });
        if (found == entries_.end() || found->taken) return std::nullopt;
        found->taken = true;
        ready_.wait(lock, [&] { return found->answer.has_value() || stopping_; });
        if (!found->answer) return std::nullopt;
        std::optional<Expected<T>> answer = std::move(found->answer);
        found->answer.reset();
        const std::string stamp = found->stamp;
        lock.unlock();
        if (stamp_(path) != stamp) return std::nullopt;
        return answer;
    }

private:
    struct Entry {
        std::string path;
        std::string stamp;
        std::optional<Expected<T>> answer;
        bool taken = false;
    };

    void run() {
        // a thread that keeps its normal priority does the same work, a little later
        if (priority_ == Priority::Idle) (void)sys::niceThisThread(10);
        for (size_t i = 0;; ++i) {
            std::string path;
            {
                std::lock_guard lock(mutex_);
                if (stopping_ || i == entries_.size()) break;
                path = entries_[i].path;
            }
            // stamped before the read, so a change during it shows as a change
            std::string stamp = stamp_(path);
            Expected<T> answer = work_(path);
            {
                std::lock_guard lock(mutex_);
                entries_[i].stamp = std::move(stamp);
                entries_[i].answer = std::move(answer);
            }
            ready_.notify_all();
            if (done_) done_(path);
        }
        // whoever still waits for an entry never done does it itself
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ready_.notify_all();
    }

    Work work_;
    Stamp stamp_;
    Priority priority_;
    Done done_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Entry> entries_;
    bool stopping_ = false;
    std::jthread thread_;
};

// The command line's documents, loaded as the page's lkLoad answers them.
using LoadAhead = Ahead<nlohmann::ordered_json>;

}  // namespace fq
