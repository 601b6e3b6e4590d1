/*
 * Drives document saving on a real folder tree and checks what is left on disk: the document, its
 * folder and the backups. The SaveTest tests go through lkSave, which takes a backup folder, a
 * path, the text, the stamp the caller loaded and a force flag, and answers with JSON or an error
 * text. The failures show the order of steps: the old text is copied to the backup folder, the new
 * text goes to a temporary name beside the document, and a rename puts it in place. Later tests
 * break that chain with locks, full disks or a kill, and expect a whole text, old or new.
 */
#include "shell/document_functions.hpp"
#include "documents/save.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <random>
#include <sys/wait.h>
#include <thread>

#include "core/file_info.hpp"
#include "documents/fs_faults.hpp"
#include "documents/load.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::Immutable;
using testing::namesIn;
using testing::readFile;
using testing::SmallMount;
using testing::TempFolder;

// Suffix the save adds to the document's path for its half-written file. The expected error texts
// contain it, so it has to match the one the save uses.
constexpr char kTemp[] = ".folioquill-tmp";

// Each test gets a new tree with an empty backup folder inside its root, so tests that list the
// root expect "backups" among the names.
class SaveTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on paths built from an empty root. The
    // backup folder is made up front because a save does not create it: the "folder gone" case
    // further down expects an error.
    void SetUp() override {
        ASSERT_FALSE(tree_.root().empty());
        backups_ = tree_.mkdir("backups");
    }

    // A file whose modification time lies in the past, as if loaded a while ago.
    std::string oldFile(const std::string& rel, const std::string& body) {
        const std::string p = tree_.write(rel, body);
        // Access and modification time, in that order. A file written moments ago could keep the
        // same stamp after a quick rewrite; starting from a fixed second in the past, a later
        // write changes it.
        const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        return p;
    }
    // Builds the stamp with modString, so the tests do not depend on its format. The path must
    // exist, and a link is followed to its target.
    static std::string modOf(const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return modString(st);
    }
    std::vector<std::string> backups() const { return namesIn(backups_); }

    TempFolder tree_;
    std::string backups_;
};

TEST_F(SaveTest, SaveWithLoadedModWritesBacksUpAndAnswersTheNewRecord) {
    const std::string doc = oldFile("docs/notes.md", "old text\n");
    const std::string mod = modOf(doc);

    // The stamp matches the file on disk, so the save goes ahead without force.
    auto r = lkSave(backups_, doc, "new text\n", mod, false);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["conflict"], false);
    const auto& file = (*r)["file"];
    EXPECT_EQ(file["path"], doc);
    EXPECT_EQ(file["kind"], "md");
    EXPECT_EQ(file["size"], 9);
    EXPECT_EQ(file["editable"], true);
    // The old stamp lies in the past, so the new one must differ. It must also equal what is on
    // disk now, so that the caller can pass it to the next save without meeting a conflict.
    EXPECT_NE(file["mod"], mod);
    EXPECT_EQ(file["mod"], modOf(doc));
    EXPECT_FALSE(file.contains("content"));
    EXPECT_EQ(readFile(doc), "new text\n");

    const auto names = backups();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(readFile(backups_ + "/" + names[0]), "old text\n");
    // The temporary file sat in this folder during the save; the listing shows that it is gone.
    EXPECT_EQ(namesIn(tree_.path("docs")), std::vector<std::string>{"notes.md"});
}

