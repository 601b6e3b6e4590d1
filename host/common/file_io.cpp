#include "common/file_io.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "common/os_error.hpp"

namespace fq {

Status makeDirs(const std::string& path) {
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        const std::string partial = path.substr(0, pos);
        if (partial.empty() || ::mkdir(partial.c_str(), 0755) == 0) continue;
        const int err = errno;
        struct stat st;
        if (err == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return fail(osError("mkdir", partial, err == EEXIST ? ENOTDIR : err));
    }
    return {};
}

Status writeAll(int fd, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(osError("write", name, errno));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

}  // namespace fq
