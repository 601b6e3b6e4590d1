/*
 * Loads files from a temporary folder and checks the description that comes back. loadFile returns
 * a struct, lkLoad gives the same as JSON after cleaning the path, and lkMod gives just the
 * modification time. The kind follows from the file's name and decides what happens next: text
 * kinds are opened and read up to a size limit, while kinds such as pdf or mp3 are described
 * without being opened. Failures are error strings, which the tests compare word for word.
 */
#include "shell/document_functions.hpp"
#include "documents/load.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/markdown.hpp"
#include "core/paths.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, since GoogleTest builds a new fixture object for every
// test.
class LoadTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) { return folder_.write(name, bytes); }
    // Returns the keys in the order they were inserted, which ordered_json keeps, so comparing the
    // result checks the order as well.
    static std::vector<std::string> keys(const nlohmann::ordered_json& j) {
        std::vector<std::string> out;
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
        return out;
    }
    // Must stay declared before dir_, because members are initialised in this order and dir_ is
    // read from it.
    testing::TempFolder folder_;
    const std::string dir_ = folder_.root();
};

// The keys each loaded file has, in order. A test that finds exactly this list also proves that
// optional keys such as content and text are absent.
const std::vector<std::string> kAlwaysKeys = {"path", "name", "dir", "kind", "size", "mod", "url", "editable"};

TEST_F(LoadTest, TextKindsCarryTheirContent) {
    const std::pair<const char*, const char*> cases[] = {
        {"notes.md", "# Title\n\nSee [b](b.md).\n"},
        {"a b#c.txt", "plain text\n"},
        {"page.HTML", "<p>hi</p><script>x()</script>"},
        {"main.cpp", "int main() {}\n"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        const std::string path = write(name, body);
        auto info = loadFile(path);
        ASSERT_TRUE(info) << info.error();
        EXPECT_EQ(info->path, path);
        EXPECT_EQ(info->name, name);
        EXPECT_EQ(info->dir, dir_);
        EXPECT_EQ(info->size, static_cast<int64_t>(std::string(body).size()));
        EXPECT_TRUE(info->editable);
        EXPECT_EQ(info->content, body);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The file is not written between the load and this stat, so both see the same time.
        EXPECT_EQ(info->mod, modString(st));
        EXPECT_EQ(info->url, fileURL(path));
        if (info->kind == "md") {
            // The file's own folder goes into the rendering, so the same text in another folder
            // may give different HTML.
            EXPECT_EQ(info->html, renderMarkdown(body, dir_));
        } else {
            EXPECT_TRUE(info->html.empty());
        }
    }
    // The kind ignores the case of the extension, while the path and name keep it.
    EXPECT_EQ(loadFile(dir_ + "/page.HTML")->kind, "html");
}

TEST_F(LoadTest, HostFunctionCleansThePathFirst) {
    const std::string path = write("Docs/plan.md", "x");
    // The blanks at both ends are trimmed, including the no-break space (C2 A0), and the climb and
    // the doubled slash are removed before the file is looked up.
    auto j = lkLoad("  " + dir_ + "/Docs/../Docs//plan.md \xC2\xA0");
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ((*j)["path"], path);
    EXPECT_EQ((*j)["dir"], dir_ + "/Docs");
    EXPECT_EQ((*j)["content"], "x");

    EXPECT_EQ(lkLoad("Docs/plan.md").error(), "not an absolute path: Docs/plan.md");
    EXPECT_EQ(lkLoad(" \t ").error(), "empty path");
}

TEST_F(LoadTest, EmptyTextFileHasNoContentKey) {
    const std::string path = write("empty.txt", "");
    auto j = lkLoad(path);
    ASSERT_TRUE(j) << j.error();
    // Content that is empty is left out of the JSON, so a reader has to take a missing key on an
    // editable file as empty text.
    EXPECT_EQ(keys(*j), kAlwaysKeys);
    EXPECT_EQ((*j)["size"], 0);
    EXPECT_EQ((*j)["editable"], true);
}

TEST_F(LoadTest, BytesArriveUnchanged) {
    // Byte-order mark, CRLF, a Windows-1252 "é", a lone continuation byte and a NUL.
    const std::string body("\xEF\xBB\xBF" "caf\xE9\r\nline\x80two\r\n\0end", 22);
    const std::string path = write("legacy.txt", body);
    auto info = loadFile(path);
    ASSERT_TRUE(info) << info.error();
    // Both sides are std::string, so the comparison does not end at the NUL byte. A load that
    // converted the encoding or the line ends would fail here.
    EXPECT_EQ(info->content, body);
}

TEST_F(LoadTest, EightMegabyteLimitIsInclusive) {
    std::string body(static_cast<size_t>(kMaxTextBytes), 'a');
    // Puts a line end at 79, 159, 239 and so on, which makes lines of 79 letters out of what would
    // be one huge line.
    for (size_t i = 79; i < body.size(); i += 80) body[i] = '\n';
    const std::string atLimit = write("limit.md", body);
    auto info = loadFile(atLimit);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->content.size(), static_cast<size_t>(kMaxTextBytes));
    EXPECT_EQ(info->content, body);

    // One byte past kMaxTextBytes. Together with the load above this fixes the edge: a comparison
    // with >= would already refuse limit.md.
    body.push_back('a');
    const std::string over = write("over.md", body);
    EXPECT_EQ(loadFile(over).error(), "this file is larger than 8 MB; open it in another editor");
}

