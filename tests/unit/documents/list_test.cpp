/*
 * Builds small folder trees on disk, lists them through lkList and checks the JSON answer. That
 * answer is packed: the names form one string with slashes between them, folders first, and kindOf
 * holds one digit per file that points into kinds. The two helpers at the top unpack it for the
 * comparisons. The tests cover order, what is left out, the cleaning of the path and the error
 * texts.
 */
#include "shell/document_functions.hpp"
#include "documents/list.hpp"

#include <gtest/gtest.h>

#include "core/file_info.hpp"
#include "core/paths.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;

// Splits the packed names. A slash can separate them because no file name on Linux may contain
// one.
std::vector<std::string> namesOf(const nlohmann::ordered_json& listing) {
    std::vector<std::string> out;
    const std::string names = listing["names"];
    // Without this check an empty listing would come out as a single empty name.
    if (names.empty()) return out;
    for (size_t from = 0;;) {
        const size_t slash = names.find('/', from);
        // For the last name slash is npos, and npos - from is still larger than what remains, so
        // substr runs to the end of the string.
        out.push_back(names.substr(from, slash - from));
        if (slash == std::string::npos) return out;
        from = slash + 1;
    }
}

// The kind of each file, in order.
std::vector<std::string> kindsOf(const nlohmann::ordered_json& listing) {
    std::vector<std::string> out;
    // Each character is a digit used as an index into kinds. The nine kinds of the type table and
    // "other" make ten, so a single digit is enough.
    for (const char c : listing["kindOf"].get<std::string>()) out.push_back(listing["kinds"][c - '0']);
    return out;
}

TEST(ListDir, FoldersFirstThenLowerCasedByteOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::vector<std::string> order;
    };
    // Names compare by the bytes of their lower-cased form: the underscore (5F) comes before a
    // (61), so _x leads, and B compares as b and follows a. 10.md precedes 2.md because the byte 1
    // is smaller than 2.
    const Case cases[] = {
        {"mixed case", {"B", "a", "_x"}, {"b.md", "A.md"}, {"_x", "a", "B", "A.md", "b.md"}},
        {"digits are bytes", {}, {"2.md", "10.md", "_notes.md", "a.md"}, {"10.md", "2.md", "_notes.md", "a.md"}},
        {"case is not order", {}, {"Zebra.md", "apple.md"}, {"apple.md", "Zebra.md"}},
        {"folders before files", {"zz"}, {"aa.md"}, {"zz", "aa.md"}},
        // Lower-cased É is C3 A9, after every ASCII letter.
        {"non-ASCII after ASCII", {}, {"Éclair.md", "zoo.md", "eclair.md"}, {"eclair.md", "zoo.md", "Éclair.md"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, so files of an earlier case cannot show up in the listing.
        TempFolder tree;
        for (const auto& d : c.folders) tree.mkdir(d);
        for (const auto& f : c.files) tree.write(f, "x");
        auto r = lkList(tree.root(), false);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(namesOf(*r), c.order);
    }
}

TEST(ListDir, WhatIsLeftOut) {
    TempFolder tree;
    tree.write("notes.md", "n");
    tree.write("report.pdf", "%PDF");
    tree.write("setup.exe", "MZ");
    tree.write("build", "a file named like a skipped folder");
    tree.write(".hidden.md", "h");
    tree.mkdir(".config");
    // This folder and the file build above exist side by side, so the temporary folder must be on
    // a case-sensitive file system. The capital letters keep it and Node_Modules in the listing.
    tree.mkdir("Build");
    tree.mkdir("Node_Modules");
    for (const char* skipped : {"node_modules", ".git", "dist", "vendor", "obj", "__pycache__", "target", "out"}) {
        tree.mkdir(skipped);
    }
    tree.mkdir("docs");
    // Both links have relative targets that resolve inside the tree, so they are not broken. They
    // are still absent from the expected names, with or without allFiles.
    ASSERT_EQ(::symlink("notes.md", tree.path("link.md").c_str()), 0);
    ASSERT_EQ(::symlink("docs", tree.path("linked-folder").c_str()), 0);

    struct Case {
        bool allFiles;
        std::vector<std::string> names;
    };
    // allFiles adds the files of kind "other", here build and setup.exe. It does not bring back
    // hidden entries, links or skipped folders.
    const Case cases[] = {
        {false, {"Build", "docs", "inner", "Node_Modules", "notes.md", "report.pdf"}},
        {true, {"Build", "docs", "inner", "Node_Modules", "build", "notes.md", "report.pdf", "setup.exe"}},
    };
    // A folder named build is passed over, a file of that name is not.
    tree.mkdir("inner/build");
    // The folder inner is also expected in the listings below, so it must be made before the loop.
    // allFiles is true here, and the nested build folder is still left out.
    auto inner = lkList(tree.path("inner"), true);
    ASSERT_TRUE(inner) << inner.error();
    EXPECT_TRUE(namesOf(*inner).empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.allFiles);
        auto r = lkList(tree.root(), c.allFiles);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(namesOf(*r), c.names);
        EXPECT_EQ((*r)["folders"], 4);
        if (c.allFiles) {
            // Four entries for eight names, since the four folders carry no kind. build and
            // setup.exe share the kind "other".
            EXPECT_EQ(kindsOf(*r), (std::vector<std::string>{"other", "md", "pdf", "other"}));
        }
    }
}

