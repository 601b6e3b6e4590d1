// The recognitions under way: one thread (and one worker child) per request,
// with no limit on how many run at once. Each answer goes to the page
// through deliver, on the thread that ran it. Ending the jobs kills the
// children that still run and waits for their threads.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/ocr.hpp"

namespace fq {

class OcrJobs {
public:
    // deliver(id, record JSON text); called once per started request.
    using Deliver = std::function<void(int64_t id, std::string record)>;

    OcrJobs(std::string worker, Deliver deliver, std::chrono::milliseconds limit = kOcrLimit);
    ~OcrJobs();
    OcrJobs(const OcrJobs&) = delete;
    OcrJobs& operator=(const OcrJobs&) = delete;

    void start(std::string path, int64_t id);

private:
    struct Job {
        std::jthread thread;
        bool done = false;
    };
    void reapDone();

    std::string worker_;
    Deliver deliver_;
    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::list<std::shared_ptr<Job>> jobs_;
};

}  // namespace fq
