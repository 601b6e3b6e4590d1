// Loading the command line's documents ahead of the page's request.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

#include "shell/load_ahead.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// A disk of stamps and a count of loads per path.
struct FakeFiles {
    // Guards both maps, since the functions below can run on the loader's thread while a test
    // changes a stamp.
    std::mutex mutex;
    std::map<std::string, std::string> stamps;
    std::map<std::string, int> loads;

    LoadAhead::Work load() {
        // The function keeps a pointer to this object, so a FakeFiles must outlive the LoadAhead
        // that uses it. The tests declare it first for that reason.
        return [this](const std::string& path) -> Expected<Json> {
            std::lock_guard lock(mutex);
            ++loads[path];
            if (path == "/gone.md") return fail("file not found: /gone.md");
            return Json{{"path", path}};
        };
    }
    LoadAhead::Stamp stamp() {
        return [this](const std::string& path) {
            std::lock_guard lock(mutex);
            // A path without a stamp gets "", the same on each call, so "/gone.md" counts as
            // unchanged and its error can be handed over.
            return stamps[path];
        };
    }
};

TEST(LoadAhead, HandsEachLoadOverOnceWhileTheFileIsUnchanged) {
    FakeFiles files;
    files.stamps = {{"/a.md", "1"}, {"/b.md", "1"}};
    LoadAhead ahead({"/a.md", "/b.md", "/gone.md"}, files.load(), files.stamp());

    auto a = ahead.take("/a.md");
    // Two layers: the outer one tells whether there is an answer loaded ahead, the inner one
    // whether that load worked.
    ASSERT_TRUE(a && *a);
    EXPECT_EQ((**a)["path"], "/a.md");
    EXPECT_FALSE(ahead.take("/a.md")) << "a second request loads again";
    EXPECT_FALSE(ahead.take("/other.md")) << "not named at the start";

    // an error is an answer too
    auto gone = ahead.take("/gone.md");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    EXPECT_EQ(gone->error(), "file not found: /gone.md");

    // changed after its load began: the caller loads the new file itself
    {
        std::lock_guard lock(files.mutex);
        // Loads run in the order given and "/gone.md" has been answered, so "/b.md" was loaded
        // under stamp "1". The new stamp makes take turn that result down.
        files.stamps["/b.md"] = "2";
    }
    EXPECT_FALSE(ahead.take("/b.md"));
}

TEST(LoadAhead, LoadsAFewDistinctPathsOnce) {
    FakeFiles files;
    {
        // The repeated "/1" takes up no second place, so the first four distinct paths are "/1" to
        // "/4", and "/5" and "/6" are left out.
        LoadAhead ahead({"/1", "/1", "/2", "/3", "/4", "/5", "/6"}, files.load(), files.stamp());
        for (const char* p : {"/1", "/2", "/3", "/4"}) EXPECT_TRUE(ahead.take(p)) << p;
        EXPECT_FALSE(ahead.take("/5")) << "beyond the first " << LoadAhead::kMost;
    }
    // Read without the mutex, because the loader has ended with the block above.
    EXPECT_EQ(files.loads, (std::map<std::string, int>{{"/1", 1}, {"/2", 1}, {"/3", 1}, {"/4", 1}}));
}

TEST(LoadAhead, ARequestWaitsForTheLoadUnderWay) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    LoadAhead ahead(
        {"/slow.md"},
        [&](const std::string& path) -> Expected<Json> {
            started = true;
            released.wait();
            return Json{{"path", path}};
        },
        [](const std::string&) { return std::string("1"); });
    // take blocks until the load is done, so it needs a thread of its own; on this one the test
    // would never reach the release.
    auto asked = std::async(std::launch::async, [&] { return ahead.take("/slow.md"); });
    while (!started) std::this_thread::yield();
    // A take that answered "nothing loaded" would return at once and be ready here. The timeout
    // shows that it waits.
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    auto answer = asked.get();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((**answer)["path"], "/slow.md");
}

TEST(LoadAhead, TellsWhenEachAnswerIsInSoTakingItDoesNotWait) {
    FakeFiles files;
    std::mutex mutex;
    // The callback runs while the loader works and uses these three, so they are declared before
    // it and outlive it.
    std::condition_variable told;
    std::vector<std::string> done;
    LoadAhead ahead({"/a.md", "/gone.md"}, files.load(), files.stamp(), LoadAhead::Priority::Normal,
                    [&](const std::string& path) {
                        std::lock_guard lock(mutex);
                        done.push_back(path);
                        told.notify_all();
                    });
    std::unique_lock lock(mutex);
    // The wait lets go of the mutex so that the callback can add its path. The condition is tested
    // before the first wait, so callbacks that ran earlier are not missed.
    ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(10), [&] { return done.size() == 2; }));
    EXPECT_EQ(done, (std::vector<std::string>{"/a.md", "/gone.md"})) << "in order, errors too";
    lock.unlock();
    auto a = ahead.take("/a.md");
    ASSERT_TRUE(a && *a);
    EXPECT_EQ((**a)["path"], "/a.md");
}

TEST(LoadAhead, EndingDuringALoadWaitsForItAndSkipsTheRest) {
    std::atomic<int> loads{0};
    {
        LoadAhead ahead(
            {"/1", "/2", "/3"},
            [&](const std::string&) -> Expected<Json> {
                ++loads;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return Json::object();
            },
            [](const std::string&) { return std::string(); });
        while (loads == 0) std::this_thread::yield();
    }
    // The block is left as soon as the first load has begun. A second may still start before the
    // ending takes effect, so the test asks for fewer than three and not for exactly one.
    EXPECT_LT(loads.load(), 3);
}

}  // namespace
}  // namespace fq

namespace fq {
namespace {

TEST(LoadAhead, IdleWorkRunsAtALowerPriorityThanTheWindow) {
    // Linux keeps the nice value per thread, so asking with the thread id reads this thread's
    // value alone.
    const int before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    // Outside the nice range of -20 to 19, so a load that never ran cannot pass for one.
    std::atomic<int> seen{-100};
    Ahead<int> ahead(
        {"/a.pdf"},
        [&seen](const std::string&) -> Expected<int> {
            seen = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            return 7;
        },
        [](const std::string&) { return std::string("1"); }, Ahead<int>::Priority::Idle);
    auto answer = ahead.take("/a.pdf");
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, 7);
    // Idle work adds 10 to the nice value, up to the highest, 19: a start at 0 gives 10, a start
    // at 12 gives 19.
    EXPECT_EQ(seen.load(), std::min(before + 10, 19));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), before) << "the caller's thread is left alone";
}

}  // namespace
}  // namespace fq
