// One folder's shown contents for the sidebar and the image view.
#include "documents/list.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "documents/file_info.hpp"
#include "documents/kinds.hpp"
#include "common/os_error.hpp"
#include "documents/paths.hpp"
#include "documents/text_case.hpp"

namespace fq {
namespace {

constexpr std::array<std::string_view, 9> kSkippedDirs{
    "node_modules", "build", "dist", "vendor", "obj", "__pycache__", "target", "out", ".git"};

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

struct Row {
    bool dir = false;
    std::string key;  // lower-cased name: the display order
    std::string name;
    std::string_view kind;
    int64_t size = 0;
    std::string mod;
};

nlohmann::ordered_json toJson(const Row& row, const std::string& folder) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    const std::string path = joinPath(folder, row.name);
    j["name"] = row.name;
    j["path"] = path;
    j["dir"] = row.dir;
    if (row.dir) return j;
    j["kind"] = row.kind;
    if (row.size != 0) j["size"] = row.size;
    if (!row.mod.empty()) j["mod"] = row.mod;
    j["url"] = fileURL(path);
    return j;
}

}  // namespace

bool isSkippedDir(std::string_view name) {
    return std::find(kSkippedDirs.begin(), kSkippedDirs.end(), name) != kSkippedDirs.end();
}

Expected<nlohmann::ordered_json> listDir(const std::string& folder, bool allFiles) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return fail(osError("open", folder, errno));
    const int dirFd = ::dirfd(dir.get());

    std::vector<Row> rows;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e) {
            if (errno != 0) return fail(osError("readdir", folder, errno));
            break;
        }
        const std::string_view name(e->d_name);
        if (name.front() == '.') continue;  // hidden, and "." and ".."

        unsigned char type = e->d_type;
        struct stat st {};
        bool haveStat = false;
        if (type == DT_UNKNOWN) {
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            haveStat = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_LNK) continue;

        Row row;
        row.name.assign(name);
        if (type == DT_DIR) {
            if (isSkippedDir(name)) continue;
            row.dir = true;
        } else {
            row.kind = kindOf(name);
            if (!allFiles && row.kind == "other") continue;
            if (!haveStat && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode)) continue;
            row.size = static_cast<int64_t>(st.st_size);
            row.mod = modString(st);
        }
        row.key = lowerText(row.name);
        rows.push_back(std::move(row));
    }

    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.dir != b.dir) return a.dir;
        if (a.key != b.key) return a.key < b.key;
        return a.name < b.name;
    });

    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Row& row : rows) entries.push_back(toJson(row, folder));
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["dir"] = folder;
    result["parent"] = dirName(folder);
    result["entries"] = std::move(entries);
    return result;
}

Expected<nlohmann::ordered_json> lkList(std::string_view path, bool allFiles) {
    auto clean = cleanAbs(path);
    if (!clean) return fail(clean.error());
    return listDir(*clean, allFiles);
}

}  // namespace fq