TEST_F(SaveTest, ConflictsAndWhatOverridesThem) {
    struct Case {
        const char* name;
        bool changedOnDisk;
        bool deleted;
        bool emptyMod;
        bool force;
        bool conflict;
    };
    // A conflict needs three things together: a loaded stamp that is not empty, a file whose stamp
    // now differs, and no force. Each later row takes one of them away. A deleted file has no
    // newer text to protect, so the old stamp does not stop the save and the file is made anew.
    const Case cases[] = {
        {"changed, no force", true, false, false, false, true},
        {"changed, force", true, false, false, true, false},
        {"changed, empty mod", true, false, true, false, false},
        {"deleted, old mod", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, so backups made within the same second still get
        // names of their own and can be counted.
        const std::string doc = oldFile(std::string("c/") + c.name + ".txt", "loaded\n");
        const std::string loadedMod = modOf(doc);
        // Rewriting moves the modification time from the past to now, so the file no longer
        // matches loadedMod.
        if (c.changedOnDisk) tree_.write(std::string("c/") + c.name + ".txt", "other program\n");
        if (c.deleted) std::filesystem::remove(doc);
        // Backups pile up over the cases, so each case compares with the list from just before its
        // own save.
        const auto before = backups();

        auto r = lkSave(backups_, doc, "mine\n", c.emptyMod ? "" : loadedMod, c.force);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)["conflict"], c.conflict);
        const auto after = backups();
        if (c.conflict) {
            EXPECT_EQ(readFile(doc), "other program\n");
            EXPECT_EQ(after, before);
            // A conflict is a successful answer, not an error. Its file record keeps the usual
            // fields, with empty values.
            const auto& empty = (*r)["file"];
            EXPECT_EQ(empty, nlohmann::ordered_json({{"path", ""}, {"name", ""}, {"dir", ""}, {"kind", ""},
                                                     {"size", 0}, {"mod", ""}, {"url", ""}, {"editable", false}}));
            continue;
        }
        EXPECT_EQ(readFile(doc), "mine\n");
        // There was nothing on disk to copy, so no backup appears.
        if (c.deleted) {
            EXPECT_EQ(after, before);
        } else {
            ASSERT_EQ(after.size(), before.size() + 1);
            // The backup keeps the other program's version, the one overwritten.
            for (const auto& n : after) {
                if (std::find(before.begin(), before.end(), n) == before.end()) {
                    EXPECT_EQ(readFile(backups_ + "/" + n), "other program\n");
                }
            }
        }
    }
}

TEST_F(SaveTest, NewFileCreatesMissingFoldersWithoutBackup) {
    const std::string doc = tree_.path("new/deep/er/draft.md");
    auto r = lkSave(backups_, doc, "# Draft\n", "", true);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["conflict"], false);
    EXPECT_EQ(readFile(doc), "# Draft\n");
    EXPECT_TRUE(backups().empty());
    struct stat st {};
    ASSERT_EQ(::stat(doc.c_str(), &st), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once. A new
    // document should get the mode an ordinary create gives: with a mask of 022, 0666 becomes
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(SaveTest, RefusedInputsWriteNothing) {
    // One byte over the limit; the next test saves exactly the limit, which is allowed. The
    // table's string_view points into this string, so it has to outlive the table.
    const std::string big(static_cast<size_t>(kMaxTextBytes) + 1, 'x');
    struct Case {
        std::string path;
        std::string_view content;
        std::string error;
    };
    const Case cases[] = {
        {tree_.path("notes.pdf"), "x", "only Markdown, text and HTML files can be edited here"},
        {tree_.path("notes.docx"), "x", "only Markdown, text and HTML files can be edited here"},
        {tree_.path("photo.png"), "x", "only Markdown, text and HTML files can be edited here"},
        {tree_.path("Makefile"), "x", "only Markdown, text and HTML files can be edited here"},
        {tree_.path("huge.md"), big, "content is too large to save"},
        {"docs/a.md", "x", "not an absolute path: docs/a.md"},
        {"  ", "x", "empty path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty stamp together with force rules out a conflict, so a refusal has to come from
        // the path or the content.
        auto r = lkSave(backups_, c.path, c.content, "", true);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
    // Just the fixture's own folder is there: neither a document nor a temporary file was begun.
    EXPECT_EQ(namesIn(tree_.root()), std::vector<std::string>{"backups"});
}

TEST_F(SaveTest, ContentOfExactlyEightMegabytesIsSaved) {
    const std::string doc = tree_.path("big.txt");
    const std::string content(static_cast<size_t>(kMaxTextBytes), 'y');
    auto r = lkSave(backups_, doc, content, "", true);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["file"]["size"], kMaxTextBytes);
    EXPECT_EQ(std::filesystem::file_size(doc), static_cast<uintmax_t>(kMaxTextBytes));
}

// Empty text is a real value, not a missing one: the nine bytes on disk are replaced by none.
TEST_F(SaveTest, EmptyContentMakesAnEmptyFile) {
    const std::string doc = oldFile("e.txt", "something");
    auto r = lkSave(backups_, doc, "", modOf(doc), false);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["file"]["size"], 0);
    EXPECT_FALSE((*r)["file"].contains("content"));
    EXPECT_EQ(std::filesystem::file_size(doc), 0u);
}

// Local time is fixed to UTC for the test, so the stamp is known.
class BackupNameTest : public ::testing::Test {
protected:
    // The zone belongs to the whole process, so the former value is kept for TearDown; otherwise
    // later tests would run in UTC. tzset makes the C library read the changed variable.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        if (tz) saved_ = tz;
        had_ = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        if (had_) ::setenv("TZ", saved_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    std::string saved_;
    // Tells a TZ that was unset from one set to an empty string, so that TearDown either removes
    // it or puts it back as it was.
    bool had_ = false;
};

TEST_F(BackupNameTest, StampAndFlattenedPath) {
    const std::time_t when = 1709647629;  // 2024-03-05 14:07:09 UTC
    const std::string longDir = "/" + std::string(190, 'd');
    // Flattened, this path has 2 + 190 + 9 = 201 characters. The backup name keeps the last 150,
    // so the file's own name survives and the start of the folder is lost.
    const std::string longFlat = "__" + std::string(190, 'd') + "__plan.md";
    // A name is the local time, "__", then the flattened path: a slash or backslash becomes "__",
    // a space "_", and a colon is dropped. "/a b.md" flattens to "__a_b.md", which makes four
    // underscores after the stamp. Different paths can share a name, as the second and third rows
    // do.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/user/My Notes/plan.md", "20240305-140709____home__user__My_Notes__plan.md"},
        {"/a b.md", "20240305-140709____a_b.md"},
        {"/a_b.md", "20240305-140709____a_b.md"},
        {"/odd\\name:x.md", "20240305-140709____odd__namex.md"},
        {longDir + "/plan.md", "20240305-140709__" + longFlat.substr(longFlat.size() - 150)},
    };
    for (const auto& [path, want] : cases) {
        SCOPED_TRACE(path);
        const std::string name = backupName(path, when);
        EXPECT_EQ(name, want);
        // 15 characters of stamp, 2 underscores and at most 150 of path make 167.
        EXPECT_LE(name.size(), 167u);
    }
}

TEST_F(SaveTest, SavesWithinOneSecondShareOneBackup) {
    // "a b.md" and "a_b.md" flatten to the same name as well.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Emptied so that backups from an attempt that crossed a second are not counted in this
        // one.
        std::filesystem::remove_all(backups_);
        std::filesystem::create_directories(backups_);
        const std::string doc = tree_.write("s/a b.md", "first\n");
        const std::string twin = tree_.write("s/a_b.md", "twin\n");
        // Read before the first save and again after the last: equal values mean that the three
        // saves used the same stamp.
        const std::time_t start = std::time(nullptr);
        ASSERT_TRUE(lkSave(backups_, doc, "second\n", "", true));
        ASSERT_TRUE(lkSave(backups_, doc, "third\n", "", true));
        ASSERT_TRUE(lkSave(backups_, twin, "twin 2\n", "", true));
        if (std::time(nullptr) != start) continue;  // crossed a second: try again
        const auto names = backups();
        ASSERT_EQ(names.size(), 1u);
        // Each later save overwrote the shared backup: it held "first", then "second", and now the
        // twin's old text.
        EXPECT_EQ(readFile(backups_ + "/" + names[0]), "twin\n");
        return;
    }
    GTEST_SKIP() << "could not fit three saves into one second";
}

