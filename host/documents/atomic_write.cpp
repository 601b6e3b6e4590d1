// Replacing a file so that a crash, a full disk or a failed rename leaves the
// old content or the new one, never a mix and never an empty file.
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/file_io.hpp"
#include "common/unique_fd.hpp"
#include "common/os_error.hpp"
#include "documents/save.hpp"

namespace fq {
namespace {

constexpr std::string_view kTempSuffix = ".folioquill-tmp";
constexpr int kRenameAttempts = 5;
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A document that is a symbolic link is written through to the file it points
// at, so the link stays a link. Relative targets are joined without lexical
// cleaning: ".." must climb the real folder, which the kernel resolves.
Expected<std::string> followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return current;
            return fail(osError("lstat", current, errno));
        }
        if (!S_ISLNK(st.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
        if (n < 0) return fail(osError("readlink", current, errno));
        if (static_cast<size_t>(n) == sizeof target) return fail(osError("readlink", current, ENAMETOOLONG));
        const std::string_view to(target, static_cast<size_t>(n));
        if (!to.empty() && to.front() == '/') {
            current.assign(to);
        } else {
            const size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + std::string(to);
        }
    }
    return fail(osError("open", path, ELOOP));
}

// Removes the temporary file unless the rename consumed it.
class TempFileGuard {
public:
    explicit TempFileGuard(const std::string& path) : path_(path) {}
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    ~TempFileGuard() {
        if (armed_) ::unlink(path_.c_str());
    }
    void release() { armed_ = false; }

private:
    const std::string& path_;
    bool armed_ = true;
};

// Exclusive creation after removing what a crashed save left: a link planted
// at the temporary name can never redirect the write into another file.
Expected<UniqueFd> createTemp(const std::string& temp) {
    struct stat st {};
    if (::lstat(temp.c_str(), &st) == 0) {
        if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && ::unlink(temp.c_str()) != 0 && errno != ENOENT) {
            return fail(osError("remove", temp, errno));
        }
    } else if (errno != ENOENT) {
        return fail(osError("lstat", temp, errno));
    }
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) return fail(osError("open", temp, errno));
    return fd;
}

// The rename is only durable once the folder's entry is on disk.
Status syncFolder(const std::string& folder) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return fail(osError("open", folder, errno));
    if (::fsync(dir.get()) != 0 && errno != EINVAL) return fail(osError("fsync", folder, errno));
    return {};
}

}  // namespace

Status atomicWrite(const std::string& path, std::string_view bytes) {
    auto resolved = followLinks(path);
    if (!resolved) return fail(resolved.error());
    const std::string& target = *resolved;

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT) return fail(osError("stat", target, errno));
    if (replacing && S_ISDIR(old.st_mode)) return fail(osError("open", target, EISDIR));
    // A rename would replace a file the user made read-only; refuse as writing in place would.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return fail(osError("open", target, EACCES));
    }

    const std::string temp = target + std::string(kTempSuffix);
    auto fd = createTemp(temp);
    if (!fd) return fail(fd.error());
    TempFileGuard guard(temp);

    if (replacing) {
        // Keep what the user owns: owner where we may, then the permission bits.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd->get(), old.st_uid, old.st_gid);
        if (::fchmod(fd->get(), old.st_mode & 07777) != 0) return fail(osError("chmod", temp, errno));
    }
    if (auto written = writeAll(fd->get(), bytes, temp); !written) return written;
    if (::fsync(fd->get()) != 0) return fail(osError("fsync", temp, errno));
    if (::close(fd->release()) != 0) return fail(osError("close", temp, errno));

    int err = 0;
    for (int attempt = 1; attempt <= kRenameAttempts; ++attempt) {
        if (::rename(temp.c_str(), target.c_str()) == 0) {
            guard.release();
            return syncFolder(folderOf(target));
        }
        err = errno;
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    }
    return fail("rename " + temp + " " + target + ": " + std::system_category().message(err));
}

}  // namespace fq
