/*
 * Checks the JSON that lkArgs and lkInfo build from an App, and the page state that lkStateSet
 * stores in a folder and lkStateGet reads back. Answers are mostly compared as dumped text, so key
 * order counts. Reading state has no error path here: a missing or damaged state.json gives {},
 * while a failed write is returned as an error.
 */
#include "shell/start_functions.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using fq::testing::TempFolder;
using Json = nlohmann::ordered_json;

TEST(StartArgs, FilesInOrderFirstFolderOnly) {
    TempFolder t;
    std::ofstream(t.path("a.md")) << "a";
    std::ofstream(t.path("b.txt")) << "b";
    fs::create_directories(t.path("one"));
    fs::create_directories(t.path("two"));
    fq::App app;
    app.args = {t.path("one"), t.path("b.txt"), t.path("two"), t.path("a.md")};
    app.showTypes = true;
    EXPECT_EQ(fq::lkArgs(app).dump(),
              Json({{"files", {t.path("b.txt"), t.path("a.md")}}, {"folder", t.path("one")}, {"types", true}}).dump());
    // a file deleted after start is no longer reported
    fs::remove(t.path("b.txt"));
    // args still lists b.txt, so the shorter answer shows that lkArgs looks at the disk on each
    // call instead of remembering its first result.
    EXPECT_EQ(fq::lkArgs(app)["files"], Json::array({t.path("a.md")}));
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
    TempFolder t;
    EXPECT_EQ(fq::lkStateGet(t.root()).dump(), "{}");  // first start
    // "zeta" comes last with b before a, so an implementation that sorts keys would fail. The
    // other values show that the state need not be an object.
    const std::vector<std::string> values = {R"({"theme":"dark","tabs":["/a.md"],"active":0,"zeta":{"b":1,"a":2}})",
                                             "[1,2,3]", "42", "null", R"("text")"};
    for (const auto& v : values) {
        const auto r = fq::lkStateSet(t.root(), Json::parse(v));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, Json(true));
        EXPECT_EQ(fq::lkStateGet(t.root()).dump(), v);
    }
    for (const std::string damaged : {"", "{\"theme\":", "\xff\xfe"}) {
        std::ofstream(t.path("state.json"), std::ios::trunc) << damaged;
        EXPECT_EQ(fq::lkStateGet(t.root()).dump(), "{}") << damaged;
    }
}

TEST(PageState, WriteFailureIsTheCallsError) {
    TempFolder t;
    // lkStateSet does not create the missing folder; the error has to name the path.
    const auto r = fq::lkStateSet(t.path("missing-folder"), Json::object());
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("missing-folder"), std::string::npos) << r.error();
}