// The save renames a new file over the old one, so the mode would be that of a fresh file if it
// were not carried over. 0750 has execute bits, which a create with 0666 would not give.
TEST_F(SaveTest, ReplacedFileKeepsItsPermissionBits) {
    const std::string script = tree_.write("run.sh", "#!/bin/sh\necho old\n");
    ::chmod(script.c_str(), 0750);
    ASSERT_TRUE(lkSave(backups_, script, "#!/bin/sh\necho new\n", "", true));
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(SaveTest, LinkedDocumentIsSavedThroughAndStaysALink) {
    const std::string target = tree_.write("real/target.md", "old\n");
    tree_.mkdir("links");
    const std::string link = tree_.path("links/note.md");
    // The link is relative, so it has to be resolved from links/, not from the working folder. A
    // rename onto the link's own path would turn it into a plain file and leave the target old.
    ASSERT_EQ(::symlink("../real/target.md", link.c_str()), 0);

    auto r = lkSave(backups_, link, "new\n", "", true);
    ASSERT_TRUE(r) << r.error();
    // The answer names the path the caller gave, not the target behind it.
    EXPECT_EQ((*r)["file"]["path"], link);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(target), "new\n");
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(readFile(backups_ + "/" + backups()[0]), "old\n");
    EXPECT_EQ(namesIn(tree_.path("real")), std::vector<std::string>{"target.md"});
    EXPECT_EQ(namesIn(tree_.path("links")), std::vector<std::string>{"note.md"});
}

