// The page's save: conflict test, backup of the version on disk, atomic replace.
#include "documents/save.hpp"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "documents/file_info.hpp"
#include "documents/kinds.hpp"
#include "documents/load.hpp"
#include "common/file_io.hpp"
#include "common/os_error.hpp"
#include "documents/paths.hpp"

namespace fq {
namespace {

nlohmann::ordered_json saveResult(bool conflict, const FileInfo& file) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["conflict"] = conflict;
    j["file"] = toJson(file);
    return j;
}


}  // namespace

Expected<nlohmann::ordered_json> lkSave(const std::string& backupsDir, std::string_view path,
                                        std::string_view content, std::string_view mod, bool force) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    const std::string& file = *clean;
    if (!isEditableKind(kindOf(file))) return fail("only Markdown, text and HTML files can be edited here");
    if (content.size() > static_cast<size_t>(kMaxTextBytes)) return fail("content is too large to save");

    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return fail(osError("stat", file, errno));
    if (exists) {
        if (!mod.empty() && !force && modString(st) != mod) return saveResult(true, FileInfo{});
        if (auto saved = backup(backupsDir, file); !saved) return fail("backup failed: " + saved.error());
    }

    if (auto made = makeDirs(dirName(file)); !made) return fail(made.error());
    if (auto written = atomicWrite(file, content); !written) return fail(written.error());

    auto info = loadFile(file);
    if (!info) return fail(info.error());
    info->content.clear();
    return saveResult(false, *info);
}

}  // namespace fq
