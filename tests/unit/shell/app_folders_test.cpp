#include "shell/app_folders.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/window_size.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

TEST(AppFolders, FollowTheXdgBases) {
    TempDir t;
    ScopedEnv data("XDG_DATA_HOME", t / "data");
    ScopedEnv cfg("XDG_CONFIG_HOME", t / "config");
    const auto f = fq::appFolders();
    EXPECT_EQ(f.localDir, t / "data/Folioquill");
    EXPECT_EQ(f.uiDir, t / "data/Folioquill/ui");
    EXPECT_EQ(f.dataDir, t / "data/Folioquill/data");
    EXPECT_EQ(f.cfgDir, t / "config/Folioquill");
    EXPECT_EQ(f.backupsDir(), t / "config/Folioquill/backups");
}

TEST(AppFolders, FallBackToHomeThenTemporaryFolder) {
    TempDir t;
    ScopedEnv data("XDG_DATA_HOME", "");
    ScopedEnv cfg("XDG_CONFIG_HOME", "");
    {
        ScopedEnv home("HOME", t.path);
        EXPECT_EQ(fq::localBase(), t / ".local/share");
        EXPECT_EQ(fq::configBase(), t / ".config");
    }
    {
        ScopedEnv home("HOME", "");
        ScopedEnv tmp("TMPDIR", t.path);
        EXPECT_EQ(fq::localBase(), t.path);
        // no configuration base of its own: the local base serves for both
        EXPECT_EQ(fq::configBase(), t.path);
    }
    {
        // a relative XDG value is ignored, as the XDG rules say
        ScopedEnv home("HOME", t.path);
        ScopedEnv rel("XDG_DATA_HOME", "relative/dir");
        EXPECT_EQ(fq::localBase(), t / ".local/share");
    }
}

TEST(AppFolders, SettleCreatesFoldersAndMovesLegacyOnce) {
    TempDir t;
    ScopedEnv data("XDG_DATA_HOME", t / "data");
    ScopedEnv cfg("XDG_CONFIG_HOME", t / "config");
    fs::create_directories(t / "data/Leafkin/ui");
    std::ofstream(t / "data/Leafkin/marker") << "old";
    fs::create_directories(t / "config/Leafkin");
    std::ofstream(t / "config/Leafkin/state.json") << "{\"theme\":\"dark\"}";

    const auto f = fq::appFolders();
    ASSERT_TRUE(fq::settleFolders(f));
    EXPECT_TRUE(fs::exists(f.localDir + "/marker"));
    EXPECT_TRUE(fs::exists(f.cfgDir + "/state.json"));
    EXPECT_FALSE(fs::exists(t / "data/Leafkin"));
    for (const auto& dir : {f.uiDir, f.dataDir, f.backupsDir()}) {
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
}

TEST(AppFolders, LegacyLeftAloneWhenNewNameExists) {
    TempDir t;
    fs::create_directories(t / "Leafkin");
    fs::create_directories(t / "Folioquill");
    fq::migrateLegacy(t / "Leafkin", t / "Folioquill");
    EXPECT_TRUE(fs::exists(t / "Leafkin"));
    EXPECT_TRUE(fs::exists(t / "Folioquill"));
    // nothing at the old name: nothing happens
    fq::migrateLegacy(t / "missing", t / "other");
    EXPECT_FALSE(fs::exists(t / "other"));
}

TEST(AppFolders, FolderThatCannotBeMadeNamesItself) {
    TempDir t;
    std::ofstream(t / "file") << "x";
    ScopedEnv data("XDG_DATA_HOME", t / "file/below");
    ScopedEnv cfg("XDG_CONFIG_HOME", t / "config");
    const auto st = fq::settleFolders(fq::appFolders());
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find(t / "file"), std::string::npos) << st.error();
    EXPECT_NE(st.error().find("Not a directory"), std::string::npos) << st.error();
}

TEST(AbsExisting, KeepsExistingPathsInOrderWithDuplicates) {
    TempDir t;
    std::ofstream(t / "a.md") << "a";
    fs::create_directories(t / "dir");
    const auto old = fs::current_path();
    fs::current_path(t.path);
    const auto out = fq::absExisting({"a.md", "missing.md", "dir/", "./dir/../a.md", t / "a.md", ""});
    fs::current_path(old);
    EXPECT_EQ(out, (std::vector<std::string>{t / "a.md", t / "dir", t / "a.md", t / "a.md"}));
}

TEST(WindowSize, EightyFivePercentOrTheFallback) {
    struct Case {
        int w, h, ew, eh;
    };
    for (const auto& c : std::vector<Case>{{1920, 1080, 1632, 918}, {1024, 768, 870, 652}, {800, 599, 1360, 900},
                                           {799, 600, 1360, 900}, {800, 600, 680, 510}, {0, 0, 1360, 900}}) {
        const auto [w, h] = fq::defaultWindowSizeFor(c.w, c.h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}
