// The update check: one at a time, its result kept as the shared state and
// reported once per check that ran.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "update/download.hpp"
#include "update/feed.hpp"
#include "update/release.hpp"

namespace fq {

struct UpdateSettings {
    std::string version;       // this program's
    std::string builtInFeed;   // https://<update site>/folioquill/latest.json
    std::string updatesDir;
    std::function<bool()> installed;  // asked at the start of every check
    FeedLimits feed;
    DownloadLimits download;
};

class UpdateChecker {
public:
    using Notify = std::function<void(const UpdateState&)>;

    UpdateChecker(UpdateSettings settings, Notify notify);

    // A copy of the last finished check's state (the empty record before one).
    UpdateState state() const;

    // Runs a check on this thread unless one is running: then answers false
    // at once and reports nothing (the running check's report serves both).
    bool checkUpdate();

    // One check without the lock: the feed, and for a newer version its
    // verified archive.
    UpdateState doCheck() const;

    // checkUpdate on a thread of its own after delay; the thread keeps the
    // checker alive and is abandoned when the program ends.
    static void startCheck(std::shared_ptr<UpdateChecker> checker, std::chrono::milliseconds delay);

private:
    UpdateSettings settings_;
    Notify notify_;
    mutable std::mutex mutex_;
    UpdateState state_;
    bool running_ = false;
};

}  // namespace fq
