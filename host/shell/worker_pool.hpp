// A fixed set of threads that run the long host functions, so the window's
// thread keeps painting and handling input meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/bridge.hpp"

namespace fq {

class WorkerPool final : public Background {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool() override;  // shutdown()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues task; after shutdown it is called at once with false.
    void post(Task task) override;

    // Drops what is queued (each task called with false), waits for the
    // tasks that are running, and ends the threads. Idempotent.
    void shutdown();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace fq
