// Saving documents safely: conflict test, backup, atomic replace.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "convert/markdown_worker.hpp"
#include "core/file_info.hpp"

namespace fq {

// Writes bytes as the whole new content of path through a temporary file,
// flushed before the rename; the folder is flushed after it.
Status atomicWrite(const std::string& path, std::string_view bytes);

// "YYYYMMDD-HHMMSS__" (local time) + the path with "/" and "\\" as "__",
// ":" removed and " " as "_", cut to its last 150 bytes.
std::string backupName(std::string_view path, std::time_t when);

// Copies source into folder under its backup name.
Status backup(const std::string& folder, const std::string& source);

struct SaveOutcome {
    bool conflict = false;  // the file changed on disk since mod; nothing was written
    FileInfo file;          // the saved file's record, without its content
};

// The page's save of an editable document (file already cleaned): unless
// force, a file whose modification time is no longer mod is a conflict; the
// version on disk is backed up into backupsDir, then replaced atomically.
// The record's HTML comes from renderer.
Expected<SaveOutcome> saveDocument(const std::string& backupsDir, const std::string& file,
                                   std::string_view content, std::string_view mod, bool force,
                                   const MarkdownRenderer& renderer = MarkdownRenderer::inProcess());

}  // namespace fq
