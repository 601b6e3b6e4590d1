// Copying the version on disk aside before a save overwrites it.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/unique_fd.hpp"
#include "common/os_error.hpp"
#include "documents/paths.hpp"
#include "documents/save.hpp"

namespace fq {
namespace {

constexpr size_t kBackupPathBytes = 150;

// copy_file_range keeps the bytes in the kernel (and shares extents where the
// file system can); a plain read/write loop covers file systems without it.
Status copyBytes(int in, int out, const std::string& source, const std::string& dest) {
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) continue;
        if (n == 0) return {};
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM) break;
        return fail("copy " + source + " " + dest + ": " + std::system_category().message(errno));
    }
    static constexpr size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), kChunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(osError("read", source, errno));
        }
        if (got == 0) return {};
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return fail(osError("write", dest, errno));
            }
            done += put;
        }
    }
}

}  // namespace

std::string backupName(std::string_view path, std::time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    char stamp[32];
    const size_t stampLen = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S__", &local);

    std::string flat;
    flat.reserve(path.size() * 2);
    for (const char c : path) {
        switch (c) {
        case '/':
        case '\\': flat += "__"; break;
        case ':': break;
        case ' ': flat += '_'; break;
        default: flat += c;
        }
    }
    if (flat.size() > kBackupPathBytes) flat.erase(0, flat.size() - kBackupPathBytes);
    return std::string(stamp, stampLen) + flat;
}

Status backup(const std::string& folder, const std::string& source) {
    // Non-blocking so a pipe under a document's name cannot hang the window.
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in) return fail(osError("open", source, errno));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return fail(osError("stat", source, errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + source);

    const std::string dest = joinPath(folder, backupName(source, std::time(nullptr)));
    // A backup is no more readable than the document it keeps.
    UniqueFd out(::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 0666));
    if (!out) return fail(osError("open", dest, errno));

    auto copied = copyBytes(in.get(), out.get(), source, dest);
    if (!copied) {
        // A cut-off copy would pass for the old version later.
        ::unlink(dest.c_str());
        return copied;
    }
    return {};
}

}  // namespace fq
