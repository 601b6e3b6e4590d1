// Unsaved text kept against crashes: kept, read back, forgotten.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "documents/recovery.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

TEST(Recovery, KeepReadDropAndDropAll) {
    fq::testing::TempFolder t;
    const std::string folder = t.path("cfg/recovery");  // made on first keep
    const std::string a = "/home/user/docs/a.md";
    const std::string b = "/home/user/docs/b b.md";
    EXPECT_FALSE(keptUnsaved(folder, a));
    ASSERT_TRUE(keepUnsaved(folder, a, "first\n"));
    ASSERT_TRUE(keepUnsaved(folder, a, "second \xe2\x9c\x93\n"));
    ASSERT_TRUE(keepUnsaved(folder, b, ""));
    EXPECT_EQ(keptUnsaved(folder, a), "second \xe2\x9c\x93\n");
    EXPECT_EQ(keptUnsaved(folder, b), "");
    EXPECT_FALSE(keptUnsaved(folder, "/home/user/docs/c.md"));
    // only the one file per document, no temporary left behind
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    ASSERT_TRUE(dropUnsaved(folder, a));
    ASSERT_TRUE(dropUnsaved(folder, a));  // gone already is fine
    EXPECT_FALSE(keptUnsaved(folder, a));
    EXPECT_EQ(keptUnsaved(folder, b), "");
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

}  // namespace
}  // namespace fq
