// Reading the command line: switches by key, everything else a path.
#pragma once

#include <string>
#include <vector>

namespace fq {

struct CommandLine {
    std::vector<std::string> paths;  // as written, unknown switches included
    bool help = false;               // reading stopped at the help switch
    bool quietBeforeHelp = false;    // the quiet switch came before help
    bool quiet = false;
    bool newWindow = false;
    bool showTypes = false;
    bool registerTypes = false;
    bool unregisterTypes = false;
};

// args: the arguments after the program's own name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// "Folioquill 1.5.0\n" followed by the usage lines.
std::string helpText();

}  // namespace fq
