/*
 * Runs one update check at a time and keeps its outcome for other threads to read. checkUpdate
 * claims running_ under the mutex, lets doCheck do the slow network and disk work with the mutex
 * free, then stores the result and clears running_ in one locked step. startCheck runs the same
 * path on a detached thread.
 */
#include "update/update_check.hpp"

#include <thread>

#include "update/version_compare.hpp"

namespace fq {

UpdateChecker::UpdateChecker(UpdateSettings settings, Notify notify)
    : settings_(std::move(settings)), notify_(std::move(notify)) {}

UpdateState UpdateChecker::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool UpdateChecker::checkUpdate() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return false;
        running_ = true;
    }
    UpdateState result = doCheck();
    {
        std::lock_guard lock(mutex_);
        state_ = result;
        running_ = false;
    }
    // Called after the mutex is released, so the callback may call state() or checkUpdate()
    // without a deadlock.
    if (notify_) notify_(result);
    return true;
}

UpdateState UpdateChecker::doCheck() const {
    UpdateState s;
    s.checked = true;
    s.current = settings_.version;
    s.installed = settings_.installed ? settings_.installed() : false;
    auto release = fetchRelease(feedURL(settings_.builtInFeed), settings_.builtInFeed, settings_.version,
                                settings_.feed);
    if (!release) {
        s.error = release.error();
        return s;
    }
    if (!newerVersion(release->version, settings_.version)) return s;
    s.available = true;
    s.version = release->version;
    s.notes = release->notes;
    s.published = release->published;
    // Also for a copy that is not installed: a later install finds it ready.
    auto archive = downloadRelease(*release, settings_.updatesDir, userAgent(settings_.version), settings_.download);
    // A failed download keeps available and the version beside the error, which tells it apart
    // from a failed feed.
    if (!archive) {
        s.error = archive.error();
        return s;
    }
    s.ready = true;
    s.path = *archive;
    s.digest = release->sha256;
    return s;
}

void UpdateChecker::startCheck(std::shared_ptr<UpdateChecker> checker, std::chrono::milliseconds delay) {
    std::thread([checker = std::move(checker), delay] {
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        checker->checkUpdate();
    }).detach();
}

}  // namespace fq
