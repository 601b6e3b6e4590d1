// One folder's shown contents for the sidebar and the image view.
#include "documents/list.hpp"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "core/kinds.hpp"
#include "common/sys.hpp"
#include "core/paths.hpp"
#include "documents/text_case.hpp"

namespace fq {
namespace {

constexpr std::array<std::string_view, 9> kSkippedDirs{
    "node_modules", "build", "dist", "vendor", "obj", "__pycache__", "target", "out", ".git"};

struct Row {
    std::string key;  // lower-cased name: the display order
    ListEntry entry;
};

}  // namespace

bool isSkippedDir(std::string_view name) {
    return std::find(kSkippedDirs.begin(), kSkippedDirs.end(), name) != kSkippedDirs.end();
}

Expected<Listing> listDir(const std::string& folder, bool allFiles) {
    DirHandle dir = TRY(sys::openDir(folder));
    const int dirFd = dir.fd();

    std::vector<Row> rows;
    for (;;) {
        const dirent* e = TRY(sys::readDir(dir, folder));
        if (!e) break;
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
        ListEntry& entry = row.entry;
        entry.name.assign(name);
        if (type == DT_DIR) {
            if (isSkippedDir(name)) continue;
            entry.dir = true;
        } else {
            entry.kind = kindOf(name);
            if (!allFiles && entry.kind == "other") continue;
            if (!haveStat && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode)) continue;
            entry.size = static_cast<int64_t>(st.st_size);
        }
        row.key = lowerText(entry.name);
        rows.push_back(std::move(row));
    }

    // Sorting positions moves four bytes a step instead of the rows' strings.
    std::vector<uint32_t> order(rows.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&rows](uint32_t x, uint32_t y) {
        const Row& a = rows[x];
        const Row& b = rows[y];
        if (a.entry.dir != b.entry.dir) return a.entry.dir;
        if (a.key != b.key) return a.key < b.key;
        return a.entry.name < b.entry.name;
    });

    Listing listing{folder, dirName(folder), {}};
    listing.entries.reserve(rows.size());
    for (const uint32_t i : order) listing.entries.push_back(std::move(rows[i].entry));
    return listing;
}

}  // namespace fq
