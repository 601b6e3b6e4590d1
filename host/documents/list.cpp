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
            // Only a picture's size is used (for its stand-in); asking every
            // file's would double the time a large folder takes.
            if (entry.kind == "image") {
                if (!haveStat && ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                if (S_ISLNK(st.st_mode)) continue;
                entry.size = static_cast<int64_t>(st.st_size);
            }
        }
        row.key = lowerText(entry.name);
        rows.push_back(std::move(row));
    }

    // Sorting small keys (folders first, then the first eight bytes of the
    // lower-cased name as one number) keeps most comparisons off the rows'
    // strings, which a folder of 100,000 entries spreads over many megabytes.
    struct Key {
        uint64_t head;
        uint32_t row;
        bool dir;
    };
    std::vector<Key> order(rows.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        uint64_t head = 0;
        const std::string& key = rows[i].key;
        for (size_t k = 0; k < 8; ++k) head = (head << 8) | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0);
        order[i] = {head, i, rows[i].entry.dir};
    }
    std::sort(order.begin(), order.end(), [&rows](const Key& x, const Key& y) {
        if (x.dir != y.dir) return x.dir;
        if (x.head != y.head) return x.head < y.head;
        const Row& a = rows[x.row];
        const Row& b = rows[y.row];
        if (a.key != b.key) return a.key < b.key;
        return a.entry.name < b.entry.name;
    });

    Listing listing{folder, dirName(folder), {}};
    listing.entries.reserve(rows.size());
    for (const Key& k : order) listing.entries.push_back(std::move(rows[k.row].entry));
    return listing;
}

}  // namespace fq
