#include "common/sys.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "common/file_io.hpp"
#include "common/scope_guard.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;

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

    reached = 0;
    auto missing = lengthOf(tree.path("nope"), &reached);
    ASSERT_FALSE(missing);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(missing.cause().code(), ENOENT);
    EXPECT_EQ(missing.cause().op(), "open");
}

TEST(FileIo, ReadSmallFileAndItsLimit) {
    TempFolder tree;
    const std::string file = tree.write("s.json", std::string(100, 'x'));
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
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace fq
