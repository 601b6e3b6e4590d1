// Registering never changes which program opens a type: pins checked with a
// stand-in for the desktop's lookup, then end to end with GIO and gio mime.
#include "registration/pinned_defaults.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

#include "registration/gio_default_app.hpp"
#include "registration/registration.hpp"
#include "registration/run_tool.hpp"
#include "core/kinds.hpp"
#include "registration/support.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using namespace fq;
using fq::testing::readFile;
using fq::testing::runShell;
using fq::testing::ScopedEnv;
using fq::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// The desktop as a table; asked types are noted.
struct Lookup {
    std::map<std::string, std::string> defaults;
    // Lets a test prove that a type was not looked up at all, which the returned pins alone could
    // not show.
    std::vector<std::string> asked{};
    // The returned function holds a pointer to this Lookup, so the object must outlive it. Later
    // changes to defaults are seen by functions handed out before.
    DefaultAppLookup fn() {
        return [this](const std::string& type) {
            asked.push_back(type);
            const auto it = defaults.find(type);
            // An empty string means that no program opens the type.
            return it == defaults.end() ? std::string() : it->second;
        };
    }
};

// The group after the defaults matters: pins have to land at the end of the first group, before
// the blank line, and not at the end of the file.
const std::string kUserFile = "[Default Applications]\ntext/csv=calc.desktop\n\n[Added Associations]\nx/y=z.desktop\n";

}  // namespace

TEST(PinnedDefaults, NewlyListedTypesKeepTheirProgramAndLoseThePinWhenUnlisted) {
    TempFolder t;
    const std::string list = t.write("config/mimeapps.list", kUserFile);
    // Five of the six types below have a default, but two of those are Folioquill's own current
    // and former desktop files, and pinning them would keep nothing of the user's. image/x-none
    // has no entry, so there is no program to keep.
    Lookup desk{{{"text/plain", "vim.desktop"},
                 {"text/x-python", "vim.desktop"},
                 {"text/csv", "vim.desktop"},  // the user's own line already decides
                 {"text/markdown", kDesktopFileName},
                 {"text/x-c", kOldDesktopFileName}}};
    KeyStore store;
    const std::set<std::string> types = {"text/plain", "text/x-python", "text/csv", "text/markdown", "text/x-c", "image/x-none"};
    // The two sets are the types listed before and the types listed from now on. Starting from an
    // empty set makes all six new, of which only text/plain and text/x-python end up pinned.
    ASSERT_TRUE(updatePins(store, list, desk.fn(), {}, types));
    EXPECT_EQ(readFile(list),
              "[Default Applications]\ntext/csv=calc.desktop\ntext/plain=vim.desktop\ntext/x-python=vim.desktop\n\n"
              "[Added Associations]\nx/y=z.desktop\n");
    // The store records just the lines that were added. text/csv is absent because its line is the
    // user's, so a later removal cannot take that line.
    EXPECT_EQ(recordedPins(store),
              (std::vector<Pin>{{"text/plain", "vim.desktop"}, {"text/x-python", "vim.desktop"}}));

    // Types listed already are not asked again (their default is Folioquill's own by now).
    desk.asked.clear();
    // With equal sets nothing is new, so the lookup has no reason to run.
    ASSERT_TRUE(updatePins(store, list, desk.fn(), types, types));
    EXPECT_TRUE(desk.asked.empty());

    // The user moved Python to another program: that line is theirs now.
    const std::string edited = "[Default Applications]\ntext/csv=calc.desktop\ntext/plain=vim.desktop\n"
                               "text/x-python=emacs.desktop\n\n[Added Associations]\nx/y=z.desktop\n";
    t.write("config/mimeapps.list", edited);
    // Python leaves the list here, but its recorded pin says vim.desktop while the file says
    // emacs.desktop, so the line is not taken away.
    ASSERT_TRUE(updatePins(store, list, desk.fn(), types, {"text/plain"}));
    EXPECT_EQ(readFile(list), edited);  // text/plain is still listed
    // Now text/plain leaves too. Its line still reads as it was pinned and is removed, while the
    // edited Python line remains.
    ASSERT_TRUE(updatePins(store, list, desk.fn(), {"text/plain"}, {}));
    EXPECT_EQ(readFile(list), "[Default Applications]\ntext/csv=calc.desktop\ntext/x-python=emacs.desktop\n\n"
                              "[Added Associations]\nx/y=z.desktop\n");
    EXPECT_TRUE(recordedPins(store).empty());
    // With the last pin gone the key itself is dropped, not left behind empty.
    EXPECT_FALSE(store.exists(kPinnedDefaultsKey));
}

