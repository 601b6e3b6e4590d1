/*
 * Tests finding and running external tools with small shell scripts written to a temporary folder.
 * One test varies PATH and the current folder to see which files findProgram accepts; the other
 * runs scripts that succeed, fail, die by a signal or hang, and compares the error texts of
 * runAndWait and startDetached.
 */
#include "registration/run_tool.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using namespace fq;
using fq::testing::ScopedEnv;
using fq::testing::TempFolder;

namespace {

// An empty body leaves a script that does nothing and succeeds. Passing 0644 makes a file that
// exists but cannot be run.
std::string script(const TempFolder& t, const std::string& rel, const std::string& body, mode_t mode = 0755) {
    const std::string p = t.write(rel, "#!/bin/sh\n" + body);
    ::chmod(p.c_str(), mode);
    return p;
}

}  // namespace

TEST(RunTool, ProgramsAreFoundInAbsoluteFoldersOfPathOnly) {
    TempFolder t;
    const std::string good = script(t, "abs/tool", "");
    script(t, "rel/tool", "");
    script(t, "abs/plain", "", 0644);
    t.mkdir("abs/dir.d");
    // "rel" and "." name folders of the current folder, which has a tool too.
    const std::string before = std::filesystem::current_path().string();
    // Makes "rel" and "." resolve to folders that do hold a tool, so an empty answer means they
    // were refused, not that nothing was there.
    ASSERT_EQ(::chdir(t.root().c_str()), 0);
    script(t, "tool", "");
    struct Case {
        std::string path, name, found;
    };
    // "rel::." has three entries, and its empty middle one traditionally means the current folder;
    // all three are passed over. A name that is an absolute path needs no PATH.
    const std::vector<Case> cases = {
        {t.path("abs"), "tool", good},
        {"rel:" + t.path("abs"), "tool", good},
        {"rel::.", "tool", ""},
        {t.path("abs"), "plain", ""},
        {t.path("abs"), "dir.d", ""},
        {t.path("abs"), "missing", ""},
        {"", good, good},
        {t.path("abs"), "", ""},
    };
    for (const auto& c : cases) {
        ScopedEnv path("PATH", c.path);
        EXPECT_EQ(findProgram(c.name), c.found) << c.path << " " << c.name;
    }
    // The current folder belongs to the whole process, and this one goes away with the TempFolder.
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(RunTool, EndsAreReportedAndAHangingToolIsStopped) {
    TempFolder t;
    struct Case {
        std::string body;
        int limitMs;
        std::string error;  // "" for success
    };
    // The first tool writes to both streams, and that output is no failure. The last uses exec so
    // that sleep takes the shell's place and stopping the tool leaves no child running.
    const std::vector<Case> cases = {
        {"echo noise; echo more >&2; exit 0\n", 5000, ""},
        {"exit 3\n", 5000, " ended with code 3"},
        {"kill -TERM $$\n", 5000, " ended by signal 15"},
        {"exec sleep 30\n", 200, " took longer than 200 ms"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string tool = script(t, "tool" + std::to_string(i), cases[i].body);
        const auto st = runAndWait({tool}, cases[i].limitMs);
        if (cases[i].error.empty()) {
            EXPECT_TRUE(st) << st.error();
        } else {
            ASSERT_FALSE(st) << cases[i].body;
            // The error begins with the tool's full path, as in "<path>/tool1 ended with code 3".
            EXPECT_EQ(st.error(), tool + cases[i].error);
        }
    }
    const auto missing = runAndWait({t.path("none")}, 1000);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "run " + t.path("none") + ": No such file or directory");
    // Even without waiting for the tool to end, a failed start is reported, in the same words as
    // above.
    const auto detached = startDetached({t.path("none")});
    ASSERT_FALSE(detached);
    EXPECT_EQ(detached.error(), "run " + t.path("none") + ": No such file or directory");
}
