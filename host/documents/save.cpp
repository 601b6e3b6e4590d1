// The page's save: conflict test, backup of the version on disk, atomic replace.
#include "documents/save.hpp"

#include <cerrno>
#include <sys/stat.h>

#include "core/file_info.hpp"
#include "core/kinds.hpp"
#include "documents/load.hpp"
#include "common/file_io.hpp"
#include "common/sys.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

}  // namespace

Expected<SaveOutcome> saveDocument(const std::string& backupsDir, const std::string& file,
                                   std::string_view content, std::string_view mod, bool force,
                                   const MarkdownRenderer& renderer) {
    if (!isEditableKind(kindOf(file))) return fail("only Markdown, text and HTML files can be edited here");
    if (content.size() > static_cast<size_t>(kMaxTextBytes)) return fail("content is too large to save");

    auto st = sys::stat(file);
    const bool exists = st.has_value();
    if (!exists && st.cause().code() != ENOENT) return fail(std::move(st).takeError());
    if (exists) {
        if (!mod.empty() && !force && modString(*st) != mod) return SaveOutcome{true, FileInfo{}};
        if (auto saved = backup(backupsDir, file); !saved) return fail("backup failed: " + saved.error());
    }

    if (auto made = makeDirs(dirName(file)); !made) return fail(made.error());
    if (auto written = atomicWrite(file, content); !written) return fail(written.error());

    // An edited file is never a Word document or a picture: no reader needed.
    auto info = loadFile(file, renderer, DocumentReader());
    if (!info) return fail(info.error());
    info->content.clear();
    return SaveOutcome{false, std::move(*info)};
}

}  // namespace fq
