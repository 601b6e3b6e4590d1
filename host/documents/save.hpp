// Saving documents safely: conflict test, backup, atomic replace.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include <nlohmann/json.hpp>

namespace fq {

// Writes bytes as the whole new content of path through a temporary file,
// flushed before the rename; the folder is flushed after it.
Status atomicWrite(const std::string& path, std::string_view bytes);

// Copies source into folder under its backup name.
Status backup(const std::string& folder, const std::string& source);

// Host function; backupsDir is the application's backups folder.
Expected<nlohmann::ordered_json> lkSave(const std::string& backupsDir, std::string_view path,
                                        std::string_view content, std::string_view mod, bool force);

}  // namespace fq