TEST(ListDir, TheAnswer) {
    TempFolder tree;
    tree.mkdir("sub");
    tree.write("my notes.md", "12345");
    tree.write("empty.txt", "");
    tree.write("photo.png", "PNG");

    auto r = lkList(tree.root(), false);
    ASSERT_TRUE(r) << r.error();
    // In kindOf the digits 0, 1 and 2 stand for empty.txt, my notes.md and photo.png; sub has
    // none, as the folder count already marks it. The parent holds only if TempFolder makes its
    // folder directly in /tmp.
    EXPECT_EQ(*r, nlohmann::ordered_json({{"dir", tree.root()},
                                          {"parent", "/tmp"},
                                          {"base", fileURL(tree.root())},
                                          {"folders", 1},
                                          {"names", "sub/empty.txt/my notes.md/photo.png"},
                                          {"kinds", {"text", "md", "image"}},
                                          {"kindOf", "012"},
                                          {"sizes", {0, 0, 3}}}));
}

TEST(ListDir, EmptyFolderAndTheRoot) {
    TempFolder tree;
    tree.write(".only-hidden.md", "x");
    tree.mkdir("node_modules");
    auto empty = lkList(tree.root(), true);
    ASSERT_TRUE(empty) << empty.error();
    // An empty listing is a success with its keys present and empty, not an error.
    EXPECT_EQ((*empty)["names"], "");
    EXPECT_EQ((*empty)["folders"], 0);
    EXPECT_EQ((*empty)["kindOf"], "");
    EXPECT_TRUE((*empty)["sizes"].empty());

    auto root = lkList("/", false);
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ((*root)["dir"], "/");
    // The root is its own parent, so going up from it stays there.
    EXPECT_EQ((*root)["parent"], "/");
    EXPECT_EQ((*root)["base"], "file:///");
    // What the root holds differs between machines, so the test asks only for some entry.
    EXPECT_FALSE(namesOf(*root).empty());
}

TEST(ListDir, Errors) {
    TempFolder tree;
    const std::string file = tree.write("a.md", "x");
    // The first two errors join the call, the path and the system's own text. The last two come
    // from cleaning the path, before the disk is touched.
    const std::pair<std::string, std::string> cases[] = {
        {tree.path("missing"), "open " + tree.path("missing") + ": No such file or directory"},
        {file, "open " + file + ": Not a directory"},
        {"docs/../a/b", "not an absolute path: a/b"},
        {"", "empty path"},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        auto r = lkList(path, false);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), error);
    }
}

TEST(ListDir, PathIsCleanedFirst) {
    TempFolder tree;
    tree.write("a.md", "x");
    // sub was not created. The path is cleaned as text, so sub/.. is gone before the system sees
    // it; opening the raw path would fail.
    auto r = lkList(tree.root() + "//./sub/..", false);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["dir"], tree.root());
    EXPECT_EQ((*r)["names"], "a.md");
}

TEST(SkippedDirs, ExactNamesWithCase) {
    for (const char* name : {"node_modules", "build", "dist", "vendor", "obj", "__pycache__", "target", "out", ".git"}) {
        EXPECT_TRUE(isSkippedDir(name)) << name;
    }
    // Only a whole name matches: builds, .github and output each begin with a skipped name and are
    // still listed.
    for (const char* name : {"Build", "NODE_MODULES", "builds", ".github", "output", "", "src"}) {
        EXPECT_FALSE(isSkippedDir(name)) << name;
    }
}

}  // namespace
}  // namespace fq
