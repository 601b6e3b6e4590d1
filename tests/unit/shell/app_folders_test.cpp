/*
 * Checks where the program keeps its folders and how it sizes its first window, using real folders
 * under a TempFolder and environment variables set through ScopedEnv. The folder tests set the
 * XDG, HOME and TMPDIR values first, because appFolders, localBase and configBase work from the
 * environment of the moment. The resulting paths then go to settleFolders, which creates the
 * folders and takes over a folder left under the old name. The remaining tests cover path cleaning
 * and the window arithmetic.
 */
#include "shell/app_folders.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/window_size.hpp"
#include "support/temp_folder.hpp"
#include "support/scoped_env.hpp"

namespace fs = std::filesystem;
using fq::testing::ScopedEnv;
using fq::testing::TempFolder;

TEST(AppFolders, FollowTheXdgBases) {
    TempFolder t;
    ScopedEnv data("XDG_DATA_HOME", t.path("data"));
    ScopedEnv cfg("XDG_CONFIG_HOME", t.path("config"));
    const auto f = fq::appFolders();
    EXPECT_EQ(f.localDir, t.path("data/Folioquill"));
    EXPECT_EQ(f.uiDir, t.path("data/Folioquill/ui"));
    EXPECT_EQ(f.dataDir, t.path("data/Folioquill/data"));
    EXPECT_EQ(f.cfgDir, t.path("config/Folioquill"));
    EXPECT_EQ(f.backupsDir(), t.path("config/Folioquill/backups"));
}

// An empty variable counts as unset, so each inner block takes away one more source and shows the
// next one in line.
TEST(AppFolders, FallBackToHomeThenTemporaryFolder) {
    TempFolder t;
    ScopedEnv data("XDG_DATA_HOME", "");
    ScopedEnv cfg("XDG_CONFIG_HOME", "");
    {
        ScopedEnv home("HOME", t.root());
        EXPECT_EQ(fq::localBase(), t.path(".local/share"));
        EXPECT_EQ(fq::configBase(), t.path(".config"));
    }
    {
        ScopedEnv home("HOME", "");
        ScopedEnv tmp("TMPDIR", t.root());
        EXPECT_EQ(fq::localBase(), t.root());
        // no configuration base of its own: the local base serves for both
        EXPECT_EQ(fq::configBase(), t.root());
    }
    {
        // a relative XDG value is ignored, as the XDG rules say
        ScopedEnv home("HOME", t.root());
        ScopedEnv rel("XDG_DATA_HOME", "relative/dir");
        EXPECT_EQ(fq::localBase(), t.path(".local/share"));
    }
}

TEST(AppFolders, SettleCreatesFoldersAndMovesLegacyOnce) {
    TempFolder t;
    ScopedEnv data("XDG_DATA_HOME", t.path("data"));
    ScopedEnv cfg("XDG_CONFIG_HOME", t.path("config"));
    fs::create_directories(t.path("data/Leafkin/ui"));
    // The marker files prove that the old folders are moved with their contents, not just replaced
    // by new empty ones.
    std::ofstream(t.path("data/Leafkin/marker")) << "old";
    fs::create_directories(t.path("config/Leafkin"));
    std::ofstream(t.path("config/Leafkin/state.json")) << "{\"theme\":\"dark\"}";

    const auto f = fq::appFolders();
    ASSERT_TRUE(fq::settleFolders(f));
    EXPECT_TRUE(fs::exists(f.localDir + "/marker"));
    EXPECT_TRUE(fs::exists(f.cfgDir + "/state.json"));
    EXPECT_FALSE(fs::exists(t.path("data/Leafkin")));
    // These three lie below localDir and cfgDir, so they must appear even where the parent came
    // from the move; only ui existed in the old tree.
    for (const auto& dir : {f.uiDir, f.dataDir, f.backupsDir()}) {
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
}

TEST(AppFolders, LegacyLeftAloneWhenNewNameExists) {
    TempFolder t;
    fs::create_directories(t.path("Leafkin"));
    fs::create_directories(t.path("Folioquill"));
    fq::migrateLegacy(t.path("Leafkin"), t.path("Folioquill"));
    EXPECT_TRUE(fs::exists(t.path("Leafkin")));
    EXPECT_TRUE(fs::exists(t.path("Folioquill")));
    // nothing at the old name: nothing happens
    fq::migrateLegacy(t.path("missing"), t.path("other"));
    EXPECT_FALSE(fs::exists(t.path("other")));
}

TEST(AppFolders, FolderThatCannotBeMadeNamesItself) {
    TempFolder t;
    // A plain file stands where a parent folder is needed, so creation fails whatever the user's
    // permissions are.
    std::ofstream(t.path("file")) << "x";
    ScopedEnv data("XDG_DATA_HOME", t.path("file/below"));
    ScopedEnv cfg("XDG_CONFIG_HOME", t.path("config"));
    const auto st = fq::settleFolders(fq::appFolders());
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find(t.path("file")), std::string::npos) << st.error();
    EXPECT_NE(st.error().find("Not a directory"), std::string::npos) << st.error();
}

TEST(AbsExisting, KeepsExistingPathsInOrderWithDuplicates) {
    TempFolder t;
    std::ofstream(t.path("a.md")) << "a";
    fs::create_directories(t.path("dir"));
    const auto old = fs::current_path();
    fs::current_path(t.root());
    // The empty and missing names drop out, "dir/" loses its slash, and three spellings of a.md
    // each keep their own place. The relative names need the changed working directory.
    const auto out = fq::absExisting({"a.md", "missing.md", "dir/", "./dir/../a.md", t.path("a.md"), ""});
    fs::current_path(old);
    EXPECT_EQ(out, (std::vector<std::string>{t.path("a.md"), t.path("dir"), t.path("a.md"), t.path("a.md")}));
}

TEST(WindowSize, EightyFivePercentOrTheFallback) {
    struct Case {
        int w, h, ew, eh;
    };
    // Results are cut, not rounded: 768 * 0.85 = 652.8 gives 652. Both limits are inclusive, so
    // 800x600 is scaled, while one pixel less on either side gives 1360x900.
    for (const auto& c : std::vector<Case>{{1920, 1080, 1632, 918}, {1024, 768, 870, 652}, {800, 599, 1360, 900},
                                           {799, 600, 1360, 900}, {800, 600, 680, 510}, {0, 0, 1360, 900}}) {
        const auto [w, h] = fq::defaultWindowSizeFor(c.w, c.h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}
