/*
 * Checks which settings programs are tried for a desktop and how an installed one is started. The
 * first test looks only at the command lists and their order. The other two call openDefaultApps
 * with PATH set to a temporary folder, so the settings of the machine running the tests are not
 * opened. The program started there is a shell script that reports back through a file, and the
 * test waits for that file.
 */
#include "registration/default_apps.hpp"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

using namespace fq;
using fq::testing::readFile;
using fq::testing::ScopedEnv;
using fq::testing::TempFolder;

namespace {
using Command = std::vector<std::string>;
}

TEST(DefaultApps, TheCurrentDesktopsSettingsComeFirst) {
    struct Case {
        std::string desktop;
        Command first;
    };
    const std::vector<Case> cases = {
        {"GNOME", {"gnome-control-center", "default-apps"}},
        {"ubuntu:GNOME", {"gnome-control-center", "default-apps"}},
        {"KDE", {"systemsettings", "kcm_filetypes"}},
        {"XFCE", {"xfce4-mime-settings"}},
        {"X-Cinnamon", {"cinnamon-settings", "default"}},
        {"", {"gnome-control-center", "default-apps"}},
        {"Unknown", {"gnome-control-center", "default-apps"}},
    };
    // The count for an unnamed desktop is the yardstick: naming a desktop may reorder the list but
    // not shorten it.
    const size_t all = defaultAppsCommands("").size();
    for (const auto& c : cases) {
        const auto commands = defaultAppsCommands(c.desktop);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), c.first) << c.desktop;
        EXPECT_EQ(commands.size(), all) << c.desktop;  // the others still follow
    }
    const auto kde = defaultAppsCommands("KDE");
    EXPECT_EQ(kde[1], (Command{"systemsettings5", "filetypes"}));
}

TEST(DefaultApps, StartsTheInstalledSettingsWithItsArguments) {
    TempFolder t;
    const std::string record = t.path("record.txt");
    ScopedEnv recordEnv("FQ_TEST_RECORD", record);
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
    // PATH holds this folder alone, which is why the script calls /bin/ls and /bin/mv by their
    // full paths.
    ScopedEnv path("PATH", t.path("bin"));
    // Only the KDE 5 settings are installed here. It records its arguments
    // and the descriptors it was given.
    const std::string tool = t.write("bin/systemsettings5",
                                     "#!/bin/sh\n{ echo \"$@\"; /bin/ls /proc/$$/fd; } > \"$FQ_TEST_RECORD.part\"\n"
                                     "/bin/mv \"$FQ_TEST_RECORD.part\" \"$FQ_TEST_RECORD\"\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    t.write("bin/gnome-control-center", "not executable");
    // A descriptor the program left inheritable must not reach the settings.
    const int leaked = ::open(tool.c_str(), O_RDONLY);
    // Above 2 means it is not one of the standard streams, which the started program may well have
    // open.
    ASSERT_GT(leaked, 2);
    const auto st = openDefaultApps();
    ::close(leaked);
    ASSERT_TRUE(st) << st.error();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The script writes a .part file and then renames it, so a record that is not empty is
    // complete and the loop cannot stop on half of it.
    while (readFile(record).empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string got = readFile(record);
    ASSERT_EQ(got.substr(0, got.find('\n') + 1), "filetypes\n");
    std::vector<std::string> fds;
    // After the line of arguments come the names in /proc/$$/fd, one descriptor number to a line.
    std::istringstream lines(got.substr(got.find('\n') + 1));
    for (std::string fd; std::getline(lines, fd);) fds.push_back(fd);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), std::to_string(leaked)), 0) << got;
    // Descriptor 0 must be there, which shows that the listing worked and the count of 0 above
    // does not come from an empty list.
    EXPECT_EQ(std::count(fds.begin(), fds.end(), "0"), 1) << got;
}

TEST(DefaultApps, NoSettingsProgramIsAClearError) {
    TempFolder t;
    ScopedEnv path("PATH", t.mkdir("bin"));
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    const auto st = openDefaultApps();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "no default-apps settings found on this desktop");
}
