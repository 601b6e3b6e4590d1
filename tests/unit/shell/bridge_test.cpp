/*
 * Drives the bridge that turns JSON call messages into host function calls and their results into
 * answers. A message goes to Bridge::receive with a sink; the bridge finds the function by name,
 * decodes its arguments and passes the answer to the sink, in the order the calls came in. Short
 * functions run inside receive, while long ones go to a WorkerPool when there is one. The tests
 * use small tables of their own for decoding, ordering and shutdown, and the real table with
 * scripted windows for dialogs, titles and the dirty count.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/dialog_functions.hpp"
#include "shell/host_functions.hpp"
#include "shell/worker_pool.hpp"

using fq::HostFunctions;
using fq::Json;

namespace {

// A table like the real one: one function per parameter type.
HostFunctions sample(std::vector<std::string>& seen) {
    // The lkMixed entry keeps a reference to seen, so the caller's vector must outlive the
    // returned table.
    HostFunctions f;
    f.add<std::string, int64_t, bool>("lkMixed", [&seen](std::string s, int64_t n, bool b) -> fq::Expected<Json> {
        seen.push_back(s + "|" + std::to_string(n) + "|" + (b ? "true" : "false"));
        // The keys are deliberately out of alphabetical order: the expected text has "z" before
        // "a", which shows that answers keep insertion order.
        return Json::object({{"z", s}, {"a", n}});
    });
    f.add<std::vector<std::string>>("lkList", [](std::vector<std::string> l) -> fq::Expected<Json> {
        Json out = Json::array();
        for (auto& s : l) out.push_back(s);
        return out;
    });
    f.add<Json>("lkAny", [](Json v) -> fq::Expected<Json> { return v; });
    f.add<>("lkFails", []() -> fq::Expected<Json> { return fq::fail("invalid state"); });
    f.add<std::string>("lkEcho", [](std::string s) -> fq::Expected<Json> { return Json(s); });
    return f;
}

// Folds success and failure into one string, so that tables of cases can compare both alike.
std::string textOf(const fq::Answer& a) { return a ? *a : "ERR " + a.error(); }

// Runs one call with no background, as the window's thread would.
std::string answerOf(const HostFunctions& f, const std::string& message) {
    // Without a pool even long functions run inside receive, so the answer must be there when it
    // returns. That is why out can be a local variable read straight afterwards.
    fq::Bridge bridge(f, nullptr);
    std::optional<std::string> out;
    // A false return means the message was not accepted as a call and its sink gets nothing, which
    // differs from an accepted call that fails.
    if (!bridge.receive(message, [&out](fq::Answer a) { out = textOf(a); })) return "<dropped>";
    return out ? *out : "<never answered>";
}

}  // namespace

TEST(Bridge, CallsDecodeArgumentsAndEncodeAnswers) {
    std::vector<std::string> seen;
    const auto f = sample(seen);
    struct Case {
        std::string message, answer;
    };
    // Argument numbers in errors count from 1. A number with no fraction, such as 2.0, passes as
    // an integer, but 1.5 does not. A wrong argument count is reported without naming an argument,
    // and an unknown function name answers null rather than an error.
    const std::vector<Case> cases = {
        {R"({"name":"lkMixed","args":["x",3,true]})", R"({"z":"x","a":3})"},
        // null gives the type's empty value
        {R"({"name":"lkMixed","args":[null,null,null]})", R"({"z":"","a":0})"},
        {R"({"name":"lkMixed","args":["x",2.0,false]})", R"({"z":"x","a":2})"},
        {R"({"name":"lkMixed","args":["x",1.5,false]})", "ERR argument 2: cannot decode number 1.5 as integer"},
        {R"({"name":"lkMixed","args":[1,1,false]})", "ERR argument 1: cannot decode number as text"},
        {R"({"name":"lkMixed","args":["x",1,"yes"]})", "ERR argument 3: cannot decode string as boolean"},
        {R"({"name":"lkMixed","args":["x",1]})", "ERR function arguments mismatch"},
        {R"({"name":"lkMixed","args":["x",1,true,4]})", "ERR function arguments mismatch"},
        {R"({"name":"lkList","args":[["a",null,"b"]]})", R"(["a","","b"])"},
        {R"({"name":"lkList","args":[null]})", "[]"},
        {R"({"name":"lkList","args":[["a",1]]})", "ERR argument 1: cannot decode array as list of text"},
        {R"({"name":"lkAny","args":[null]})", "null"},
        {R"({"name":"lkAny","args":[{"b":1,"a":[true]}]})", R"({"b":1,"a":[true]})"},
        {R"({"name":"lkFails","args":[]})", "ERR invalid state"},
        {R"({"name":"lkNothing","args":[]})", "null"},
        // malformed messages are dropped
        {R"({"name":"lkEcho"})", "<dropped>"},
        {R"({"args":[]})", "<dropped>"},
        {R"([1,2])", "<dropped>"},
        {"not json", "<dropped>"},
        {R"({"name":5,"args":[]})", "<dropped>"},
    };
    for (const auto& c : cases) EXPECT_EQ(answerOf(f, c.message), c.answer) << c.message;
    // a failed decode never reaches the function
    EXPECT_EQ(seen, (std::vector<std::string>{"x|3|true", "|0|false", "x|2|false"}));
}

TEST(Bridge, InvalidUtf8BecomesOneReplacementPerByte) {
    HostFunctions f;
    f.add<>("lkBytes", []() -> fq::Expected<Json> {
        // The literal is split because a hex escape takes in every hex digit that follows, and "b"
        // is one. The five bytes are a, ff, fe, b and c3; the three that are not valid UTF-8 each
        // become U+FFFD, three bytes long in the expected text.
        return Json::object({{"content", std::string("a\xff\xfe" "b\xc3", 5)}});
    });
    EXPECT_EQ(answerOf(f, R"({"name":"lkBytes","args":[]})"),
              "{\"content\":\"a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\"}");
}

TEST(Bridge, TheTwentyFiveFunctionsInTableOrderThenRecovery) {
    fq::App app;
    const auto f = fq::makeHostFunctions(app);
    // The whole list is compared, order included, so adding, removing or moving a function in the
    // table means changing this list too.
    EXPECT_EQ(f.names(),
              (std::vector<std::string>{"lkArgs", "lkInfo", "lkOpenDialog", "lkFolderDialog", "lkSaveAsDialog",
                                        "lkConfirm", "lkLoad", "lkMod", "lkRender", "lkSave", "lkList", "lkSearch",
                                        "lkStateGet", "lkStateSet", "lkOpenExternal", "lkReveal", "lkSetDirty",
                                        "lkSetTitle", "lkTypes", "lkAssociate", "lkDefaultApps", "lkOcr",
                                        "lkUpdateState", "lkCheckUpdate", "lkInstallUpdate", "lkCopyImage", "lkRecovery",
                                        "lkPdfInfo", "lkPdfText", "lkPicturePreview"}));
}

TEST(Bridge, SetDirtyReplacesWrapsAndRejectsFractions) {
    fq::App app;
    const auto f = fq::makeHostFunctions(app);
    struct Case {
        std::string arg;
        std::string answer;
        int32_t dirty;
    };
    // The rows share one app and build on each other: the refused 1.5 must leave the -3 of the row
    // before it. The last value is 2^32 + 1, which wraps to 1 in 32 bits.
    const std::vector<Case> cases = {
        {"2", "true", 2},
        {"0", "true", 0},
        {"-3", "true", -3},
        {"1.5", "ERR argument 1: cannot decode number 1.5 as integer", -3},
        {"4294967297", "true", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerOf(f, R"({"name":"lkSetDirty","args":[)" + c.arg + "]}"), c.answer) << c.arg;
        EXPECT_EQ(app.dirty.load(), c.dirty) << c.arg;
    }
}

TEST(Bridge, UpdateFunctionsBeforeAnyCheck) {
    fq::App app;
    const auto f = fq::makeHostFunctions(app);
    // A fresh App has made no check, so the state is all false with an empty version, and an
    // install request is refused with an error.
    EXPECT_EQ(answerOf(f, R"({"name":"lkUpdateState","args":[]})"),
              R"({"checked":false,"current":"","available":false,"ready":false,"installed":false})");
    EXPECT_EQ(answerOf(f, R"({"name":"lkInstallUpdate","args":[]})"), "ERR no update is ready");
}

namespace {
// Keeps each title in the order set, so a test can compare the whole sequence and not just the
// last one.
struct TitleRecorder : fq::WindowServices {
    std::vector<std::string> titles;
    void setTitle(const std::string& t) override { titles.push_back(t); }
};
}  // namespace

namespace {
// Answers every dialog at once with what the test set.
struct ScriptedWindow : fq::WindowServices {
    // The path the save dialog hands back; an empty string plays the user cancelling.
    std::string chosen;
    bool answer = false;
    std::vector<std::string> questions;
    fq::SaveProposal proposal;
    void setTitle(const std::string&) override {}
    // Calling done before returning matters: answerOf reads its result as soon as receive comes
    // back, so a later answer would show up as "<never answered>".
    void saveDialog(const fq::SaveProposal& p, const std::vector<fq::DialogFilter>&, Done<std::string> done) override {
        proposal = p;
        done(chosen);
    }
    void confirm(const std::string& m, const std::string& ok, const std::string& cancel, Done<bool> done) override {
        questions.push_back(m + "|" + ok + "|" + cancel);
        done(answer);
    }
    // Fails on purpose, to show that a dialog's error text reaches the caller unchanged behind the
    // "ERR " prefix.
    void openDialog(const std::vector<fq::DialogFilter>&, Done<std::vector<std::string>> done) override {
        done(fq::fail("the portal is gone"));
    }
};
}  // namespace

TEST(Bridge, DialogAnswersCancelsAndFailures) {
    fq::App app;
    auto f = fq::makeHostFunctions(app);
    // No window has been set in app yet, so a dialog function has to answer with an error instead
    // of using one.
    EXPECT_EQ(answerOf(f, R"({"name":"lkConfirm","args":["q","a","b"]})"), std::string("ERR ") + fq::kNoWindow);
    ScriptedWindow window;
    // The table was built before this assignment and still finds the window, so its functions look
    // at app.window when called. The pointer is to a local object, which has to stay alive for the
    // calls below.
    app.window = &window;
    window.answer = true;
    EXPECT_EQ(answerOf(f, R"({"name":"lkConfirm","args":["Go?","Overwrite","Cancel"]})"), "true");
    EXPECT_EQ(window.questions.back(), "Go?|Overwrite|Cancel");
    EXPECT_EQ(answerOf(f, R"({"name":"lkOpenDialog","args":[]})"), "ERR the portal is gone");
    // A cancelled save is a success carrying an empty string, not an error. The proposal can still
    // be checked, because the dialog stored it before answering.
    window.chosen = "";
    EXPECT_EQ(answerOf(f, R"({"name":"lkSaveAsDialog","args":["/nowhere/Untitled.md"]})"), "\"\"");
    EXPECT_EQ(window.proposal.name, "Untitled.md");
    EXPECT_EQ(window.proposal.defaultExt, "md");
    fq::testing::TempFolder t;
    // The chosen name has no extension, so the proposal's "md" is added and the answer is
    // notes.md.
    window.chosen = t.path("notes");
    EXPECT_EQ(answerOf(f, R"({"name":"lkSaveAsDialog","args":["/nowhere/Untitled.md"]})"),
              "\"" + t.path("notes.md") + "\"");
    // The name with its extension exists: asked again, and "Cancel" cancels.
    t.write("notes.md", "x");
    // The dialog still returns "notes", which becomes the existing notes.md. A "no" to the
    // question then gives the same empty answer as a cancelled dialog.
    window.answer = false;
    // Counted beforehand so that the check below proves exactly one new question, whatever was
    // asked earlier.
    const size_t asked = window.questions.size();
    EXPECT_EQ(answerOf(f, R"({"name":"lkSaveAsDialog","args":["/nowhere/Untitled.md"]})"), "\"\"");
    EXPECT_EQ(window.questions.size(), asked + 1);
    EXPECT_EQ(answerOf(f, R"({"name":"lkOpenExternal","args":["relative.md"]})"),
              "ERR not an absolute path: relative.md");
}

TEST(Bridge, SetTitleWithNulGivesEmptyTitle) {
    fq::App app;
    TitleRecorder window;
    app.window = &window;
    const auto f = fq::makeHostFunctions(app);
    EXPECT_EQ(answerOf(f, R"({"name":"lkSetTitle","args":["plan.md - Folioquill"]})"), "true");
    // The JSON escape decodes to a real NUL inside the text. The call still answers true, but the
    // title becomes empty instead of being cut to "a".
    EXPECT_EQ(answerOf(f, R"({"name":"lkSetTitle","args":["a\u0000b"]})"), "true");
    EXPECT_EQ(window.titles, (std::vector<std::string>{"plan.md - Folioquill", ""}));
}

namespace {

// Collects delivered answers from any thread.
struct Delivered {
    // Guards texts, which workers append to while the test thread reads it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;

    // The sink keeps a pointer to this object, so the object must outlive every reply still on its
    // way. The label tells the calls apart once their answers share one list.
    fq::Reply::Sink sink(std::string label) {
        return [this, label](fq::Answer a) {
            std::lock_guard lock(mutex);
            texts.push_back(label + "=" + textOf(a));
            changed.notify_all();
        };
    }
    // Returns a copy of what has arrived once there are n texts, or after ten seconds. A lost
    // answer therefore shows as a short list in the comparison instead of hanging the test. With n
    // = 0 it is an immediate snapshot.
    std::vector<std::string> waitFor(size_t n) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return texts.size() >= n; });
        return texts;
    }
};

// A gate that long test functions wait at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    // The flag remembers the opening, so a thread that arrives after release passes straight
    // through, and a spurious wake-up goes back to waiting. Nothing closes the gate again.
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

// countUncalled is a free function with nothing captured, so it leaves its findings in these
// globals. The count has to be set to zero before a test uses it.
int uncalledSeen = 0;
std::string uncalledName;
void countUncalled(const std::string& name) {
    ++uncalledSeen;
    uncalledName = name;
}

}  // namespace

TEST(Bridge, LongFunctionsRunOffTheCallingThreadAndAnswersKeepCallOrder) {
    Gate gate;
    std::atomic<bool> ranElsewhere{false};
    const auto caller = std::this_thread::get_id();
    HostFunctions f;
    f.addLong<std::string>("lkSlow", [&](std::string s) -> fq::Expected<Json> {
        // Recorded before the wait, so it is settled by the time the gate lets this call answer.
        ranElsewhere = std::this_thread::get_id() != caller;
        gate.wait();
        return Json(s);
    });
    f.addLong<>("lkFastLong", []() -> fq::Expected<Json> { return Json(1); });
    f.add<>("lkQuick", []() -> fq::Expected<Json> { return Json(2); });
    f.addLong<>("lkFailsLong", []() -> fq::Expected<Json> { return fq::fail("file not found: /x"); });

    // With several workers, lkFastLong and lkFailsLong can finish while lkSlow holds one of them.
    // A single worker would keep the long calls in order by itself and prove less.
    fq::WorkerPool pool(3);
    fq::Bridge bridge(f, &pool);
    Delivered d;
    ASSERT_TRUE(bridge.receive(R"({"name":"lkSlow","args":["first"]})", d.sink("slow")));
    ASSERT_TRUE(bridge.receive(R"({"name":"lkFastLong","args":[]})", d.sink("fast")));
    ASSERT_TRUE(bridge.receive(R"({"name":"lkQuick","args":[]})", d.sink("quick")));
    ASSERT_TRUE(bridge.receive(R"({"name":"lkFailsLong","args":[]})", d.sink("fails")));
    // This call fails at decoding and never reaches lkSlow, yet its error must also wait its turn
    // behind the four earlier answers.
    ASSERT_TRUE(bridge.receive(R"({"name":"lkSlow","args":[1]})", d.sink("bad")));
    // receive() returned while lkSlow still waits: nothing may be delivered ahead of it
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Asking for zero answers does not wait; it shows what has been delivered so far, which must
    // be nothing while the first call is held.
    EXPECT_TRUE(d.waitFor(0).empty());
    gate.release();
    EXPECT_EQ(d.waitFor(5), (std::vector<std::string>{"slow=\"first\"", "fast=1", "quick=2",
                                                       "fails=ERR file not found: /x",
                                                       "bad=ERR argument 1: cannot decode number as text"}));
    EXPECT_TRUE(ranElsewhere);
}

TEST(Bridge, AnswersGivenInAnyOrderLeaveInCallOrder) {
    fq::AnswerOrder order;
    std::vector<std::string> out;
    auto sinkFor = [&](std::string label) {
        // next reserves a place in the order when it is called and returns what must be called
        // with the answer. The place depends on this moment, not on when the answer is given.
        return order.next([&out, label](fq::Answer a) { out.push_back(label + "=" + *a); });
    };
    auto a = sinkFor("a"), b = sinkFor("b"), c = sinkFor("c");
    // The answers come in as c, b, a. The first two are held, and the call to a releases all three
    // at once in the order a, b, c.
    c(std::string("3"));
    EXPECT_TRUE(out.empty());
    b(std::string("2"));
    EXPECT_TRUE(out.empty());
    a(std::string("1"));
    EXPECT_EQ(out, (std::vector<std::string>{"a=1", "b=2", "c=3"}));
    // With nothing outstanding ahead of it, d goes straight through, so the order carries on after
    // it has emptied.
    auto d = sinkFor("d");
    d(std::string("4"));
    EXPECT_EQ(out.back(), "d=4");
}

TEST(Bridge, AReplyDroppedUncalledIsReportedAndStillAnswers) {
    // The handler is shared by all replies, so the earlier one is kept here and put back once the
    // calls are done.
    const auto previous = fq::Reply::setUncalledHandler(&countUncalled);
    uncalledSeen = 0;
    HostFunctions f;
    // The Reply is taken by value and destroyed unused when the function returns. That destruction
    // reports the function's name and still sends the caller kNoAnswer.
    f.addLater<std::string>("lkForgets", [](fq::Reply, std::string) {});
    f.addLater<>("lkTwice", [](fq::Reply r) {
        r(Json(1));
        r(Json(2));  // a second answer goes nowhere
    });
    std::vector<std::string> out;
    fq::Bridge bridge(f, nullptr);
    EXPECT_TRUE(bridge.receive(R"({"name":"lkForgets","args":["x"]})", [&](fq::Answer a) { out.push_back(textOf(a)); }));
    EXPECT_TRUE(bridge.receive(R"({"name":"lkTwice","args":[]})", [&](fq::Answer a) { out.push_back(textOf(a)); }));
    fq::Reply::setUncalledHandler(previous);
    // Only lkForgets counts. The surplus answer of lkTwice is neither reported nor delivered, so
    // out holds just its first value, 1.
    EXPECT_EQ(uncalledSeen, 1);
    EXPECT_EQ(uncalledName, "lkForgets");
    EXPECT_EQ(out, (std::vector<std::string>{std::string("ERR ") + fq::kNoAnswer, "1"}));
}

TEST(Bridge, ShutdownAnswersQueuedCallsAndLaterOnes) {
    Gate gate;
    std::atomic<bool> started{false};
    HostFunctions f;
    f.addLong<>("lkBlock", [&]() -> fq::Expected<Json> {
        started = true;
        gate.wait();
        return Json(true);
    });
    // With a single worker, the first lkBlock occupies it and the second has to stay in the queue,
    // which is the state the shutdown is meant to meet.
    auto pool = std::make_unique<fq::WorkerPool>(1);
    fq::Bridge bridge(f, pool.get());
    Delivered d;
    ASSERT_TRUE(bridge.receive(R"({"name":"lkBlock","args":[]})", d.sink("running")));
    ASSERT_TRUE(bridge.receive(R"({"name":"lkBlock","args":[]})", d.sink("queued")));
    while (!started) std::this_thread::yield();
    // A task queued behind the blocked one is only ever called by the
    // shutdown dropping the queue: once it has been, the queued call has
    // been dropped too and the running one may end. (A fixed wait here let
    // a slow closer thread miss the queue on a loaded machine.)
    std::atomic<bool> dropped{false};
    // The argument is true when the task is run and false when it is dropped, so dropped is set
    // only in the second case.
    pool->post([&dropped](bool run) { dropped = !run; });
    // Runs on a thread of its own so that this one stays free to watch dropped and then open the
    // gate for the running call.
    std::thread closer([&] { pool->shutdown(); });
    while (!dropped) std::this_thread::yield();
    gate.release();
    closer.join();
    // After the shutdown receive still accepts the call and answers it with the closing error, so
    // a late caller is not left waiting. The running call keeps its real result.
    ASSERT_TRUE(bridge.receive(R"({"name":"lkBlock","args":[]})", d.sink("after")));
    EXPECT_EQ(d.waitFor(3), (std::vector<std::string>{"running=true", "queued=ERR the program is closing",
                                                       "after=ERR the program is closing"}));
}
