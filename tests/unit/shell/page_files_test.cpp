/*
 * Checks the page's files that the program carries and their unpacking into a folder. pageFiles
 * lists them by path and bytes, and extractUI writes such a list to disk and returns a status with
 * an error text on failure. Unpacking again must bring back each carried file, whatever happened
 * to it on disk.
 */
#include "shell/page_files.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.hpp"

namespace fs = std::filesystem;

using fq::testing::readFile;
using fq::testing::TempFolder;

TEST(PageFiles, TheSevenFilesInByteOrder) {
    const auto files = fq::pageFiles();
    std::vector<std::string> names;
    for (const auto& f : files) names.emplace_back(f.path);
    EXPECT_EQ(names, (std::vector<std::string>{"app.js", "doc.css", "editor.js", "index.html", "style.css",
                                               "vendor/LICENSE-highlight.js.txt", "vendor/highlight.js"}));
    for (const auto& f : files) EXPECT_GT(f.bytes().size(), 0u) << f.path;
}

TEST(PageFiles, WrittenWholeAndRestoredAfterDeletionOrEdit) {
    TempFolder t;
    const std::string ui = t.path("ui");
    ASSERT_TRUE(fq::extractUI(ui, fq::pageFiles()));
    for (const auto& f : fq::pageFiles()) {
        EXPECT_EQ(readFile(ui + "/" + f.path), std::string(f.bytes())) << f.path;
        struct stat st;
        ASSERT_EQ(::stat((ui + "/" + f.path).c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    fs::remove(ui + "/app.js");
    // Opening empties the file, and the stream closes at the end of the statement, so the edit is
    // on disk before the next unpacking.
    std::ofstream(ui + "/style.css") << "edited by hand";
    std::ofstream(ui + "/extra.txt") << "mine";
    ASSERT_TRUE(fq::extractUI(ui, fq::pageFiles()));
    for (const auto& f : fq::pageFiles()) EXPECT_EQ(readFile(ui + "/" + f.path), std::string(f.bytes()));
    // files the program does not carry are left alone
    EXPECT_EQ(readFile(ui + "/extra.txt"), "mine");
}

TEST(PageFiles, FailureIsReported) {
    TempFolder t;
    std::ofstream(t.path("ui")) << "a file where the folder should be";
    const auto st = fq::extractUI(t.path("ui"), fq::pageFiles());
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find(t.path("ui")), std::string::npos) << st.error();
}
