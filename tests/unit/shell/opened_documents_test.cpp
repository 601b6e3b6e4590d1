#include "shell/opened_documents.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.hpp"

namespace fq {
namespace {

using fq::testing::TempFolder;

// The rule against real links on disk: a document opened in a folder, with a
// picture beside it, a link to it, a link out and a folder linked in.
TEST(OpenedDocuments, FollowsLinksOnDisk) {
    TempFolder t;
    const std::string doc = t.write("docs/a.md", "# a");
    t.write("docs/pics/p.png", "png");
    const std::string secret = t.write("secret.txt", "key");
    t.write("elsewhere/x.png", "png");
    std::filesystem::create_symlink(secret, t.path("docs/out.txt"));
    std::filesystem::create_symlink(t.path("docs/pics/p.png"), t.path("docs/in.png"));
    std::filesystem::create_symlink(t.path("elsewhere"), t.path("docs/linked"));

    OpenedDocuments opened;
    EXPECT_FALSE(opened.readable(doc)) << "nothing opened yet";
    opened.addDocument(doc);
    EXPECT_TRUE(opened.readable(doc));
    EXPECT_TRUE(opened.readable(t.path("docs/pics/p.png")));
    EXPECT_TRUE(opened.readable(t.path("docs/in.png")));
    EXPECT_FALSE(opened.readable(t.path("docs/out.txt")));
    EXPECT_FALSE(opened.readable(t.path("docs/linked/x.png")));
    EXPECT_FALSE(opened.readable(secret));
    EXPECT_FALSE(opened.readable(t.path("docs/missing.png")));

    // Opening the other folder in the sidebar opens its tree.
    opened.addFolder(t.path("elsewhere"));
    EXPECT_TRUE(opened.readable(t.path("elsewhere/x.png")));
    EXPECT_FALSE(opened.readable(secret));
}

}  // namespace
}  // namespace fq