TEST(PinnedDefaults, UndoPutsTheFileBackUnlessChangedSince) {
    TempFolder t;
    Lookup desk{{{"text/plain", "vim.desktop"}}};
    const std::string missing = t.path("config/mimeapps.list");
    {
        KeyStore store;
        // The result carries an undo step, so a caller can take the file change back if something
        // after it fails.
        auto undo = updatePins(store, missing, desk.fn(), {}, {"text/plain"});
        ASSERT_TRUE(undo);
        EXPECT_EQ(readFile(missing), "[Default Applications]\ntext/plain=vim.desktop\n");
        ASSERT_TRUE(undo->undo());
        // There was no file before, so undoing deletes it instead of leaving an empty one or a
        // bare group header.
        EXPECT_FALSE(fs::exists(missing));
    }
    const std::string list = t.write("config/mimeapps.list", kUserFile);
    KeyStore store;
    auto undo = updatePins(store, list, desk.fn(), {}, {"text/plain"});
    ASSERT_TRUE(undo);
    // Stands for another program writing the file between the update and its undo.
    t.write("config/mimeapps.list", kUserFile + "[Later]\n");
    // Undo reports success although it leaves the file alone: keeping the newer content counts as
    // the right end, not as a failure.
    ASSERT_TRUE(undo->undo());
    EXPECT_EQ(readFile(list), kUserFile + "[Later]\n");
}

