// Where the program keeps its files, and settling them at start.
#pragma once

#include <string>
#include <vector>

#include "common/expected.hpp"

namespace fq {

struct AppFolders {
    std::string localDir;  // <data base>/Folioquill
    std::string uiDir;     // localDir/ui
    std::string dataDir;   // localDir/data: the web view's profile
    std::string cfgDir;    // <config base>/Folioquill
    std::string backupsDir() const { return cfgDir + "/backups"; }
    std::string recoveryDir() const { return cfgDir + "/recovery"; }
    std::string updatesDir() const { return localDir + "/updates"; }
};

// Bases from XDG_DATA_HOME / XDG_CONFIG_HOME, then HOME, then the temporary folder.
std::string localBase();
std::string configBase();
AppFolders appFolders();

// Renames old to new when new does not exist and old does; failures are ignored.
void migrateLegacy(const std::string& oldPath, const std::string& newPath);

// Moves legacy folders, then creates ui, data and backups (0755, with parents).
Status settleFolders(const AppFolders& folders);

// Each path made absolute against the current folder, kept when it exists.
std::vector<std::string> absExisting(const std::vector<std::string>& paths);

// Full path of the running program, "" when unknown.
std::string executablePath();

}  // namespace fq
