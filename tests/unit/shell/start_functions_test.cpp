#include "shell/start_functions.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(StartArgs, FilesInOrderFirstFolderOnly) {
    TempDir t;
    std::ofstream(t / "a.md") << "a";
    std::ofstream(t / "b.txt") << "b";
    fs::create_directories(t / "one");
    fs::create_directories(t / "two");
    fq::App app;
    app.args = {t / "one", t / "b.txt", t / "two", t / "a.md"};
    app.showTypes = true;
    EXPECT_EQ(fq::lkArgs(app).dump(),
              Json({{"files", {t / "b.txt", t / "a.md"}}, {"folder", t / "one"}, {"types", true}}).dump());
    // a file deleted after start is no longer reported
    fs::remove(t / "b.txt");
    EXPECT_EQ(fq::lkArgs(app)["files"], Json::array({t / "a.md"}));
}

TEST(StartArgs, EmptyCommandLineGivesAnEmptyList) {
    fq::App app;
    EXPECT_EQ(fq::lkArgs(app).dump(), R"({"files":[],"folder":"","types":false})");
}

TEST(HostInfo, FourKeys) {
    fq::App app;
    app.exe = "/usr/bin/folioquill";
    app.folders.cfgDir = "/home/u/.config/Folioquill";
    EXPECT_EQ(fq::lkInfo(app).dump(),
              R"({"version":"1.5.0","exe":"/usr/bin/folioquill","backups":"/home/u/.config/Folioquill/backups",)"
              R"("config":"/home/u/.config/Folioquill"})");
}

TEST(PageState, StoredValuesComeBackAndDamageGivesEmptyObject) {
    TempDir t;
    EXPECT_EQ(fq::lkStateGet(t.path).dump(), "{}");  // first start
    const std::vector<std::string> values = {R"({"theme":"dark","tabs":["/a.md"],"active":0,"zeta":{"b":1,"a":2}})",
                                             "[1,2,3]", "42", "null", R"("text")"};
    for (const auto& v : values) {
        const auto r = fq::lkStateSet(t.path, Json::parse(v));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, Json(true));
        EXPECT_EQ(fq::lkStateGet(t.path).dump(), v);
    }
    for (const std::string damaged : {"", "{\"theme\":", "\xff\xfe"}) {
        std::ofstream(t / "state.json", std::ios::trunc) << damaged;
        EXPECT_EQ(fq::lkStateGet(t.path).dump(), "{}") << damaged;
    }
}

TEST(PageState, WriteFailureIsTheCallsError) {
    TempDir t;
    const auto r = fq::lkStateSet(t / "missing-folder", Json::object());
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("missing-folder"), std::string::npos) << r.error();
}
