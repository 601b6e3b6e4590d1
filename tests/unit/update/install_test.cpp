// Checking and unpacking release archives, and the whole install step with
// apply.sh run by the real shell.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_folder.hpp"
#include "update/install.hpp"
#include "update/installed_copy.hpp"
#include "update/release_archive.hpp"
#include "update/sha256.hpp"

// Members are written as short rows; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fq {
namespace {

using testing::TempFolder;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One archive entry. The type and the link decide how it is written: a regular file with a
// non-empty link becomes a hard link and its body is ignored, while for a symlink the link is the
// target.
struct Member {
    std::string name;
    mode_t type = AE_IFREG;
    std::string body;
    mode_t perm = 0644;
    std::string link;  // symlink target, or hard link's member
};

// Writes the members in the given order, so a test can place a bad one after good ones. The return
// type has to stay void because ASSERT_EQ returns from the function it stands in. A failed open
// therefore ends only this helper, and the calling test runs on with the failure recorded.
void writeTarGz(const std::string& path, const std::vector<Member>& members) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_filetype(e, m.type);
        // Folder rows leave perm at its default of 0644, which has no search bit, so a folder
        // unpacked with it could not be entered. They get 0755 whatever the row says.
        archive_entry_set_perm(e, m.type == AE_IFDIR ? 0755 : m.perm);
        if (m.type == AE_IFLNK) archive_entry_set_symlink(e, m.link.c_str());
        // In a tar archive a hard link is a regular entry that names another member, so the file
        // type alone does not tell the two apart.
        if (m.type == AE_IFREG && !m.link.empty()) archive_entry_set_hardlink(e, m.link.c_str());
        if (m.type == AE_IFCHR) archive_entry_set_rdev(e, makedev(1, 3));
        // The size goes into the header, ahead of the data, so it must match what is written
        // below. The body "png" gives 3; folders, links and devices give 0 and no data follows.
        archive_entry_set_size(e, m.type == AE_IFREG && m.link.empty() ? static_cast<la_int64_t>(m.body.size()) : 0);
        archive_write_header(a, e);
        if (m.type == AE_IFREG && m.link.empty()) archive_write_data(a, m.body.data(), m.body.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// The accepted layout that other cases build on: one top folder, an executable program inside it,
// and a symlink that stays inside. The link target is relative to the link's own folder, so it
// resolves to Folioquill/share/icon.png.
std::vector<Member> goodRelease(const std::string& program) {
    return {
        {"Folioquill/", AE_IFDIR},
        {"Folioquill/folioquill", AE_IFREG, program, 0755},
        {"Folioquill/folioquill.desktop", AE_IFREG, "[Desktop Entry]\n"},
        {"Folioquill/share/", AE_IFDIR},
        {"Folioquill/share/icon.png", AE_IFREG, "png"},
        {"Folioquill/icon.png", AE_IFLNK, "", 0777, "share/icon.png"},
    };
}

// Returns the bytes unchanged, whitespace included. A file that cannot be opened gives an empty
// string and no error, which the InstallSite destructor relies on for programs that never started.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each row becomes an archive of its own, which is only checked and not unpacked. The full error
// text is compared, so a refusal for the wrong reason, or one that names the wrong member, fails
// too.
TEST(ReleaseArchive, MembersThatAreRefused) {
    const std::string unsafe = "the release archive has an unsafe member: ";
    struct Case {
        const char* name;
        std::vector<Member> members;
        std::string error;  // "" accepted
    };
    // The extra member goes last, after a complete good release, so a check that stopped once it
    // had found the program would miss it.
    auto with = [](Member extra) {
        auto m = goodRelease("#!/bin/sh\n");
        m.push_back(std::move(extra));
        return m;
    };
    const Case cases[] = {
        {"good", goodRelease("#!/bin/sh\n"), ""},
        {"climbing member", with({"Folioquill/../evil", AE_IFREG, "x"}), unsafe + "Folioquill/../evil"},
        {"absolute member", with({"/tmp/evil", AE_IFREG, "x"}), unsafe + "/tmp/evil"},
        {"link out of the folder", with({"Folioquill/out", AE_IFLNK, "", 0777, "../../etc/passwd"}),
         unsafe + "Folioquill/out"},
        {"absolute link", with({"Folioquill/abs", AE_IFLNK, "", 0777, "/etc/passwd"}), unsafe + "Folioquill/abs"},
        {"link to the top's parent", with({"Folioquill/up", AE_IFLNK, "", 0777, ".."}), unsafe + "Folioquill/up"},
        {"device", with({"Folioquill/null", AE_IFCHR}), unsafe + "Folioquill/null"},
        {"fifo", with({"Folioquill/pipe", AE_IFIFO}), unsafe + "Folioquill/pipe"},
        {"hard link", with({"Folioquill/hard", AE_IFREG, "", 0644, "Folioquill/folioquill"}), unsafe + "Folioquill/hard"},
        {"second top folder", with({"Other/file", AE_IFREG, "x"}), unsafe + "Other/file"},
        {"file at the top", {{"folioquill", AE_IFREG, "x", 0755}}, unsafe + "folioquill"},
        {"empty", {}, "the release archive is not valid: it is empty"},
    };
    TempFolder t;
    for (const auto& c : cases) {
        const std::string path = t.path(std::string(c.name) + ".tar.gz");
        writeTarGz(path, c.members);
        const Status st = checkReleaseArchive(path);
        if (c.error.empty()) {
            EXPECT_TRUE(st) << c.name << ": " << st.error();
        } else {
            // This has to be an ASSERT: the next line reads error(), which only a failed status
            // has a reason to hold. A row wrongly accepted ends the test, and the rows after it
            // are not tried.
            ASSERT_FALSE(st) << c.name;
            EXPECT_EQ(st.error(), c.error) << c.name;
        }
    }
}

TEST(ReleaseArchive, TruncatedOrNotAnArchive) {
    TempFolder t;
    const std::string good = t.path("good.tar.gz");
    // A body of 200000 equal bytes gives the archive a member far larger than those of the other
    // tests, though it compresses to very little. The cut and the flip below are both placed by
    // the compressed size.
    std::vector<Member> members = goodRelease(std::string(200000, 'p'));
    writeTarGz(good, members);
    const std::string bytes = readAll(good);
    const std::string cut = t.write("cut.tar.gz", bytes.substr(0, bytes.size() / 2));
    const std::string junk = t.write("junk.tar.gz", "this is not an archive at all");
    std::string flipped = bytes;
    // XOR with a non-zero value changes the byte whatever it was, so the archive surely differs
    // from the good one while keeping its length. Damage of this kind has to be noticed from the
    // content, not from a missing end.
    flipped[flipped.size() / 2] ^= 0x55;
    const std::string tampered = t.write("tampered.tar.gz", flipped);
    for (const auto& p : {cut, junk, tampered}) {
        const Status st = checkReleaseArchive(p);
        ASSERT_FALSE(st) << p;
        EXPECT_TRUE(st.error().starts_with("the release archive is not valid: ")) << st.error();
    }
    // Unpacking a broken archive leaves no folder behind.
    EXPECT_FALSE(unpackRelease(cut, t.path("dest"), "folioquill"));
    // A half-unpacked folder left here could be taken for a complete release, and it would also
    // block the next try, since unpacking refuses a destination that exists.
    EXPECT_FALSE(fs::exists(t.path("dest")));
}

// The archive's top folder is replaced by the destination: Folioquill/folioquill ends up as
// dest/folioquill, not as dest/Folioquill/folioquill.
TEST(ReleaseArchive, UnpacksTheTopFoldersContent) {
    TempFolder t;
    const std::string archive = t.path("r.tar.gz");
    writeTarGz(archive, goodRelease("#!/bin/sh\necho new\n"));
    const std::string dest = t.path("dest");
    const Status st = unpackRelease(archive, dest, "folioquill");
    ASSERT_TRUE(st) << st.error();
    EXPECT_EQ(readAll(dest + "/folioquill"), "#!/bin/sh\necho new\n");
    // The whole mode is compared, not just the execute bit, so a mode narrowed or widened on the
    // way out fails as well.
    EXPECT_TRUE(fs::status(dest + "/folioquill").permissions() == fs::perms(0755));
    // Reading goes through the link, so this passes only if share/icon.png was unpacked too and
    // the relative target still resolves. The next line looks at the link itself, which a plain
    // copy of the picture would not satisfy.
    EXPECT_EQ(readAll(dest + "/icon.png"), "png");
    EXPECT_TRUE(fs::is_symlink(dest + "/icon.png"));
    // Without the program it is no release.
    const Status missing = unpackRelease(archive, t.path("dest2"), "other");
    // The same archive unpacked well above, so the program name asked for is the only cause of
    // this failure.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "the release archive holds no program named other");
    EXPECT_FALSE(fs::exists(t.path("dest2")));
    // A folder already there is never written into.
    EXPECT_FALSE(unpackRelease(archive, dest, "folioquill"));
}

TEST(ReleaseArchive, DiskFullWhileUnpackingLeavesNoFolder) {
    TempFolder t;
    const std::string archive = t.path("r.tar.gz");
    auto members = goodRelease("#!/bin/sh\n");
    // At 300000 bytes this one member is over the limit of 100000 set below, while the others stay
    // far under it. The limit applies to each file's size, not to their sum.
    members.push_back({"Folioquill/big.bin", AE_IFREG, std::string(300000, 'b')});
    writeTarGz(archive, members);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the unpacking can report. It must be ignored
    // before the limit drops, and the old handler may return only after the limit is back.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit now = old;
    now.rlim_cur = 100000;  // writes past it fail as on a full disk
    ::setrlimit(RLIMIT_FSIZE, &now);
    // The limit holds for the whole test process, so nothing but this call runs under it, and it
    // is lifted before the first ASSERT, which could otherwise leave the function with it still in
    // force.
    const Status st = unpackRelease(archive, t.path("dest"), "folioquill");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(st);
    EXPECT_TRUE(st.error().starts_with("the release archive could not be unpacked: ")) << st.error();
    EXPECT_FALSE(fs::exists(t.path("dest")));
}

// A copy counts as installed if it lies in Programs/Folioquill under the base folder or in the
// recorded folder. The paths in the first group need not exist, so the answer there comes from
// their spelling.
TEST(InstalledCopy, ProgramsFolderOrRecordedFolder) {
    TempFolder t;
    const std::string base = "/home/u/.local/share";
    EXPECT_TRUE(installedCopy(base + "/Programs/Folioquill/folioquill", std::nullopt, base));
    // Doubled slashes, a "." step and a trailing slash on the base do not change which folder is
    // meant, so they must not change the answer.
    EXPECT_TRUE(installedCopy(base + "/Programs//Folioquill/./folioquill", std::nullopt, base + "/"));
    EXPECT_FALSE(installedCopy("/home/u/Downloads/Folioquill/folioquill", std::nullopt, base));
    EXPECT_FALSE(installedCopy(base + "/programs/folioquill/folioquill", std::nullopt, base));  // case counts
    EXPECT_TRUE(installedCopy("/opt/fq/folioquill", "/opt/fq/", base));
    EXPECT_FALSE(installedCopy("", std::nullopt, base));
    // A relative record names no fixed folder, as its meaning would shift with the working
    // directory, so it counts as no match.
    EXPECT_FALSE(installedCopy("/opt/fq/folioquill", "relative/fq", base));
    // A base named through a link is the folder the link points at.
    fs::create_directories(t.path("real/Programs/Folioquill"));
    // The two spellings share no text after the temp folder, so only resolving the link can match
    // them. That needs the folders to exist on disk; the program file itself is not created.
    fs::create_directory_symlink(t.path("real"), t.path("linked"));
    EXPECT_TRUE(installedCopy(t.path("real/Programs/Folioquill/folioquill"), std::nullopt, t.path("linked")));
    // The key store, as the registration writes it.
    const std::string store = t.write("registry.json", R"({"Software\\Folioquill":{"InstallFolder":"/opt/fq"}})");
    // Inside the raw string the two backslashes are JSON's escape for one, so the key read is
    // Software\Folioquill.
    EXPECT_EQ(recordedInstallFolder(store), std::optional<std::string>("/opt/fq"));
    // The same record in another shape: names in lower case, wrapped in "keys" and "values". Both
    // shapes have to be found.
    const std::string nested =
        t.write("nested.json", R"({"keys":{"software\\folioquill":{"values":{"installfolder":"/x"}}}})");
    EXPECT_EQ(recordedInstallFolder(nested), std::optional<std::string>("/x"));
    // A store that is broken or absent reads as no record, not as an error, so the programs folder
    // is then the only thing left to decide by.
    EXPECT_EQ(recordedInstallFolder(t.write("bad.json", "{")), std::nullopt);
    EXPECT_EQ(recordedInstallFolder(t.path("none.json")), std::nullopt);
}

// An installed copy in a folder whose path has a space, a quote and a "$".
struct InstallSite {
    // Must stay the first member: the paths below are built from it in order of declaration. It is
    // also destroyed last, so the folder is still there while the destructor reads the pid files.
    TempFolder t;
    std::string installDir = t.path("Pro'gs $HOME x/Folioquill");
    std::string exe = installDir + "/folioquill";
    std::string updates = t.path("local/Folioquill/updates");
    std::string marks = t.path("marks");
    std::string archive = updates + "/Folioquill-1.6.0.tar.gz";

    // The program is written only after its folder exists. The variable is set in the test process
    // itself, because the scripts find the marks folder through the environment they inherit; each
    // new site overwrites it.
    InstallSite() {
        fs::create_directories(installDir);
        fs::create_directories(updates);
        fs::create_directories(marks);
        writeProgram(exe, "old", 0);
        ::setenv("FQ_TEST_MARKS", marks.c_str(), 1);
    }
    ~InstallSite() {
        // End whichever program apply.sh started.
        for (const char* who : {"old", "new"}) {
            // A program that never ran has no file here and reads as empty. The test for that
            // matters: atoi would turn it into 0, and kill with pid 0 signals the caller's whole
            // process group, the test included.
            const std::string pid = readAll(marks + "/" + who);
            if (!pid.empty()) ::kill(std::atoi(pid.c_str()), SIGTERM);
        }
    }
    // A program that notes its pid under marks/<name>, then runs or fails.
    static std::string programText(const std::string& name, int exitCode) {
        // With exec the sleep takes over the shell's pid, so the pid noted is the one to kill;
        // without it the signal would end the shell and leave the sleep running. Exit code 3 gives
        // a script that notes its pid and then ends with "exit 3"; 0 gives one that keeps running.
        return "#!/bin/sh\necho $$ > \"$FQ_TEST_MARKS/" + name + "\"\n" +
               (exitCode ? "exit " + std::to_string(exitCode) + "\n" : "exec sleep 30\n");
    }
    static void writeProgram(const std::string& path, const std::string& name, int exitCode) {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement. A file still open for writing cannot be executed on Linux.
        std::ofstream(path) << programText(name, exitCode);
        fs::permissions(path, fs::perms(0755));
    }
    // Builds a request that passes the state and digest checks; tests then spoil one thing. The
    // archive must be written before its digest is taken. Each call overwrites the same archive,
    // so an earlier request no longer matches once another has been made with different members.
    InstallRequest request(const std::vector<Member>& members, pid_t waitFor) {
        writeTarGz(archive, members);
        InstallRequest r;
        r.state.checked = r.state.available = r.state.ready = r.state.installed = true;
        r.state.version = "1.6.0";
        r.state.path = archive;
        r.state.digest = *fileSHA256(archive);
        r.exePath = exe;
        r.updatesDir = updates;
        r.updateHost = "updates.folioquill.example";
        r.pid = waitFor;
        return r;
    }
    // Polls every 50 ms, since the script works in processes of its own and gives the test no
    // signal when it is done. Returns false at the time limit, so callers must assert the result.
    // The steady clock keeps a change of system time from stretching or cutting the wait.
    bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// NEW-VERSION is absent from the installed copy, so its presence shows which of the two folders is
// at a given path.
std::vector<Member> releaseWith(const std::string& program) {
    return {{"Folioquill/", AE_IFDIR}, {"Folioquill/folioquill", AE_IFREG, program, 0755},
            {"Folioquill/NEW-VERSION", AE_IFREG, "1.6.0"}};
}

// A process that runs until killed, standing in for the running program.
pid_t startStandIn() {
    const pid_t pid = ::fork();
    // If exec fails, the child must leave through _exit: returning would run the rest of the tests
    // a second time in the copy of the process.
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "30", nullptr);
        ::_exit(127);
    }
    // The caller has to kill this child and then reap it with waitpid. A killed child that is not
    // reaped stays as a zombie, and its pid still counts as existing to anyone who probes it.
    return pid;
}

TEST(Install, RefusedRequestsChangeNothing) {
    InstallSite s;
    // Valid as it stands, so each refusal below comes from the one field its row changes.
    InstallRequest r = s.request(releaseWith(InstallSite::programText("new", 0)), ::getpid());
    struct Case {
        const char* name;
        std::function<void(InstallRequest&)> change;
        std::string error;
    };
    const Case cases[] = {
        {"not ready", [](InstallRequest& q) { q.state.ready = false; }, "no update is ready"},
        {"no path", [](InstallRequest& q) { q.state.path.clear(); }, "no update is ready"},
        {"not installed", [](InstallRequest& q) { q.state.installed = false; },
         "this copy of Folioquill was not installed by the installer; get the release archive from "
         "updates.folioquill.example yourself"},
        {"changed on disk", [](InstallRequest& q) { q.state.digest = std::string(64, '0'); },
         "the downloaded installer does not match the published SHA-256; not installed"},
    };
    for (const auto& c : cases) {
        // Changes are made to a copy; otherwise "not ready" would carry over and hide the reason
        // of every later row.
        InstallRequest q = r;
        c.change(q);
        const Status st = startInstall(q);
        ASSERT_FALSE(st) << c.name;
        EXPECT_EQ(st.error(), c.error) << c.name;
        EXPECT_EQ(readAll(s.exe), InstallSite::programText("old", 0)) << c.name;
        EXPECT_FALSE(fs::exists(newVersionFolder(s.installDir))) << c.name;
        EXPECT_FALSE(fs::exists(s.updates + "/apply.sh")) << c.name;
    }
}

TEST(Install, HostileOrBrokenArchiveIsRefusedAndLogged) {
    InstallSite s;
    // The first three try to leave the folder by a climbing name, an absolute name and a link. The
    // last is harmless in form but holds no program, which must stop the install just the same.
    const std::vector<Member> hostile[] = {
        {{"Folioquill/", AE_IFDIR}, {"Folioquill/folioquill", AE_IFREG, "x", 0755}, {"Folioquill/../../evil", AE_IFREG, "x"}},
        {{"Folioquill/", AE_IFDIR}, {"/tmp/fq-evil", AE_IFREG, "x"}},
        {{"Folioquill/", AE_IFDIR}, {"Folioquill/folioquill", AE_IFREG, "x", 0755},
         {"Folioquill/lib", AE_IFLNK, "", 0777, "../../../"}},
        {{"Folioquill/", AE_IFDIR}, {"Folioquill/README", AE_IFREG, "no program"}},
    };
    for (const auto& members : hostile) {
        // The digest is computed anew for each archive and therefore matches, so the refusal has
        // to come from the archive's content and not from the SHA-256 check.
        const Status st = startInstall(s.request(members, ::getpid()));
        ASSERT_FALSE(st);
        EXPECT_EQ(readAll(s.exe), InstallSite::programText("old", 0));
        EXPECT_FALSE(fs::exists(newVersionFolder(s.installDir)));
        // Two steps up from the install folder is the temp folder, so a climbing member followed
        // from there would show up here.
        EXPECT_FALSE(fs::exists(s.t.path("evil")));
        EXPECT_FALSE(fs::exists(s.updates + "/apply.sh"));
        // The log must hold the same reason the caller got. It is searched, not compared whole, so
        // other lines may stand around it.
        EXPECT_NE(readAll(s.updates + "/install.log").find(st.error() + "; nothing was replaced"), std::string::npos)
            << readAll(s.updates + "/install.log");
    }
}

TEST(Install, ApplyScriptSwapsFoldersAndStartsTheNewVersion) {
    InstallSite s;
    const pid_t standIn = startStandIn();
    const Status st = startInstall(s.request(releaseWith(InstallSite::programText("new", 0)), standIn));
    ASSERT_TRUE(st) << st.error();
    // The new version is already unpacked beside the old one when startInstall returns; only the
    // swap waits for the program to end.
    EXPECT_TRUE(fs::exists(newVersionFolder(s.installDir) + "/NEW-VERSION"));
    EXPECT_FALSE(fs::exists(s.installDir + "/NEW-VERSION"));  // nothing replaced while the program runs
    std::this_thread::sleep_for(2500ms);
    EXPECT_FALSE(fs::exists(s.marks + "/new"));
    // The program ends; the new version takes its place and starts.
    ::kill(standIn, SIGTERM);
    ::waitpid(standIn, nullptr, 0);
    // The mark is written by the new program itself, so seeing it means that the swap is over and
    // the installed files can be read without a further wait.
    ASSERT_TRUE(s.waitFor([&] { return fs::exists(s.marks + "/new"); })) << readAll(s.updates + "/install.log");
    EXPECT_EQ(readAll(s.installDir + "/NEW-VERSION"), "1.6.0");
    // The previous version goes once the new one has run for a while.
    ASSERT_TRUE(s.waitFor([&] { return !fs::exists(previousVersionFolder(s.installDir)); }));
    EXPECT_FALSE(fs::exists(newVersionFolder(s.installDir)));
    EXPECT_FALSE(fs::exists(s.marks + "/old"));
    // Waited for separately, as the script may write this line after it has removed the previous
    // folder.
    ASSERT_TRUE(s.waitFor([&] { return readAll(s.updates + "/install.log").find("update installed") != std::string::npos; }));
}

TEST(Install, NewVersionThatFailsToStartPutsTheOldOneBack) {
    InstallSite s;
    const pid_t standIn = startStandIn();
    // The new program leaves its mark and then exits with 3, so it does start but does not stay
    // up.
    ASSERT_TRUE(startInstall(s.request(releaseWith(InstallSite::programText("new", 3)), standIn)));
    ::kill(standIn, SIGTERM);
    ::waitpid(standIn, nullptr, 0);
    // The site only writes the old program and does not run it, so this mark can come only from
    // the script starting it again after the failure.
    ASSERT_TRUE(s.waitFor([&] { return fs::exists(s.marks + "/old"); })) << readAll(s.updates + "/install.log");
    EXPECT_TRUE(fs::exists(s.marks + "/new"));  // it was tried
    EXPECT_EQ(readAll(s.exe), InstallSite::programText("old", 0));
    EXPECT_FALSE(fs::exists(previousVersionFolder(s.installDir)));
    EXPECT_NE(readAll(s.updates + "/install.log").find("the previous version is back"), std::string::npos);
}

}  // namespace
}  // namespace fq
