/*
 * Turns the program's arguments into one CommandLine and holds the usage text. Each argument is
 * reduced to a key by switchKey and compared with the known switches; what matches none is kept as
 * a path. Arguments are read from left to right, and a help switch ends the reading.
 */
#include "shell/command_line.hpp"

#include <cctype>

#include "shell/version.hpp"

namespace fq {
namespace {

// Drops leading dashes and slashes and lowers the rest, so "-new", "--NEW" and "/new" all give
// "new".
std::string switchKey(const std::string& arg) {
    size_t i = 0;
    while (i < arg.size() && (arg[i] == '-' || arg[i] == '/')) ++i;
    std::string key = arg.substr(i);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const auto& arg : args) {
        const std::string key = switchKey(arg);
        if (key == "?" || key == "h" || key == "help") {
            cl.help = true;
            cl.quietBeforeHelp = cl.quiet;
            return cl;
        }
        if (key == "q" || key == "quiet") {
            cl.quiet = true;
        } else if (key == "new") {
            cl.newWindow = true;
        } else if (key == "types" || key == "associate" || key == "filetypes") {
            cl.showTypes = true;
        } else if (key == "register") {
            cl.registerTypes = true;
        } else if (key == "unregister") {
            cl.unregisterTypes = true;
        } else {
            // Stores arg and not key: "/tmp/A.md" has the key "tmp/a.md", which no longer names
            // the same file.
            cl.paths.push_back(arg);
        }
    }
    return cl;
}

// The switches are written out by hand here, so one added to parseCommandLine must be added to
// this text too.
std::string helpText() {
    return "Folioquill " + versionText() +
           "\n"
           "\n"
           "folioquill [file ...]      open files in tabs (or in the running window)\n"
           "folioquill [folder]        open a folder in the sidebar\n"
           "folioquill -new ...        force a new window\n"
           "folioquill -associate      choose which file types open with Folioquill\n"
           "folioquill -register       list Folioquill under \"Open with\" for every type it shows\n"
           "folioquill -unregister     remove it again\n"
           "folioquill -quiet          with -register or -unregister: no message box\n"
           "\n"
           "Keys: Ctrl+O open, Ctrl+N new Markdown, Ctrl+E edit, Ctrl+S save,\n"
           "Ctrl+Shift+S save as, Ctrl+F find, Ctrl+Shift+F search folder,\n"
           "Ctrl+W or Ctrl+F4 close tab, Ctrl+Tab next tab, Ctrl+P print, Ctrl+B sidebar, Esc done.";
}

}  // namespace fq
