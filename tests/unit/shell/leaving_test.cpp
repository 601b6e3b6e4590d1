// What the page hands over as the program ends lands in the recovery folder
// and the state file; a part that cannot be kept keeps the others.
#include "shell/leaving.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "documents/recovery.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;
using fq::testing::TempFolder;

struct Folders {
    TempFolder t;
    std::string cfg = t.mkdir("cfg");
    std::string recovery = t.path("cfg/recovery");
    OpenedDocuments opened;
    std::string state() const { return fq::testing::readFile(cfg + "/state.json"); }
};

TEST(Leaving, KeepsEachDirtyTextWithItsStampForgetsTheCleanOnesAndWritesTheState) {
    Folders f;
    const std::string docs = f.t.mkdir("docs");
    f.opened.addFolder(docs);
    ASSERT_TRUE(keepUnsaved(f.recovery, "/d/clean.md", "stale"));
    const Json answer = {
        {"unsaved", {{{"path", "/d/a.md"}, {"text", "typed just now \xe2\x9c\x93"}, {"mod", "100.5:7"}},
                     {{"path", "/d/b b.txt"}, {"text", ""}, {"mod", ""}}}},
        {"saved", {"/d/clean.md", "/d/never-kept.md"}},
        {"state", {{"tabs", {docs + "/a.md", "/d/b b.txt"}}, {"active", 1}}},
    };
    ASSERT_TRUE(keepLeaving(f.cfg, f.recovery, answer.dump(), true, f.opened));
    const auto a = keptUnsaved(f.recovery, "/d/a.md");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "typed just now \xe2\x9c\x93");
    EXPECT_EQ(a->mod, "100.5:7");
    ASSERT_TRUE(keptUnsaved(f.recovery, "/d/b b.txt"));
    EXPECT_EQ(keptUnsaved(f.recovery, "/d/b b.txt")->text, "");
    EXPECT_FALSE(keptUnsaved(f.recovery, "/d/clean.md"));
    // a tab the user never opened is not named for the next start to grant
    EXPECT_EQ(Json::parse(f.state()), Json({{"tabs", {docs + "/a.md", ""}}, {"active", 1}}));
}

TEST(Leaving, CloseAnywayForgetsEveryKeptTextButStillWritesTheState) {
    Folders f;
    ASSERT_TRUE(keepUnsaved(f.recovery, "/d/old.md", "kept earlier"));
    const Json answer = {{"unsaved", {{{"path", "/d/a.md"}, {"text", "x"}, {"mod", "1"}}}},
                         {"saved", Json::array()},
                         {"state", {{"sidebar", false}}}};
    ASSERT_TRUE(keepLeaving(f.cfg, f.recovery, answer.dump(), false, f.opened));
    EXPECT_FALSE(keptUnsaved(f.recovery, "/d/a.md"));
    EXPECT_FALSE(keptUnsaved(f.recovery, "/d/old.md"));
    EXPECT_EQ(Json::parse(f.state()), answer["state"]);
}

// A page that did not answer (hung, gone, still starting) or answered
// something else: what was kept before stays, the state file is not touched.
TEST(Leaving, NoAnswerKeepsWhatWasKeptBefore) {
    for (const std::string answer : {"", "null", "not json", "[1,2]"}) {
        Folders f;
        ASSERT_TRUE(keepUnsaved(f.recovery, "/d/a.md", "kept earlier", "5:1"));
        f.t.write("cfg/state.json", R"({"tabs":["/d/a.md"]})");
        EXPECT_FALSE(keepLeaving(f.cfg, f.recovery, answer, true, f.opened)) << answer;
        ASSERT_TRUE(keptUnsaved(f.recovery, "/d/a.md")) << answer;
        EXPECT_EQ(keptUnsaved(f.recovery, "/d/a.md")->text, "kept earlier");
        EXPECT_EQ(f.state(), R"({"tabs":["/d/a.md"]})");
    }
}

TEST(Leaving, ABadEntryFailsAloneAndANullStateWritesNothing) {
    Folders f;
    const Json answer = {
        {"unsaved",
         {{{"path", "relative.md"}, {"text", "lost?"}}, 7, {{"path", "/d/no-text.md"}}, {{"path", "/d/ok.md"}, {"text", "ok"}}}},
        {"state", nullptr},
    };
    const Status st = keepLeaving(f.cfg, f.recovery, answer.dump(), true, f.opened);
    EXPECT_FALSE(st);
    EXPECT_EQ(keptUnsaved(f.recovery, "/d/ok.md")->text, "ok");
    EXPECT_FALSE(keptUnsaved(f.recovery, "/d/no-text.md"));
    EXPECT_FALSE(std::filesystem::exists(f.cfg + "/state.json"));
}

// The recovery folder cannot be written: the state still is, and the
// failure is reported with its cause.
TEST(Leaving, AnUnwritableRecoveryFolderStillWritesTheState) {
    Folders f;
    f.t.write("cfg/recovery", "a file where the folder should be");
    const Json answer = {{"unsaved", {{{"path", "/d/a.md"}, {"text", "x"}}}}, {"state", {{"theme", "dark"}}}};
    const Status st = keepLeaving(f.cfg, f.recovery, answer.dump(), true, f.opened);
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find("recovery"), std::string::npos) << st.error();
    EXPECT_EQ(Json::parse(f.state()), answer["state"]);
}

}  // namespace
}  // namespace fq
