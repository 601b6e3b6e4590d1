/*
 * Exercises the system-call wrappers, small-file reading, folder creation and the scope guard
 * against the real kernel, with temporary folders, child processes and sockets. Failures are
 * checked by call, path and errno as well as by text. For two of the spawn tests the started shell
 * describes itself: reportScript builds its command, the shell writes what /proc says about it to
 * a file, and the test reads that file.
 */
#include "common/sys.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <gtest/gtest.h>

#include "common/file_io.hpp"
#include "common/scope_guard.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;

// The value, or the test stops with the error.
#define TRY_OR_FAIL(expr)                                          \
    ({                                                             \
        auto r_ = (expr);                                          \
        if (!r_) {                                                 \
            ADD_FAILURE() << r_.error();                           \
            return;                                                \
        }                                                          \
        std::move(*r_);                                            \
    })

// Failed calls keep what failed, and their text keeps the one form the page
// has always shown.
TEST(Sys, FailuresKeepTheCallThePathAndErrno) {
    TempFolder tree;
    const std::string file = tree.write("a.txt", "abc");
    const std::string missing = tree.path("missing/b.txt");
    struct Case {
        const char* name;
        Error error;
        const char* op;
        std::string path;
        int code;
        std::string text;
    };
    // The calls run while this table is built, in row order; the loop below only looks at the
    // errors kept. Executing a folder gives EACCES, and waiting for process 1, which is no child
    // of the test, gives ECHILD.
    const Case cases[] = {
        {"open", sys::open(missing, O_RDONLY).cause(), "open", missing, ENOENT,
         "open " + missing + ": No such file or directory"},
        {"stat", sys::stat(missing).cause(), "stat", missing, ENOENT, "stat " + missing + ": No such file or directory"},
        {"mkdir over a file", sys::mkdir(file, 0755).cause(), "mkdir", file, EEXIST, "mkdir " + file + ": File exists"},
        {"rename names both", sys::rename(missing, file).cause(), "rename", missing + " " + file, ENOENT,
         "rename " + missing + " " + file + ": No such file or directory"},
        {"readdir of a file", sys::openDir(file).cause(), "open", file, ENOTDIR, "open " + file + ": Not a directory"},
        {"remove", sys::unlink(missing).cause(), "remove", missing, ENOENT,
         "remove " + missing + ": No such file or directory"},
        {"spawn", sys::spawn(missing, {"b"}).cause(), "spawn", missing, ENOENT,
         "spawn " + missing + ": No such file or directory"},
        {"spawn detached", sys::spawnDetached(missing, {"b"}).cause(), "spawn", missing, ENOENT,
         "spawn " + missing + ": No such file or directory"},
        {"spawn a folder", sys::spawnDetached(tree.root(), {"b"}).cause(), "spawn", tree.root(), EACCES,
         "spawn " + tree.root() + ": Permission denied"},
        {"wait for another's child", sys::waitPid(1, 0, "init").cause(), "wait for", "init", ECHILD,
         "wait for init: No child processes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.op(), c.op);
        EXPECT_EQ(c.error.path(), c.path);
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.text(), c.text);
    }
    // A designed text carries no call.
    const Error designed("file not found: /x");
    EXPECT_EQ(designed.text(), "file not found: /x");
    EXPECT_EQ(designed.code(), 0);
    EXPECT_EQ(designed.op(), "");
}

// Returns the file's size and notes in *reached how many of the three TRY steps were passed. A
// step that fails returns at once, so the number stays at the last step that worked, and a failed
// open leaves it untouched. TRY is used both for its value and as a bare statement.
Expected<size_t> lengthOf(const std::string& path, int* reached) {
    UniqueFd fd = TRY(sys::open(path, O_RDONLY | O_CLOEXEC));
    *reached = 1;
    const struct stat st = TRY(sys::fstat(fd.get(), path));
    *reached = 2;
    TRY(sys::fsync(fd.get(), path));
    *reached = 3;
    return static_cast<size_t>(st.st_size);
}

TEST(Sys, TryReturnsTheErrorWithItsCauseOrYieldsTheValue) {
    TempFolder tree;
    int reached = 0;
    auto ok = lengthOf(tree.write("a.txt", "abcd"), &reached);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok, 4u);
    EXPECT_EQ(reached, 3);

    // Reset because the first call left 3 here, and a failed open writes nothing.
    reached = 0;
    auto missing = lengthOf(tree.path("nope"), &reached);
    ASSERT_FALSE(missing);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(missing.cause().code(), ENOENT);
    EXPECT_EQ(missing.cause().op(), "open");
}

