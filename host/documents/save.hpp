// Saving documents safely: conflict test, backup, atomic replace.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include <nlohmann/json.hpp>

namespace fq {

// Writes bytes as the whole new content of path through a temporary file,
// flushed before the rename; the folder is flushed after it.
Status atomicWrite(const std::string& path, std::string_view bytes);

// "YYYYMMDD-HHMMSS__" (local time) + the path with "/" and "\\" as "__",
// ":" removed and " " as "_", cut to its last 150 bytes.
std::string backupName(std::string_view path, std::time_t when);

// Copies source into folder under its backup name.
Status backup(const std::string& folder, const std::string& source);

// Host function; backupsDir is the application's backups folder.
Expected<nlohmann::ordered_json> lkSave(const std::string& backupsDir, std::string_view path,
                                        std::string_view content, std::string_view mod, bool force);

}  // namespace fq