TEST(PinnedDefaults, ALinkedFileIsWrittenThroughItsLinkAndAnUnreadableOneFails) {
    TempFolder t;
    const std::string real = t.write("dotfiles/mimeapps.list", kUserFile);
    t.mkdir("config");
    const std::string link = t.path("config/mimeapps.list");
    // A common setup keeps settings in another folder and links to them. Renaming a new file over
    // the link would replace it with a plain file and leave the real one stale.
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    Lookup desk{{{"text/plain", "vim.desktop"}}};
    KeyStore store;
    ASSERT_TRUE(updatePins(store, link, desk.fn(), {}, {"text/plain"}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(readFile(real).find("text/plain=vim.desktop\n"), std::string::npos);

    const std::string folder = t.mkdir("config2/mimeapps.list");  // a folder where the file belongs
    KeyStore other;
    // The folder cannot be read as a file. The error has to name the path, and no pin may be
    // recorded for a line that was not written.
    const auto st = updatePins(other, folder, desk.fn(), {}, {"text/plain"});
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find(folder), std::string::npos) << st.error();
    EXPECT_TRUE(recordedPins(other).empty());
}

// Two programs installed for the system; the user chose one for CSV. GLib's
// own answer (gio mime) must be the same before, while and after Folioquill
// is registered. One test per process: GLib reads the XDG folders once.
TEST(PinnedDefaults, GioMimeShowsTheSameDefaultsWhileRegistered) {
    // Both tools are run for real below, so without them the test is skipped rather than failed.
    for (const char* tool : {"gio", "update-desktop-database"}) {
        if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    }
    TempFolder t;
    // These variables point every lookup into the temporary folder, so the machine's own programs
    // and defaults cannot sway the answers. They have to be set before GLib is first used in this
    // process.
    ScopedEnv data{"XDG_DATA_HOME", t.path("data")};
    ScopedEnv dirs{"XDG_DATA_DIRS", t.path("sys")};
    ScopedEnv config{"XDG_CONFIG_HOME", t.path("config")};
    ScopedEnv configDirs{"XDG_CONFIG_DIRS", t.path("sysconfig")};
    // An empty desktop name keeps desktop-specific mimeapps.list files out of the lookup.
    ScopedEnv desktop{"XDG_CURRENT_DESKTOP", ""};
    ScopedEnv home{"HOME", t.mkdir("home")};
    const std::string exe = t.write("bin/folioquill", "#!/bin/sh\n");
    ::chmod(exe.c_str(), 0755);
    t.write("sys/applications/alpha.desktop",
            "[Desktop Entry]\nType=Application\nName=Alpha\nExec=true %F\nMimeType=text/plain;text/csv;\n");
    // Beta claims text/csv as Alpha does, so the user's line in mimeapps.list is what settles it.
    t.write("sys/applications/beta.desktop",
            "[Desktop Entry]\nType=Application\nName=Beta\nExec=true %F\nMimeType=text/csv;image/png;\n");
    // GLib reads a folder's types from its cache; the shared MIME database
    // gives the parent types (Python, Markdown and CSV are text/plain).
    ASSERT_EQ(runShell("update-desktop-database " + fq::testing::shellQuoted(t.path("sys/applications"))).code, 0);
    // XDG_DATA_DIRS no longer reaches /usr/share, so the MIME database has to be linked in, or
    // Python and Markdown would not fall back to text/plain.
    ASSERT_EQ(::symlink("/usr/share/mime", t.path("sys/mime").c_str()), 0);
    const std::string user = "# the user's\n[Default Applications]\ntext/csv=beta.desktop\n\n[Added Associations]\n"
                             "application/x-notes=beta.desktop;\n";
    const std::string list = t.write("config/mimeapps.list", user);

    // Takes the text between the last ": " of the first line and its end, so a line ending in ":
    // alpha.desktop" yields "alpha.desktop". The fixed locale keeps the English wording the check
    // relies on; a type without a default gives an empty string.
    const auto gioDefault = [](const std::string& type) {
        const auto out = runShell("LC_ALL=C.UTF-8 gio mime " + type).out;
        const auto eol = out.find('\n');
        const auto colon = out.rfind(": ", eol);
        return out.starts_with("Default application") ? out.substr(colon + 2, eol - colon - 2) : std::string();
    };
    const std::map<std::string, std::string> expected = {{"text/plain", "alpha.desktop"},
                                                         {"text/x-python", "alpha.desktop"},
                                                         {"text/markdown", "alpha.desktop"},
                                                         {"text/csv", "beta.desktop"},
                                                         {"image/png", "beta.desktop"}};
    // Asserted first, so a mismatch further down can only come from registering.
    for (const auto& [type, app] : expected) ASSERT_EQ(gioDefault(type), app) << type << " before";

    RegistrationPlaces places{t.path("config/Folioquill"), t.path("data"), exe, t.path("config"), gioDefaultApp};
    // The switch returns an optional around a result: the arrow opens the optional, and has_value
    // asks whether the registration itself worked.
    ASSERT_TRUE(runRegistrationSwitch(true, false, places)->has_value());
    for (const auto& [type, app] : expected) EXPECT_EQ(gioDefault(type), app) << type << " registered";
    // Unchanged defaults would prove little if Folioquill had not been registered at all, so it
    // must show up among the listed programs.
    EXPECT_NE(runShell("gio mime text/plain").out.find(std::string("\t") + kDesktopFileName + "\n"), std::string::npos);
    // A type no program had opens with Folioquill: nothing to keep.
    EXPECT_EQ(gioDefault("application/pdf"), kDesktopFileName);
    const std::string pinned = readFile(list);
    // Pins go after the user's own line and before the blank line that closes the group, so the
    // text on both sides stays as it was.
    EXPECT_TRUE(pinned.starts_with("# the user's\n[Default Applications]\ntext/csv=beta.desktop\n")) << pinned;
    EXPECT_TRUE(pinned.ends_with("\n\n[Added Associations]\napplication/x-notes=beta.desktop;\n")) << pinned;
    EXPECT_NE(pinned.find("\ntext/plain=alpha.desktop\n"), std::string::npos) << pinned;
    EXPECT_EQ(pinned.find("text/csv=alpha"), std::string::npos) << pinned;

    // Unticking Markdown in the File types panel takes its pin away again.
    std::vector<std::string> most;
    // Leaves out each extension of kind "md", so that none of them keeps text/markdown listed.
    for (const auto& row : fileTypes()) {
        if (row.kind != "md") most.emplace_back(row.ext);
    }
    ASSERT_TRUE(applyRegistration(places, most));
    EXPECT_EQ(readFile(list).find("text/markdown="), std::string::npos);
    // Without the pin the answer is still Alpha, again through the parent type text/plain.
    EXPECT_EQ(gioDefault("text/markdown"), "alpha.desktop");

    ASSERT_TRUE(runRegistrationSwitch(false, true, places)->has_value());
    for (const auto& [type, app] : expected) EXPECT_EQ(gioDefault(type), app) << type << " unregistered";
    // Byte for byte the same, which is possible because the file had a defaults group already; a
    // header added for pins would have stayed.
    EXPECT_EQ(readFile(list), user);
}
