#include "common/file_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/sys.hpp"

namespace fq {

Status makeDirs(const std::string& path) {
    size_t pos = 0;
    while (pos != std::string::npos) {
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
    char buffer[65536];
    for (;;) {
        const size_t n = TRY(sys::read(fd.get(), buffer, sizeof buffer, path));
        if (n == 0) return out;
        if (out.size() + n > maxBytes) return failSystem("read", path, EFBIG);
        out.append(buffer, n);
    }
}

Status writeWholeFile(const std::string& path, std::string_view bytes) {
    UniqueFd fd = TRY(sys::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return sys::writeAll(fd.get(), bytes, path);
}

}  // namespace fq