TEST_F(LoadTest, LargeFilesOfOtherKindsAreNotRead) {
    const std::string path = dir_ + "/big.pdf";
    {
        // The temporary stream is flushed and closed at the end of this statement, before
        // resize_file changes the length.
        std::ofstream(path, std::ios::binary).put('%');
    }
    fs::resize_file(path, 64ull * 1024 * 1024);  // sparse
    auto j = lkLoad(path);
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ(keys(*j), kAlwaysKeys);
    // Eight times the limit for text and still no error, so the limit does not apply to a pdf.
    EXPECT_EQ((*j)["size"], 64ll * 1024 * 1024);
    EXPECT_EQ((*j)["kind"], "pdf");
    EXPECT_EQ((*j)["editable"], false);
}

TEST_F(LoadTest, FilesOfOtherKindsAreNeverOpened) {
    for (const char* name : {"archive.zip", "song.mp3", "font.ttf", "doc.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path = write(name, "data");
        // Mode 000 makes an open fail for an ordinary user, while stat still works because it
        // depends on the folder's permissions. Root can open the file anyway, so in a root run the
        // key list is what shows that nothing was read.
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        auto j = lkLoad(path);
        ASSERT_TRUE(j) << j.error();
        EXPECT_EQ(keys(*j), kAlwaysKeys);
        EXPECT_EQ((*j)["size"], 4);
    }
}

TEST_F(LoadTest, FolderAndMissingFile) {
    fs::create_directory(dir_ + "/notes.md");
    // The name ends in .md, so the folder check has to come before the file is treated as
    // Markdown.
    EXPECT_EQ(loadFile(dir_ + "/notes.md").error(), "that is a folder: " + dir_ + "/notes.md");
    EXPECT_EQ(loadFile(dir_).error(), "that is a folder: " + dir_);
    EXPECT_EQ(loadFile(dir_ + "/gone.md").error(), "file not found: " + dir_ + "/gone.md");
    // A missing parent folder gives the same message as a missing file.
    EXPECT_EQ(lkLoad(dir_ + "/nowhere/x.txt").error(), "file not found: " + dir_ + "/nowhere/x.txt");
}

TEST_F(LoadTest, UnreadableFileGivesTheSystemError) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000; ReadErrorNamesTheFile covers the read error";
    const std::string path = write("secret.md", "x");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(loadFile(path).error(), "open " + path + ": Permission denied");
}