// A link whose target does not exist yet counts as a new document: made.md appears beside the
// link, and the link stays.
TEST_F(SaveTest, DanglingLinkCreatesItsTarget) {
    const std::string link = tree_.path("dangling.md");
    ASSERT_EQ(::symlink("made.md", link.c_str()), 0);
    ASSERT_TRUE(lkSave(backups_, link, "made\n", "", true));
    EXPECT_EQ(readFile(tree_.path("made.md")), "made\n");
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SaveTest, LeftOversAtTheTemporaryNameNeverRedirectTheWrite) {
    const std::string victim = tree_.write("victim.txt", "must stay\n");
    const std::string doc = tree_.write("doc.md", "old\n");
    const std::string planted = doc + kTemp;

    // Opening the temporary name through this link would overwrite victim.txt. The save has to get
    // rid of the leftover and create a file of its own.
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_TRUE(lkSave(backups_, doc, "new\n", "", true));
    EXPECT_EQ(readFile(victim), "must stay\n");
    EXPECT_EQ(readFile(doc), "new\n");
    // symlink_status looks at the name itself and does not follow a link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(planted)));

    // This leftover is a plain file, longer than the next text, so reusing it without cutting it
    // would leave a tail in the document.
    tree_.write("doc.md" + std::string(kTemp), "stale half-written");
    ASSERT_TRUE(lkSave(backups_, doc, "newer\n", "", true));
    EXPECT_EQ(readFile(doc), "newer\n");
    EXPECT_FALSE(std::filesystem::exists(planted));
}

TEST_F(SaveTest, FolderThatRefusesNewEntriesLeavesTheDocument) {
    const std::string doc = tree_.write("locked/doc.md", "old\n");
    // The folder takes no new names, but the document in it could still be written in place. The
    // expected error therefore also shows that the save does not fall back to that.
    Immutable lock(tree_.path("locked"));
    if (!lock.ok()) GTEST_SKIP() << "this file system cannot make a folder immutable";

    auto r = lkSave(backups_, doc, "new\n", "", true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "open " + doc + kTemp + ": Operation not permitted");
    EXPECT_EQ(readFile(doc), "old\n");
    EXPECT_EQ(namesIn(tree_.path("locked")), std::vector<std::string>{"doc.md"});
}

TEST_F(SaveTest, FileThatCannotBeReplacedFailsAfterTheRetries) {
    const std::string doc = tree_.write("ro/doc.md", "old\n");
    // The folder still accepts the temporary file, but an immutable file cannot be replaced, so
    // the save gets as far as the rename.
    Immutable lock(doc);
    if (!lock.ok()) GTEST_SKIP() << "this file system cannot make a file immutable";

    const auto start = std::chrono::steady_clock::now();
    auto r = lkSave(backups_, doc, "new\n", "", true);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "rename " + doc + kTemp + " " + doc + ": Operation not permitted");
    // The rename is tried again for at least 1.5 seconds before the save gives up. There is no
    // upper bound, as a busy machine may take longer.
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(readFile(doc), "old\n");
    EXPECT_EQ(namesIn(tree_.path("ro")), std::vector<std::string>{"doc.md"});
    EXPECT_EQ(backups().size(), 1u);  // made before the write, and kept
}

// Permission bits bind only ordinary users, so this runs in a child that
// has become one.
TEST_F(SaveTest, ReadOnlyFileIsNotReplacedForAnOrdinaryUser) {
    // The ordinary user owns the folder too, so a rename over the read-only file would be
    // permitted. The refusal has to come from the save looking at the document's own mode, 0444.
    const std::string dir = tree_.mkdir("user");
    const std::string doc = tree_.write("user/doc.md", "old\n");
    const std::string userBackups = tree_.mkdir("user/backups");
    constexpr uid_t kNobody = 65534;
    for (const auto& p : {dir, doc, userBackups}) ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    ::chmod(tree_.root().c_str(), 0755);
    ::chmod(doc.c_str(), 0444);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. The
        // child reports by exit code: 2 skips the test, 0 is the expected error, 1 anything else.
        // _exit leaves out the destructors, since the fixture belongs to the parent.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        auto r = lkSave(userBackups, doc, "new\n", "", true);
        ::_exit(!r && r.error() == "open " + doc + ": Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(doc), "old\n");
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"backups", "doc.md"}));
}

