/*
 * Creates chains of folders, reads a file into memory under a size limit, and writes a file in one
 * go, through the sys wrappers. The first failure goes back to the caller with the path it
 * concerns. Folders already made stay in place when a later step fails.
 */
#include "common/file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/sys.hpp"

namespace fq {

Status makeDirs(const std::string& path) {
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash: "/a/b" gives "/a", then find returns
        // npos and substr yields the whole "/a/b", which ends the loop.
        pos = path.find('/', pos + 1);
        const std::string partial = path.substr(0, pos);
        if (partial.empty()) continue;
        Status made = sys::mkdir(partial, 0755);
        if (made || made.cause().code() != EEXIST) {
            if (!made) return made;
            continue;
        }
        auto st = sys::stat(partial);
        if (st && S_ISDIR(st->st_mode)) continue;
        return failSystem("mkdir", partial, ENOTDIR);
    }
    return {};
}

Expected<std::string> readSmallFile(const std::string& path, size_t maxBytes) {
    UniqueFd fd = TRY(sys::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    std::string out;
    // Read straight into place when the size is known (pictures of megabytes
    // pass through here); the limit still counts what is actually read.
    if (auto st = sys::fstat(fd.get(), path); st && S_ISREG(st->st_mode) && st->st_size > 0) {
        if (static_cast<uint64_t>(st->st_size) > maxBytes) return failSystem("read", path, EFBIG);
        out.reserve(static_cast<size_t>(st->st_size) + 1);
    }
    size_t used = 0;
    for (;;) {
        // With a known size the capacity has a byte to spare, so the read that returns 0 at the
        // end needs no growth; otherwise the buffer grows by at least 64 KiB.
        if (out.size() == used) out.resize(std::max(out.capacity(), used + 65536));
        const size_t n = TRY(sys::read(fd.get(), out.data() + used, out.size() - used, path));
        if (n == 0) break;
        used += n;
        if (used > maxBytes) return failSystem("read", path, EFBIG);
    }
    out.resize(used);
    return out;
}

Status writeWholeFile(const std::string& path, std::string_view bytes) {
    UniqueFd fd = TRY(sys::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return sys::writeAll(fd.get(), bytes, path);
}

}  // namespace fq
