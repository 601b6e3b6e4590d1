#include "shell/worker_pool.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace fq {
namespace {

// Long calls give way to the window and the web process: on a machine with
// few cores a search must not take the time the page needs to paint.
constexpr int kWorkerNice = 10;

void lowerThisThread() { (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice); }

}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(task));
            wake_.notify_one();
            return;
        }
    }
    task(false);
}

void WorkerPool::shutdown() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (auto& task : dropped) task(false);
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

void WorkerPool::work() {
    lowerThisThread();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task(true);
    }
}

}  // namespace fq
