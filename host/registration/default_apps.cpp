/*
 * Picks a command that opens the desktop's default-application settings and starts it. A fixed
 * table ties desktop names to command lines. The names in XDG_CURRENT_DESKTOP are split, lowered
 * and matched against it in their own order; matching rows come first and the remaining rows
 * follow, so an unknown or unset desktop still has the whole table to try. The first command whose
 * program is found is started, and the result of that start is returned.
 */
#include "registration/default_apps.hpp"

#include <algorithm>
#include <cstdlib>

#include "registration/run_tool.hpp"

namespace fq {
namespace {

struct Settings {
    std::vector<std::string_view> desktops;  // lower case
    std::vector<std::string> command;
};

// Row order is the preference within one desktop: the three kde rows all match the same name and
// are tried from top to bottom.
const std::vector<Settings>& known() {
    static const std::vector<Settings> table = {
        {{"gnome", "unity", "ubuntu", "budgie", "pop"}, {"gnome-control-center", "default-apps"}},
        {{"kde"}, {"systemsettings", "kcm_filetypes"}},
        {{"kde"}, {"systemsettings5", "filetypes"}},
        {{"kde"}, {"kcmshell5", "filetypes"}},
        {{"xfce"}, {"xfce4-mime-settings"}},
        {{"x-cinnamon", "cinnamon"}, {"cinnamon-settings", "default"}},
        {{"mate"}, {"mate-default-applications-properties"}},
        {{"lxqt"}, {"lxqt-config-file-associations"}},
    };
    return table;
}

std::vector<std::string> desktopNames(std::string_view value) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(':', start);
        if (end == std::string_view::npos) end = value.size();
        std::string name(value.substr(start, end - start));
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (!name.empty()) out.push_back(std::move(name));
        start = end + 1;
    }
    return out;
}

}  // namespace

std::vector<std::vector<std::string>> defaultAppsCommands(std::string_view currentDesktop) {
    std::vector<std::vector<std::string>> out;
    // Marks the rows already listed, so "ubuntu:GNOME", whose two names share the first row,
    // yields that command once.
    std::vector<bool> taken(known().size(), false);
    for (const auto& name : desktopNames(currentDesktop)) {
        for (size_t i = 0; i < known().size(); ++i) {
            const auto& d = known()[i].desktops;
            if (!taken[i] && std::find(d.begin(), d.end(), name) != d.end()) {
                taken[i] = true;
                out.push_back(known()[i].command);
            }
        }
    }
    for (size_t i = 0; i < known().size(); ++i) {
        if (!taken[i]) out.push_back(known()[i].command);
    }
    return out;
}

Status openDefaultApps() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    for (auto command : defaultAppsCommands(desktop ? desktop : "")) {
        const std::string path = findProgram(command[0]);
        if (path.empty()) continue;
        command[0] = path;
        return startDetached(command);
    }
    return fail(kNoDefaultAppsSettings);
}

}  // namespace fq
