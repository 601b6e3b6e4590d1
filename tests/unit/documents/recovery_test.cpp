// Unsaved text kept against crashes: kept, read back, forgotten.
#include <gtest/gtest.h>
#include <filesystem>
#include <optional>
#include <string>

#include "documents/recovery.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

std::optional<std::string> textOf(const std::string& folder, const std::string& path) {
    auto kept = keptUnsaved(folder, path);
    if (!kept) return std::nullopt;
    return kept->text;
}

TEST(Recovery, KeepReadDropAndDropAll) {
    fq::testing::TempFolder t;
    const std::string folder = t.path("cfg/recovery");  // made on first keep
    const std::string a = "/home/user/docs/a.md";
    const std::string b = "/home/user/docs/b b.md";
    EXPECT_FALSE(keptUnsaved(folder, a));
    ASSERT_TRUE(keepUnsaved(folder, a, "first\n"));
    ASSERT_TRUE(keepUnsaved(folder, a, "second \xe2\x9c\x93\n"));
    ASSERT_TRUE(keepUnsaved(folder, b, ""));
    EXPECT_EQ(textOf(folder, a), "second \xe2\x9c\x93\n");
    EXPECT_EQ(textOf(folder, b), "");
    EXPECT_FALSE(keptUnsaved(folder, "/home/user/docs/c.md"));
    // only the one file per document, no temporary left behind
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    ASSERT_TRUE(dropUnsaved(folder, a));
    ASSERT_TRUE(dropUnsaved(folder, a));  // gone already is fine
    EXPECT_FALSE(keptUnsaved(folder, a));
    EXPECT_EQ(textOf(folder, b), "");
    dropAllUnsaved(folder);
    EXPECT_FALSE(keptUnsaved(folder, b));
}

TEST(Recovery, AFileNamingAnotherPathIsNotItsText) {
    fq::testing::TempFolder t;
    const std::string folder = t.mkdir("recovery");
    t.write("recovery/" + recoveryName("/a.md"), R"({"path":"/other.md","text":"x"})");
    EXPECT_FALSE(keptUnsaved(folder, "/a.md"));
    t.write("recovery/" + recoveryName("/b.md"), "not json");
    EXPECT_FALSE(keptUnsaved(folder, "/b.md"));
}

// The stamp of the file the edits were based on comes back with the text, so
// a save of recovered text still meets a change made by another program.
TEST(Recovery, KeepsTheStampTheEditsWereBasedOn) {
    fq::testing::TempFolder t;
    const std::string folder = t.mkdir("recovery");
    ASSERT_TRUE(keepUnsaved(folder, "/a.md", "mine", "1700000000.123456789:42"));
    auto kept = keptUnsaved(folder, "/a.md");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, "mine");
    EXPECT_EQ(kept->mod, "1700000000.123456789:42");
    // a record from before stamps were kept still recovers, without one
    t.write("recovery/" + recoveryName("/old.md"), R"({"path":"/old.md","text":"old words"})");
    kept = keptUnsaved(folder, "/old.md");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, "old words");
    EXPECT_EQ(kept->mod, "");
    // a stamp of the wrong type is no stamp, not a lost text
    t.write("recovery/" + recoveryName("/odd.md"), R"({"path":"/odd.md","text":"odd","mod":7})");
    kept = keptUnsaved(folder, "/odd.md");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, "odd");
    EXPECT_EQ(kept->mod, "");
}

}  // namespace
}  // namespace fq
