/*
 * Checks how program arguments are split into switches and paths, and how the help text is laid
 * out. Each row of the first test goes through parseCommandLine, and every field of the result is
 * compared, so a switch that sets a flag too many also fails. The second test reads the help text
 * line by line and measures where the descriptions start.
 */
#include "shell/command_line.hpp"

#include <gtest/gtest.h>

using fq::parseCommandLine;

namespace {

// The rows fill these fields by position, so the order of the flags here must match the columns of
// the table.
struct Case {
    std::vector<std::string> args;
    std::vector<std::string> paths;
    bool help, quiet, quietBeforeHelp, newWindow, showTypes, reg, unreg;
};

}  // namespace

TEST(CommandLine, SwitchesAndPaths) {
    // Leading dashes and slashes are taken off in any mix and case is ignored, so "-/-NeW" means
    // new, and bare words work too. What then matches no switch stays a path exactly as typed:
    // "/home/u/help" is not help, and "---" has nothing left to match. Reading stops at help, so
    // the a.md after it is not kept as a path.
    const std::vector<Case> cases = {
        {{}, {}, false, false, false, false, false, false, false},
        {{"help"}, {}, true, false, false, false, false, false, false},
        {{"/?"}, {}, true, false, false, false, false, false, false},
        {{"--HELP"}, {}, true, false, false, false, false, false, false},
        {{"-h"}, {}, true, false, false, false, false, false, false},
        // quiet only silences help when it comes first; reading stops at help
        {{"-quiet", "-help", "a.md"}, {}, true, true, true, false, false, false, false},
        {{"-help", "-quiet"}, {}, true, false, false, false, false, false, false},
        {{"-quiet", "-register"}, {}, false, true, false, false, false, true, false},
        {{"-register", "-quiet"}, {}, false, true, false, false, false, true, false},
        {{"-register", "-unregister"}, {}, false, false, false, false, false, true, true},
        {{"-x", "notes.md"}, {"-x", "notes.md"}, false, false, false, false, false, false, false},
        {{"new"}, {}, false, false, false, true, false, false, false},
        {{"-/-NeW", "a"}, {"a"}, false, false, false, true, false, false, false},
        {{"/associate"}, {}, false, false, false, false, true, false, false},
        {{"types"}, {}, false, false, false, false, true, false, false},
        {{"--filetypes"}, {}, false, false, false, false, true, false, false},
        {{"-q"}, {}, false, true, false, false, false, false, false},
        {{"---"}, {"---"}, false, false, false, false, false, false, false},
        {{"//"}, {"//"}, false, false, false, false, false, false, false},
        {{"/home/u/help"}, {"/home/u/help"}, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& a : c.args) label += "[" + a + "]";
        // Adds the arguments to any failure message, since the comparisons below do not say which
        // row they belong to.
        SCOPED_TRACE(label);
        const auto cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.paths, c.paths);
        EXPECT_EQ(cl.help, c.help);
        EXPECT_EQ(cl.quiet, c.quiet);
        EXPECT_EQ(cl.quietBeforeHelp, c.quietBeforeHelp);
        EXPECT_EQ(cl.newWindow, c.newWindow);
        EXPECT_EQ(cl.showTypes, c.showTypes);
        EXPECT_EQ(cl.registerTypes, c.reg);
        EXPECT_EQ(cl.unregisterTypes, c.unreg);
    }
}

TEST(CommandLine, HelpTextKeepsItsColumnsAligned) {
    const std::string help = fq::helpText();
    // The version is part of the expected text, so this line has to change with it.
    EXPECT_EQ(help.rfind("Folioquill 1.5.0\n\n", 0), 0u);
    EXPECT_NE(help.back(), '\n');
    size_t column = std::string::npos;
    size_t start = 0;
    int usageLines = 0;
    while (start < help.size()) {
        size_t end = help.find('\n', start);
        // The text has no closing newline, so the last line ends at the end of the string; start
        // then passes the size and the loop stops.
        if (end == std::string::npos) end = help.size();
        const std::string line = help.substr(start, end - start);
        if (line.rfind("folioquill ", 0) == 0) {
            ++usageLines;
            // The first double space ends the usage part, so the usage itself must contain single
            // spaces only. The next non-space character is where the description begins.
            const size_t gap = line.find("  ");
            ASSERT_NE(gap, std::string::npos) << line;
            const size_t second = line.find_first_not_of(' ', gap);
            // The first usage line sets the column, and the later ones must match it.
            if (column == std::string::npos) column = second;
            EXPECT_EQ(second, column) << line;
        }
        start = end + 1;
    }
    // Without this count the test would pass even if no line matched the prefix.
    EXPECT_EQ(usageLines, 7);
}