// What a started program is given, as it reports it itself.
std::string reportOf(const std::string& file) {
    // A detached program cannot be waited for, so its file is polled for: at most 500 turns of 10
    // ms, about five seconds. After that the file is read in any case and the caller's checks
    // decide.
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return testing::readFile(file);
}

// The shell line that writes, for the shell itself: where its standard
// input and error go, whether descriptor `leak` is open, its session and
// parent, and which signals it ignores.
std::string reportScript(int leak, const std::string& out) {
    const std::string fd = std::to_string(leak);
    // The report is written under a .part name and then renamed, so a reader polling for the final
    // name cannot see half of it. $$ names the shell itself, where /proc/self would name readlink
    // or cut. Field 6 of stat is the session id. Descriptor 1 is not reported because the
    // redirection has already replaced it.
    return "{ readlink /proc/$$/fd/0; readlink /proc/$$/fd/2; "
           "if [ -e /proc/$$/fd/" + fd + " ]; then echo open; else echo closed; fi; "
           "cut -d' ' -f6 /proc/$$/stat; grep SigIgn /proc/$$/status; } > " + out + ".part && mv " + out + ".part " + out;
}

TEST(Sys, SpawnGivesTheChildItsStreamsAndNothingElse) {
    TempFolder tree;
    // Inheritable on purpose: only closeOthers keeps it from the child.
    UniqueFd leak(::open(tree.write("leak", "x").c_str(), O_RDONLY));
    ASSERT_TRUE(leak);
    // The macro leaves the test with a plain return on failure, so it works only in functions that
    // return void.
    auto [readEnd, writeEnd] = TRY_OR_FAIL(sys::pipe("test output"));
    const std::string out = tree.path("report");
    struct Case {
        const char* name;
        sys::SpawnOptions options;
        std::string stdinTarget;
        std::string leakState;
    };
    const Case cases[] = {
        {"defaults: /dev/null, inherited descriptors kept", {}, "/dev/null", "open"},
        {"closeOthers", {.closeOthers = true}, "/dev/null", "closed"},
        {"a descriptor of ours as input", {.in = readEnd.get(), .closeOthers = true}, "pipe:", "closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a child that wrote nothing would be judged by the report of the row
        // before.
        std::filesystem::remove(out);
        auto child = sys::spawn("/bin/sh", {"sh", "-c", reportScript(leak.get(), out)}, c.options);
        ASSERT_TRUE(child) << child.error();
        const auto status = child->wait();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(*status, 0);
        // A child that has been waited for leaves its handle empty. Its id is free again and may
        // later name some other process.
        EXPECT_FALSE(*child);
        const std::string report = testing::readFile(out);
        // Only the start is compared, because the link of a pipe reads "pipe:[number]" and the
        // number differs from run to run.
        EXPECT_TRUE(report.starts_with(c.stdinTarget)) << report;
        // The newlines on both sides make this match a whole line of the report.
        EXPECT_NE(report.find("\n" + c.leakState + "\n"), std::string::npos) << report;
    }
}

TEST(Sys, ADroppedChildIsKilledAndReaped) {
    pid_t pid = 0;
    {
        auto child = sys::spawn("/bin/sleep", {"sleep", "30"});
        ASSERT_TRUE(child) << child.error();
        pid = child->get();
        // poll does not wait. The outer value says that the call worked, and the inner one stays
        // empty while the child runs.
        auto running = child->poll();
        ASSERT_TRUE(running) << running.error();
        EXPECT_FALSE(*running);  // still running
        EXPECT_TRUE(*child);
    }
    // Reaped: the id no longer names a process of ours, not even a zombie.
    EXPECT_EQ(::kill(pid, 0), -1);
    // Signal 0 delivers nothing and only looks the process up. It would still succeed for a
    // zombie, so ESRCH shows that the child was reaped and not merely killed.
    EXPECT_EQ(errno, ESRCH);

    auto quick = sys::spawn("/bin/sh", {"sh", "-c", "exit 3"});
    ASSERT_TRUE(quick) << quick.error();
    auto status = quick->wait();
    ASSERT_TRUE(status) << status.error();
    // wait gives the raw status, in which exit code 3 is stored as 3 << 8 = 768 on Linux, so it
    // has to be unpacked with the macros.
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 3);
    EXPECT_EQ(quick->wait().cause().code(), ECHILD);  // reaped once
}

