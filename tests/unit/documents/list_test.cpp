#include "shell/document_functions.hpp"
#include "documents/list.hpp"

#include <gtest/gtest.h>

#include "core/file_info.hpp"
#include "core/paths.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;

std::vector<std::string> namesOf(const nlohmann::ordered_json& listing) {
    std::vector<std::string> out;
    for (const auto& e : listing["entries"]) out.push_back(e["name"]);
    return out;
}

std::vector<std::string> keysOf(const nlohmann::ordered_json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

TEST(ListDir, FoldersFirstThenLowerCasedByteOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::vector<std::string> order;
    };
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
    tree.mkdir("Build");
    tree.mkdir("Node_Modules");
    for (const char* skipped : {"node_modules", ".git", "dist", "vendor", "obj", "__pycache__", "target", "out"}) {
        tree.mkdir(skipped);
    }
    tree.mkdir("docs");
    ASSERT_EQ(::symlink("notes.md", tree.path("link.md").c_str()), 0);
    ASSERT_EQ(::symlink("docs", tree.path("linked-folder").c_str()), 0);

    struct Case {
        bool allFiles;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, {"Build", "docs", "inner", "Node_Modules", "notes.md", "report.pdf"}},
        {true, {"Build", "docs", "inner", "Node_Modules", "build", "notes.md", "report.pdf", "setup.exe"}},
    };
    // A folder named build is passed over, a file of that name is not.
    tree.mkdir("inner/build");
    auto inner = lkList(tree.path("inner"), true);
    ASSERT_TRUE(inner) << inner.error();
    EXPECT_TRUE((*inner)["entries"].empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.allFiles);
        auto r = lkList(tree.root(), c.allFiles);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(namesOf(*r), c.names);
        if (c.allFiles) {
            for (const auto& e : (*r)["entries"]) {
                if (e["name"] == "setup.exe" || e["name"] == "build") {
                    EXPECT_EQ(e["kind"], "other");
                }
            }
        }
    }
}

TEST(ListDir, EntryRecords) {
    TempFolder tree;
    tree.mkdir("sub");
    const std::string notes = tree.write("my notes.md", "12345");
    tree.write("empty.txt", "");

    auto r = lkList(tree.root(), false);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(keysOf(*r), (std::vector<std::string>{"dir", "parent", "entries"}));
    EXPECT_EQ((*r)["dir"], tree.root());
    EXPECT_EQ((*r)["parent"], "/tmp");
    const auto& entries = (*r)["entries"];
    ASSERT_EQ(entries.size(), 3u);

    EXPECT_EQ(entries[0], nlohmann::ordered_json({{"name", "sub"}, {"path", tree.path("sub")}, {"dir", true}}));
    EXPECT_EQ(keysOf(entries[1]), (std::vector<std::string>{"name", "path", "dir", "kind", "mod", "url"}));
    EXPECT_EQ(entries[1]["name"], "empty.txt");

    struct stat st {};
    ASSERT_EQ(::stat(notes.c_str(), &st), 0);
    EXPECT_EQ(entries[2], nlohmann::ordered_json({{"name", "my notes.md"},
                                                  {"path", notes},
                                                  {"dir", false},
                                                  {"kind", "md"},
                                                  {"size", 5},
                                                  {"mod", modString(st)},
                                                  {"url", fileURL(notes)}}));
}

TEST(ListDir, EmptyFolderAndTheRoot) {
    TempFolder tree;
    tree.write(".only-hidden.md", "x");
    tree.mkdir("node_modules");
    auto empty = lkList(tree.root(), true);
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE((*empty)["entries"].is_array());
    EXPECT_TRUE((*empty)["entries"].empty());

    auto root = lkList("/", false);
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ((*root)["dir"], "/");
    EXPECT_EQ((*root)["parent"], "/");
    for (const auto& e : (*root)["entries"]) {
        std::string want = "/";
        want += e["name"].get<std::string>();
        EXPECT_EQ(e["path"], want);
    }
}

TEST(ListDir, Errors) {
    TempFolder tree;
    const std::string file = tree.write("a.md", "x");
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
    auto r = lkList(tree.root() + "//./sub/..", false);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["dir"], tree.root());
    EXPECT_EQ((*r)["entries"][0]["path"], tree.path("a.md"));
}

TEST(SkippedDirs, ExactNamesWithCase) {
    for (const char* name : {"node_modules", "build", "dist", "vendor", "obj", "__pycache__", "target", "out", ".git"}) {
        EXPECT_TRUE(isSkippedDir(name)) << name;
    }
    for (const char* name : {"Build", "NODE_MODULES", "builds", ".github", "output", "", "src"}) {
        EXPECT_FALSE(isSkippedDir(name)) << name;
    }
}

}  // namespace
}  // namespace fq
