// Copying the version on disk aside before a save overwrites it.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/scope_guard.hpp"
#include "common/sys.hpp"
#include "core/paths.hpp"
#include "documents/save.hpp"

namespace fq {
namespace {

constexpr size_t kBackupPathBytes = 150;

// copy_file_range keeps the bytes in the kernel (and shares extents where the
// file system can); a plain read/write loop covers file systems without it.
Status copyBytes(int in, int out, const std::string& source, const std::string& dest) {
    for (;;) {
        auto n = sys::copyFileRange(in, out, 1 << 30, source + " " + dest);
        if (n && *n > 0) continue;
        if (n) return {};
        const int code = n.cause().code();
        if (code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == EPERM) break;
        return fail(std::move(n).takeError());
    }
    static constexpr size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    for (;;) {
        const size_t got = TRY(sys::read(in, buffer.data(), kChunk, source));
        if (got == 0) return {};
        TRY(sys::writeAll(out, std::string_view(buffer.data(), got), dest));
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
    UniqueFd in = TRY(sys::open(source, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const struct stat st = TRY(sys::fstat(in.get(), source));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + source);

    const std::string dest = joinPath(folder, backupName(source, std::time(nullptr)));
    // A backup is no more readable than the document it keeps.
    UniqueFd out = TRY(sys::open(dest, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 0666));

    // A cut-off copy would pass for the old version later.
    ScopeGuard removePart([&dest] { (void)sys::unlink(dest); });
    TRY(copyBytes(in.get(), out.get(), source, dest));
    removePart.dismiss();
    return {};
}

}  // namespace fq