TEST_F(SaveTest, FullFileSystemLeavesTheDocumentWhole) {
    // Mounted before the document is written, so that the document lies on the small disk, while
    // the backups stay outside it. 20 KB fit into 64 KB, but the 200 KB of new text do not, so
    // writing the temporary file breaks off part way.
    SmallMount disk(tree_.path("small"), 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.why();
    const std::string old(20 * 1024, 'o');
    const std::string doc = tree_.write("small/doc.txt", old);

    auto r = lkSave(backups_, doc, std::string(200 * 1024, 'n'), "", true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "write " + doc + kTemp + ": No space left on device");
    EXPECT_EQ(readFile(doc), old);
    EXPECT_EQ(namesIn(tree_.path("small")), std::vector<std::string>{"doc.txt"});
}

TEST_F(SaveTest, BackupThatCannotBeWrittenStopsTheSave) {
    SmallMount disk(tree_.path("fullbackups"), 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.why();
    const std::string fullBackups = tree_.path("fullbackups");
    // Larger than the 64 KB backup disk, so the copy runs out of room part way.
    const std::string doc = tree_.write("doc.txt", std::string(200 * 1024, 'o'));

    struct Case {
        const char* name;
        std::string folder;
        std::string cause;
    };
    const Case cases[] = {
        {"folder gone", tree_.path("no-such-folder"), ": No such file or directory"},
        {"disk full", fullBackups, ": No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = lkSave(c.folder, doc, "new\n", "", true);
        ASSERT_FALSE(r);
        // The backup's name holds the time of the save, so the message is checked in parts: its
        // start, the folder, and the cause at the end.
        EXPECT_EQ(r.error().rfind("backup failed: ", 0), 0u) << r.error();
        EXPECT_NE(r.error().find(c.folder + "/"), std::string::npos) << r.error();
        EXPECT_TRUE(r.error().ends_with(c.cause)) << r.error();
        EXPECT_EQ(readFile(doc), std::string(200 * 1024, 'o'));
        EXPECT_TRUE(namesIn(c.folder).empty());  // no cut-off copy left behind
    }
}

TEST_F(SaveTest, ProcessKilledWhileSavingLeavesOldOrNewText) {
    const std::string doc = tree_.path("killed.txt");
    // Different sizes and bytes, so any mix of the two is told apart.
    const std::string a(3 * 1024 * 1024 + 17, 'a');
    const std::string b(5 * 1024 * 1024 + 3, 'b');
    // Gives the document a known text, so that a child killed before its first save finishes still
    // leaves a or b.
    ASSERT_TRUE(atomicWrite(doc, a));

    // The fixed seed gives the same waits, 20 to 99 ms, on each run; where in a save the kill
    // lands still depends on the machine.
    std::mt19937 rng(12345);
    int killedMidWrite = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves b and a in turn until killed. The child ends by itself only when a save fails,
            // and the WIFSIGNALED check in the parent catches that.
            for (int i = 0;; ++i) {
                if (!lkSave(backups_, doc, i % 2 ? a : b, "", true)) ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 80));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the document is read, so that nothing is still replacing
        // it.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        const std::string now = readFile(doc);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes of a mix";
        // A file at the temporary name means a kill came before the rename. It is left there on
        // purpose, so the next child starts with it in its way.
        if (std::filesystem::exists(doc + kTemp)) ++killedMidWrite;
    }
    // The kills must have landed inside writes, or the test proves nothing.
    EXPECT_GT(killedMidWrite, 0);
    // The next save clears whatever a killed one left at the temporary name.
    ASSERT_TRUE(lkSave(backups_, doc, "done\n", "", true));
    EXPECT_EQ(namesIn(tree_.root()), (std::vector<std::string>{"backups", "killed.txt"}));
}

// atomicWrite takes no backup folder, stamp or force flag, and it accepts a .json file. A folder
// is refused without anything being put into it or left beside it, as the two listings show.
TEST(AtomicWrite, RefusesAFolderAndWritesAFreshFile) {
    TempFolder tree;
    const std::string folder = tree.mkdir("folder.md");
    auto r = atomicWrite(folder, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "open " + folder + ": Is a directory");
    EXPECT_TRUE(namesIn(folder).empty());

    const std::string state = tree.path("state.json");
    ASSERT_TRUE(atomicWrite(state, "{}"));
    EXPECT_EQ(readFile(state), "{}");
    EXPECT_EQ(namesIn(tree.root()), (std::vector<std::string>{"folder.md", "state.json"}));
}

}  // namespace
}  // namespace fq