TEST(Sys, ADetachedChildIsNotOursAndGetsOnlyNullStreams) {
    TempFolder tree;
    UniqueFd leak(::open(tree.write("leak", "x").c_str(), O_RDONLY));
    ASSERT_TRUE(leak);
    // An ignored signal would stay ignored across exec without the reset.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR2, &ignore, &before);
    const std::string out = tree.path("report");
    auto st = sys::spawnDetached("/bin/sh", {"sh", "-c", reportScript(leak.get(), out)});
    ::sigaction(SIGUSR2, &before, nullptr);
    // The old signal action is back before this assertion. A failure here ends the test early, and
    // SIGUSR2 would otherwise stay ignored in the tests that follow.
    ASSERT_TRUE(st) << st.error();
    // Not our child: nothing to wait for, and no zombie left behind.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    // The -1 asks about any child of this process, so a child left unreaped by an earlier test
    // would break this check too.
    EXPECT_EQ(errno, ECHILD);
    const std::string report = reportOf(out);
    EXPECT_TRUE(report.starts_with("/dev/null\n/dev/null\nclosed\n")) << report;
    // Our session's number as a line of the report would mean that the child had stayed in our
    // session.
    const std::string ourSession = std::to_string(::getsid(0));
    EXPECT_EQ(report.find("\n" + ourSession + "\n"), std::string::npos) << report;
    // The mask has one bit per signal. With SIGUSR2 as number 12, the usual value on Linux, an
    // ignored SIGUSR2 would set bit 11 and show as 800 at the end.
    EXPECT_NE(report.find("SigIgn:\t0000000000000000"), std::string::npos) << report;
}

TEST(Sys, SendThatMayNotWaitAnswersZeroWhenNothingFits) {
    auto [a, b] = TRY_OR_FAIL(sys::socketPair("test"));
    const std::string chunk(65536, 'x');
    size_t sent = 0;
    // Nothing reads from b, so its buffer fills until a send answers 0. A send may take part of a
    // chunk, hence the sum of what was taken. The limit of 1000 chunks, about 65 MB, ends the loop
    // even if that 0 never comes.
    for (int i = 0; i < 1000; ++i) {
        auto n = sys::send(a.get(), chunk.data(), chunk.size(), "test", sys::SendMode::DontWait);
        ASSERT_TRUE(n) << n.error();
        if (*n == 0) break;
        sent += *n;
    }
    EXPECT_GT(sent, 0u);
    // Even a single byte is answered with 0 and not with an error, so a caller can tell a full
    // buffer from a lost peer.
    EXPECT_EQ(*sys::send(a.get(), "y", 1, "test", sys::SendMode::DontWait), 0u);
    b.reset();
    // The peer gone: an error, not SIGPIPE.
    auto gone = sys::send(a.get(), "y", 1, "test", sys::SendMode::DontWait);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.cause().code(), EPIPE);
}

TEST(FileIo, ReadSmallFileAndItsLimit) {
    TempFolder tree;
    const std::string file = tree.write("s.json", std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass with a limit of 100 and fail with 99.
    auto all = readSmallFile(file, 100);
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ(all->size(), 100u);
    auto over = readSmallFile(file, 99);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "read " + file + ": File too large");
    EXPECT_EQ(readSmallFile(tree.path("none")).cause().code(), ENOENT);
}

TEST(FileIo, MakeDirsNamesTheFolderThatFailed) {
    TempFolder tree;
    const std::string file = tree.write("plain", "x");
    ASSERT_TRUE(makeDirs(tree.path("a/b/c")));
    EXPECT_TRUE(makeDirs(tree.path("a/b/c")));  // again: nothing to do
    // The path runs through a plain file. The error names that file, which is what stands in the
    // way, and not the full path that was asked for.
    auto blocked = makeDirs(file + "/sub/deeper");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "mkdir " + file + ": Not a directory");
}

TEST(ScopeGuard, RunsUnlessDismissed) {
    int runs = 0;
    {
        ScopeGuard g([&] { ++runs; });
    }
    {
        ScopeGuard g([&] { ++runs; });
        g.dismiss();
    }
    // One run in total covers both guards: the first ran at the end of its scope and the dismissed
    // one did not.
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace fq
