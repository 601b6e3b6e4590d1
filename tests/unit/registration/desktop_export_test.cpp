// The export checked with the desktop's own tools, each test in folders of
// its own (XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME).
#include "registration/desktop_export.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "documents/fs_faults.hpp"
#include "registration/registration.hpp"
#include "registration/mime_types.hpp"
#include "registration/run_tool.hpp"
#include "registration/support.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using namespace fq;
using fq::testing::readFile;
using fq::testing::runShell;
using fq::testing::ScopedEnv;
using fq::testing::shellQuoted;
using fq::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

bool hasTool(const char* name) { return !findProgram(name).empty(); }

// A user of their own: another viewer installed for Markdown system-wide,
// and the user's choice of it as the default.
struct Desktop {
    // Declared first because the members below take their paths from it, in the order they are
    // declared. It is also destroyed last, after the ScopedEnv members.
    TempFolder t;
    ScopedEnv data{"XDG_DATA_HOME", t.path("data")};
    ScopedEnv dirs{"XDG_DATA_DIRS", t.path("sys")};
    ScopedEnv config{"XDG_CONFIG_HOME", t.path("config")};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", t.path("sysconfig")};
    ScopedEnv home{"HOME", t.path("home")};
    // The data folder is the one XDG_DATA_HOME names, so what the tests export here is what gio
    // reads back.
    RegistrationPlaces places{t.path("config/Folioquill"), t.path("data"), t.path("bin/folioquill")};

    // GLib skips an entry whose program does not exist.
    Desktop() {
        t.write("bin/folioquill", "#!/bin/sh\n");
        ::chmod(places.exe.c_str(), 0755);
        // This entry lies in the system folder, and its Exec names a common command, so GLib has a
        // program to find for it.
        t.write("sys/applications/other-viewer.desktop",
                "[Desktop Entry]\nType=Application\nName=Other viewer\nExec=true %F\n"
                "MimeType=text/markdown;text/plain;\n");
        t.write("config/mimeapps.list", "[Default Applications]\ntext/markdown=other-viewer.desktop\n");
        t.mkdir("home");
    }
    // The type goes into the shell command unquoted, so pass plain MIME names only.
    std::string gioMime(const std::string& type) const { return runShell("gio mime " + type).out; }
};

