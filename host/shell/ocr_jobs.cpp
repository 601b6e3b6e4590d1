/*
 * Runs each recognition on its own thread and keeps its Job in jobs_ until it can be joined. A
 * thread marks its Job done as its last step, and the next start() reaps it; the destructor stops
 * and joins the rest.
 */
#include "shell/ocr_jobs.hpp"

#include <vector>

namespace fq {

OcrJobs::OcrJobs(std::string worker, Deliver deliver, std::chrono::milliseconds limit)
    : worker_(std::move(worker)), deliver_(std::move(deliver)), limit_(limit) {}

OcrJobs::~OcrJobs() {
    std::list<std::shared_ptr<Job>> all;
    {
        // Emptied under the lock but joined outside it: a thread takes mutex_ before it ends, so
        // joining with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        all.swap(jobs_);
    }
    for (auto& job : all) job->thread.request_stop();
    all.clear();  // joins
}

void OcrJobs::reapDone() {
    std::vector<std::shared_ptr<Job>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    finished.clear();  // joins threads that have already returned
}

void OcrJobs::start(std::string path, int64_t id) {
    reapDone();
    auto job = std::make_shared<Job>();
    std::lock_guard lock(mutex_);
    // Weak, as a shared pointer kept by the thread would hold alive the very Job that owns it.
    std::weak_ptr<Job> weak = job;
    job->thread = std::jthread([this, weak, path = std::move(path), id](std::stop_token stop) {
        std::string record = runOcr(worker_, path, limit_, stop);
        if (!stop.stop_requested()) deliver_(id, std::move(record));
        std::lock_guard lock(mutex_);
        if (auto self = weak.lock()) self->done = true;
    });
    jobs_.push_back(std::move(job));
}

}  // namespace fq