TEST_F(LoadTest, ReadErrorNamesTheFile) {
    // Reading the start of a process's own memory file fails with EIO, even for root.
    const std::string path = dir_ + "/mem.txt";
    // The link's name ends in .txt, so the file is loaded as text. The open succeeds and the read
    // fails, which is why the message begins with "read" and not with "open".
    ASSERT_EQ(::symlink("/proc/self/mem", path.c_str()), 0);
    auto info = loadFile(path);
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error(), "read " + path + ": Input/output error");
}

TEST_F(LoadTest, PipeIsRefusedInsteadOfBlocking) {
    const std::string path = dir_ + "/pipe.txt";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test.
    // The refusal has to come without waiting for a writer.
    EXPECT_EQ(loadFile(path).error(), "not a regular file: " + path);
    // Not opened at all when its kind is not read as text.
    const std::string other = dir_ + "/pipe.bin";
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    EXPECT_TRUE(loadFile(other));
}

TEST_F(LoadTest, SymbolicLinkLoadsUnderItsOwnPath) {
    const std::string target = write("real.md", "# real\n");
    const std::string link = dir_ + "/link.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    auto info = loadFile(link);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->path, link);
    // The kind comes from the link's name and not from its target real.md, so the Markdown source
    // is handled as plain text.
    EXPECT_EQ(info->kind, "text");
    EXPECT_EQ(info->content, "# real\n");
}

TEST_F(LoadTest, DocxThatIsNotAnArchiveStillLoads) {
    const std::string path = write("fake.docx", "just text, no zip");
    auto j = lkLoad(path);
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ((*j)["kind"], "docx");
    EXPECT_EQ((*j)["editable"], false);
    EXPECT_FALSE(j->contains("content"));
    // Stops the test if the key is missing, because get<std::string>() on the null value found
    // there would throw.
    ASSERT_TRUE(j->contains("text"));
    // rfind with position 0 can match only at the very start, so this tests for a prefix. A
    // document that cannot be read puts its reason into text, and the load itself succeeds.
    EXPECT_EQ((*j)["text"].get<std::string>().rfind("Could not read this document: ", 0), 0u) << (*j)["text"];
}

TEST_F(LoadTest, PictureWithoutDetails) {
    const std::string path = write("bare.jpg", std::string("\xFF\xD8\xFF\xD9", 4));
    auto j = lkLoad(path);
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ((*j)["kind"], "image");
    // A picture with no details to report gets just the common keys, with neither an error nor an
    // empty entry.
    EXPECT_EQ(keys(*j), kAlwaysKeys);
}

TEST_F(LoadTest, ModificationTimeQuery) {
    const std::string path = write("watched.md", "v1");
    // UTIME_OMIT leaves the access time alone. The second entry sets the modification time to
    // 1709644029 s and 500000000 ns, which prints as 13:07:09.5 because trailing zeros are
    // dropped.
    const timespec first[2] = {{0, UTIME_OMIT}, {1709644029, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), first, 0), 0);
    auto a = lkMod(path);
    auto b = lkMod(" " + path + " ");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, "2024-03-05T13:07:09.5Z");
    EXPECT_EQ(*a, *b);
    // lkMod and lkLoad must write the time in the same form, so that a caller can compare the two
    // strings to notice a change.
    EXPECT_EQ(*a, (*lkLoad(path))["mod"]);

    const timespec later[2] = {{0, UTIME_OMIT}, {1709644029, 500000001}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    // One nanosecond later all nine digits appear, so even the smallest change gives a different
    // string.
    EXPECT_EQ(*lkMod(path), "2024-03-05T13:07:09.500000001Z");

    fs::remove(path);
    auto gone = lkMod(path);
    ASSERT_TRUE(gone) << gone.error();
    // A file that is gone is a success with an empty string. Errors are kept for paths that cannot
    // be used, as in the two checks below.
    EXPECT_EQ(*gone, "");

    EXPECT_EQ(lkMod("rel/x.md").error(), "not an absolute path: rel/x.md");
    EXPECT_EQ(lkMod("").error(), "empty path");
}

}  // namespace
}  // namespace fq