// The lines of gio mime's "Registered applications:" block.
std::vector<std::string> registeredApps(const std::string& out) {
    std::vector<std::string> apps;
    const size_t start = out.find("Registered applications:");
    // Without such a block there are no registered programs to read, so the list is empty.
    if (start == std::string::npos) return apps;
    size_t at = out.find('\n', start);
    // The lines of the block start with a tab. It ends at the first line that does not, or at the
    // end of the text.
    while (at != std::string::npos && at + 1 < out.size() && out[at + 1] == '\t') {
        const size_t end = out.find('\n', at + 1);
        // "at" is the newline before the line, so at + 2 skips it and the tab: with at = 10 and
        // end = 20 the name is the 8 characters from 12 to 19. On a last line without a newline,
        // end is npos; substr then stops at the end of the text and the loop ends.
        apps.push_back(out.substr(at + 2, end - at - 2));
        at = end;
    }
    return apps;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(DesktopExport, ExecArgumentFollowsTheDesktopEntryQuoting) {
    struct Case {
        std::string exe;
        std::string arg;
    };
    // The expected text carries two layers of escaping. Quoting puts a backslash before ", `, $
    // and \, and the string value of a desktop entry then doubles each backslash. So the quote in
    // /a"b becomes \" and then \\", and the single backslash of /a\b ends up as four. A % is
    // doubled because Exec reads it as the start of a field code, and ' needs nothing inside
    // double quotes.
    const std::vector<Case> cases = {
        {"/usr/bin/folioquill", "\"/usr/bin/folioquill\""},
        {"/opt/My Apps/fq", "\"/opt/My Apps/fq\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$HOME`x`", "\"/a\\\\$HOME\\\\`x\\\\`\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/fq", "\"/100%%/fq\""},
        {"/it's", "\"/it's\""},
    };
    for (const auto& c : cases) {
        const auto arg = execArgument(c.exe);
        ASSERT_TRUE(arg) << c.exe;
        EXPECT_EQ(*arg, c.arg) << c.exe;
    }
    // An empty path, a control character, DEL and a byte that is not UTF-8 give an error instead
    // of an argument.
    for (const std::string bad : {"", "/a\nb", "/a\tb", "/a\x7f", "/a\xff"}) {
        const auto arg = execArgument(bad);
        ASSERT_FALSE(arg) << bad;
        // rfind from position 0 can only match at the very start, so this tests the prefix and
        // leaves the reason after it open.
        EXPECT_EQ(arg.error().rfind("the program's path cannot be written into a desktop entry: ", 0), 0u);
    }
}

TEST(DesktopExport, EntryAndPackagePassTheDesktopsValidators) {
    if (!hasTool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-utils is not installed";
    Desktop d;
    // Quotes, $, % and spaces in the path make the validator judge the escaping too. No such
    // program exists, which does not matter here because gio is not asked.
    d.places.exe = d.t.path("odd \"dir\" $x 100%/folio quill");
    std::vector<std::string> all;
    // Taking each row of the table puts the longest possible list of types before the validator.
    for (const auto& row : extMimeTable()) all.emplace_back(row.ext);
    ASSERT_TRUE(exportDesktop(d.places.desktop(), all));
    const auto valid = runShell("desktop-file-validate " + shellQuoted(d.places.desktop().desktopFile()));
    EXPECT_EQ(valid.code, 0) << valid.out;
    // The validator can print warnings or hints and still return 0, so its output has to be empty
    // as well.
    EXPECT_EQ(valid.out, "") << valid.out;
    const std::string entry = readFile(d.places.desktop().desktopFile());
    // the icon is the installed theme's, by the package's id
    for (const char* line : {"\nName=Folioquill\n", "\nNoDisplay=false\n", "\nStartupWMClass=folioquill\n",
                             "\nIcon=org.example.Folioquill\n",
                             "\nComment=Opens Markdown, PDF, text, Word, images, fonts, audio and video in tabs; "
                             "edits Markdown and text.\n"}) {
        // The newlines at both ends make each text match a whole line, not a part of a longer one.
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    }
    if (hasTool("update-mime-database")) {
        // The package is read into the user's MIME database.
        EXPECT_TRUE(fs::exists(d.t.path("data/mime/mime.cache")));
        // Lines in globs2 read weight:type:glob, so the leading colon marks where the type begins,
        // whatever its weight.
        EXPECT_NE(readFile(d.t.path("data/mime/globs2")).find(":text/x-folioquill-mdown:*.mdown"), std::string::npos);
    }
    if (hasTool("update-desktop-database")) {
        EXPECT_NE(readFile(d.t.path("data/applications/mimeinfo.cache")).find("text/markdown=org.example.Folioquill.desktop;"),
                  std::string::npos);
    }
}

TEST(DesktopExport, GioListsUsForTheTickedTypesOnlyAndNeverAsDefault) {
    if (!hasTool("gio")) GTEST_SKIP() << "gio is not installed";
    Desktop d;
    const std::string defaults = readFile(d.t.path("config/mimeapps.list"));
    // .md and .png have types in the shared database, while .mdown gets one from the exported
    // package, so both sources of types are covered.
    ASSERT_TRUE(applyRegistration(d.places, {".md", ".mdown", ".png"}));

    const std::string md = d.gioMime("text/markdown");
    EXPECT_TRUE(contains(registeredApps(md), "org.example.Folioquill.desktop")) << md;
    EXPECT_NE(md.find("Default application for “text/markdown”: other-viewer.desktop"), std::string::npos) << md;
    EXPECT_TRUE(contains(registeredApps(d.gioMime("text/x-folioquill-mdown")), "org.example.Folioquill.desktop"));
    EXPECT_TRUE(contains(registeredApps(d.gioMime("image/png")), "org.example.Folioquill.desktop"));
    for (const char* type : {"application/pdf", "text/plain", "text/html"}) {
        EXPECT_FALSE(contains(registeredApps(d.gioMime(type)), "org.example.Folioquill.desktop")) << type;
    }
    // No default anywhere: the user's choice file is untouched and no other one appears.
    EXPECT_EQ(readFile(d.t.path("config/mimeapps.list")), defaults);
    // The whole folder is walked because GLib looks for mimeapps.list in several of the XDG
    // folders, and a new one in another place could also set a default.
    for (const auto& e : fs::recursive_directory_iterator(d.t.root())) {
        if (e.path().filename() == "mimeapps.list") {
            EXPECT_EQ(e.path(), d.t.path("config/mimeapps.list"));
        }
    }
    // Without a rebuilt database gio would not know the *.mdown glob, so the file's type is only
    // asked for when the tool is there.
    if (hasTool("update-mime-database")) {
        d.t.write("docs/notes.mdown", "# notes\n");
        const auto info = runShell("gio info -a standard::content-type " + shellQuoted(d.t.path("docs/notes.mdown")));
        EXPECT_NE(info.out.find("standard::content-type: text/x-folioquill-mdown"), std::string::npos) << info.out;
    }

    ASSERT_TRUE(removeRegistration(d.places));
    EXPECT_FALSE(contains(registeredApps(d.gioMime("text/markdown")), "org.example.Folioquill.desktop"));
    EXPECT_FALSE(contains(registeredApps(d.gioMime("image/png")), "org.example.Folioquill.desktop"));
    // No entry is installed system-wide here, so removal deletes the user's file outright. The
    // next test has the case where a file must stay.
    EXPECT_FALSE(fs::exists(d.places.desktop().desktopFile()));
    EXPECT_FALSE(fs::exists(d.places.desktop().mimePackage()));
}

TEST(DesktopExport, RemovalHidesTheTypesOfAnInstalledEntry) {
    if (!hasTool("gio")) GTEST_SKIP() << "gio is not installed";
    Desktop d;
    const std::string installed = "[Desktop Entry]\nType=Application\nName=Folioquill\nExec=" + d.places.exe +
                                  " %F\nMimeType=text/markdown;application/pdf;\nCategories=Office;\n";
    // This has the same file name as the user's entry but lies in the system folder. Entries are
    // looked up by that name with the user's data folder first, so the user's file hides this one.
    d.t.write("sys/applications/org.example.Folioquill.desktop", installed);
    if (!hasTool("update-desktop-database")) GTEST_SKIP() << "GLib reads a folder's types from its cache";
    ASSERT_EQ(runShell("update-desktop-database " + shellQuoted(d.t.path("sys/applications"))).code, 0);
    // The system entry has to be listed first, or its absence further down would prove nothing.
    EXPECT_TRUE(contains(registeredApps(d.gioMime("application/pdf")), "org.example.Folioquill.desktop"));
    ASSERT_TRUE(applyRegistration(d.places, {".md"}));
    // The user's entry names only the types of .md and hides the system entry as a whole, so
    // application/pdf goes although the installed file still lists it.
    EXPECT_FALSE(contains(registeredApps(d.gioMime("application/pdf")), "org.example.Folioquill.desktop"));
    ASSERT_TRUE(removeRegistration(d.places));
    for (const char* type : {"text/markdown", "application/pdf"}) {
        EXPECT_FALSE(contains(registeredApps(d.gioMime(type)), "org.example.Folioquill.desktop")) << type;
    }
    // Deleting the user's file would bring the types of the installed entry back. So a copy of
    // that entry without its MimeType line is left in the user's folder to hide it.
    EXPECT_EQ(readFile(d.places.desktop().desktopFile()),
              "[Desktop Entry]\nType=Application\nName=Folioquill\nExec=" + d.places.exe + " %F\nCategories=Office;\n");
    EXPECT_EQ(readFile(d.t.path("sys/applications/org.example.Folioquill.desktop")), installed);
}

TEST(DesktopExport, TheEntryOfTheOldNameGoesSoTheProgramIsListedOnce) {
    if (!hasTool("gio")) GTEST_SKIP() << "gio is not installed";
    if (!hasTool("update-desktop-database")) GTEST_SKIP() << "GLib reads a folder's types from its cache";
    // Applying and removing must each clear the old entry, so both are run, each in a fresh
    // Desktop.
    for (const bool registering : {true, false}) {
        Desktop d;
        // an earlier version's registration, under the name before the id
        ASSERT_TRUE(exportDesktop(d.places.desktop(), {".md"}));
        // Exporting and then renaming gives an entry with valid content that differs only in its
        // file name, which is what gio lists it by.
        fs::rename(d.places.desktop().desktopFile(), d.places.desktop().oldDesktopFile());
        // The cache from the export still names the new file, so it is rebuilt for gio to find the
        // old one.
        ASSERT_EQ(runShell("update-desktop-database " + shellQuoted(d.t.path("data/applications"))).code, 0);
        ASSERT_TRUE(contains(registeredApps(d.gioMime("text/markdown")), "folioquill.desktop"));
        ASSERT_TRUE(registering ? applyRegistration(d.places, {".md"}) : removeRegistration(d.places));
        EXPECT_FALSE(fs::exists(d.places.desktop().oldDesktopFile())) << registering;
        const auto apps = registeredApps(d.gioMime("text/markdown"));
        EXPECT_FALSE(contains(apps, "folioquill.desktop")) << registering;
        // The expected value is the flag itself: listed after applying, not listed after removing.
        EXPECT_EQ(contains(apps, "org.example.Folioquill.desktop"), registering);
    }
}

TEST(DesktopExport, OnlyUncoveredTypesGoIntoThePackage) {
    Desktop d;
    ASSERT_TRUE(exportDesktop(d.places.desktop(), {".md", ".mdown"}));
    EXPECT_TRUE(fs::exists(d.places.desktop().mimePackage()));
    // .md and .txt are both covered by shared types, so this export has no package to write and
    // must also delete the one that .mdown left behind.
    ASSERT_TRUE(exportDesktop(d.places.desktop(), {".md", ".txt"}));
    EXPECT_FALSE(fs::exists(d.places.desktop().mimePackage()));
    EXPECT_EQ(mimePackageText({".md", ".pdf"}), "");
    // The covered .md and .pdf drop out. Each of the other two gets a type in the family of its
    // parent, text/ for .cjs and image/ for .jfif, and sub-class-of lets programs that know only
    // the parent type open the file too.
    EXPECT_EQ(mimePackageText({".md", ".cjs", ".pdf", ".jfif"}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"text/x-folioquill-cjs\">\n"
              "    <comment>JavaScript module</comment>\n"
              "    <sub-class-of type=\"text/plain\"/>\n"
              "    <glob pattern=\"*.cjs\"/>\n"
              "  </mime-type>\n"
              "  <mime-type type=\"image/x-folioquill-jfif\">\n"
              "    <comment>JPEG image</comment>\n"
              "    <sub-class-of type=\"image/jpeg\"/>\n"
              "    <glob pattern=\"*.jfif\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
}

TEST(DesktopExport, AnOddExecutablePathStillLaunchesThroughTheEntry) {
    if (!hasTool("gio")) GTEST_SKIP() << "gio is not installed";
    Desktop d;
    const std::string record = d.t.path("record.txt");
    ScopedEnv recordEnv("FQ_TEST_RECORD", record);
    // A "%" is written "%%" as the rules ask, but GLib looks for the program
    // before it undoes that, so such a path is left out here.
    d.places.exe = d.t.path("my \"apps\" $HOME `x` it's\\here/folio quill");
    // write takes a path below the root, so the root and the slash after it are cut off: with a
    // root of 10 characters the rest starts at 11. The script records its own path and then its
    // arguments, one to a line.
    d.t.write(d.places.exe.substr(d.t.root().size() + 1),
              "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FQ_TEST_RECORD\"\n");
    ASSERT_EQ(::chmod(d.places.exe.c_str(), 0755), 0);
    // Spaces and both kinds of quotes in the name show whether the document arrives as one
    // argument.
    const std::string doc = d.t.write("docs/a b's \"notes\".md", "# a\n");
    ASSERT_TRUE(applyRegistration(d.places, {".md"}));

    const auto launched =
        runShell("gio launch " + shellQuoted(d.places.desktop().desktopFile()) + " " + shellQuoted(doc));
    ASSERT_EQ(launched.code, 0) << launched.out;
    // gio launch does not wait for the program to finish, so the record is polled for up to 10
    // seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string got;
    while (std::chrono::steady_clock::now() < end) {
        got = readFile(record);
        // The document is printed last, so once it is found the line with the program's path is
        // there too.
        if (got.find(doc) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Exactly two lines mean that nothing was split at a space, and that $HOME and the backquotes
    // in the path were not expanded.
    EXPECT_EQ(got, d.places.exe + "\n" + doc + "\n");
}

TEST(DesktopExport, UnwritableApplicationsFolderFailsAndChangesNothing) {
    Desktop d;
    ASSERT_TRUE(applyRegistration(d.places, {".md"}));
    const std::string entry = readFile(d.places.desktop().desktopFile());
    const std::string store = readFile(d.places.cfgDir + "/registry.json");
    {
        // It has a block of its own so that it ends before the files are compared and before d is
        // destroyed.
        fq::testing::Immutable frozen(d.t.path("data/applications"));
        ASSERT_TRUE(frozen.ok());
        const auto st = applyRegistration(d.places, {".md", ".txt"});
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().find(d.t.path("data/applications")), std::string::npos) << st.error();
        const auto removed = removeRegistration(d.places);
        ASSERT_FALSE(removed);
        EXPECT_NE(removed.error().find("org.example.Folioquill.desktop"), std::string::npos) << removed.error();
    }
    // The failed call had .txt to add and the failed removal had everything to take away, so
    // half-done work of either would show in the entry or the store.
    EXPECT_EQ(readFile(d.places.desktop().desktopFile()), entry);
    EXPECT_EQ(readFile(d.places.cfgDir + "/registry.json"), store);
    // A failed write must not leave its temporary file anywhere in the tree.
    for (const auto& e : fs::recursive_directory_iterator(d.t.root())) {
        EXPECT_EQ(e.path().string().find(".folioquill-tmp"), std::string::npos) << e.path();
    }
}

TEST(DesktopExport, FirstApplyThatCannotExportStoresNothing) {
    Desktop d;
    // The folder has to exist before it can be frozen, and nothing has been exported yet that
    // would have made it.
    d.t.mkdir("data/applications");
    fq::testing::Immutable frozen(d.t.path("data/applications"));
    ASSERT_TRUE(frozen.ok());
    ASSERT_FALSE(applyRegistration(d.places, {".md"}));
    EXPECT_FALSE(fs::exists(d.places.cfgDir + "/registry.json"));
    // An empty list also rules out a temporary file, which the check for registry.json alone would
    // miss.
    EXPECT_EQ(fq::testing::namesIn(d.places.cfgDir), std::vector<std::string>{});
}

TEST(DesktopExport, StoreThatCannotBeWrittenPutsTheDesktopBack) {
    Desktop d;
    ASSERT_TRUE(applyRegistration(d.places, {".md"}));
    const std::string entry = readFile(d.places.desktop().desktopFile());
    const std::string store = readFile(d.places.cfgDir + "/registry.json");
    {
        // Only the settings folder is frozen, so the desktop files can still be changed. When the
        // store then cannot be written, those changes must not remain.
        fq::testing::Immutable frozen(d.places.cfgDir);
        ASSERT_TRUE(frozen.ok());
        const auto st = applyRegistration(d.places, {".md", ".pdf", ".mdown"});
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().find("registry.json"), std::string::npos) << st.error();
        const auto removed = removeRegistration(d.places);
        ASSERT_FALSE(removed);
    }
    EXPECT_EQ(readFile(d.places.desktop().desktopFile()), entry);
    // .mdown in the failed call calls for a package file. There was none before, so there must be
    // none now.
    EXPECT_FALSE(fs::exists(d.places.desktop().mimePackage()));
    EXPECT_EQ(readFile(d.places.cfgDir + "/registry.json"), store);
}

TEST(DesktopExport, WorksWithoutTheCacheTools) {
    Desktop d;
    d.t.mkdir("emptybin");
    // An empty folder as PATH hides the cache tools even where they are installed. Registering
    // must still succeed, with the entry and the package written.
    ScopedEnv path("PATH", d.t.path("emptybin"));
    ASSERT_TRUE(applyRegistration(d.places, {".md", ".mdown"}));
    EXPECT_TRUE(fs::exists(d.places.desktop().desktopFile()));
    EXPECT_TRUE(fs::exists(d.places.desktop().mimePackage()));
    // The missing caches show that the tools really did not run, so the success above did not
    // depend on them.
    EXPECT_FALSE(fs::exists(d.t.path("data/applications/mimeinfo.cache")));
    EXPECT_FALSE(fs::exists(d.t.path("data/mime/mime.cache")));
    ASSERT_TRUE(removeRegistration(d.places));
    EXPECT_FALSE(fs::exists(d.places.desktop().desktopFile()));
}
