// Replacing a file so that a crash, a full disk or a failed rename leaves the
// old content or the new one, never a mix and never an empty file.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/scope_guard.hpp"
#include "common/sys.hpp"
#include "common/unique_fd.hpp"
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
        auto st = sys::lstat(current);
        if (!st) {
            if (st.cause().code() == ENOENT) return current;
            return fail(std::move(st).takeError());
        }
        if (!S_ISLNK(st->st_mode)) return current;
        const std::string to = TRY(sys::readlink(current));
        if (!to.empty() && to.front() == '/') {
            current.assign(to);
        } else {
            const size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + std::string(to);
        }
    }
    return failSystem("open", path, ELOOP);
}

// Exclusive creation after removing what a crashed save left: a link planted
// at the temporary name can never redirect the write into another file.
Expected<UniqueFd> createTemp(const std::string& temp) {
    if (auto st = sys::lstat(temp)) {
        if (S_ISREG(st->st_mode) || S_ISLNK(st->st_mode)) {
            Status removed = sys::unlink(temp);
            if (!removed && removed.cause().code() != ENOENT) return fail(std::move(removed).takeError());
        }
    } else if (st.cause().code() != ENOENT) {
        return fail(std::move(st).takeError());
    }
    return sys::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The rename is only durable once the folder's entry is on disk.
Status syncFolder(const std::string& folder) {
    UniqueFd dir = TRY(sys::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot flush a folder; the rename itself has happened.
    if (Status synced = sys::fsync(dir.get(), folder); !synced && synced.cause().code() != EINVAL) return synced;
    return {};
}

}  // namespace

Status atomicWrite(const std::string& path, std::string_view bytes) {
    const std::string target = TRY(followLinks(path));

    auto old = sys::stat(target);
    const bool replacing = old.has_value();
    if (!replacing && old.cause().code() != ENOENT) return fail(std::move(old).takeError());
    if (replacing && S_ISDIR(old->st_mode)) return failSystem("open", target, EISDIR);
    // A rename would replace a file the user made read-only; refuse as writing in place would.
    if (replacing) {
        if (Status may = sys::access(target, W_OK); !may && may.cause().code() == EACCES) {
            return failSystem("open", target, EACCES);
        }
    }

    const std::string temp = target + std::string(kTempSuffix);
    UniqueFd fd = TRY(createTemp(temp));
    // Removes the temporary file unless the rename consumed it.
    ScopeGuard removeTemp([&temp] { (void)sys::unlink(temp); });

    if (replacing) {
        // Keep what the user owns: owner where we may, then the permission bits.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) (void)::fchown(fd.get(), old->st_uid, old->st_gid);
        TRY(sys::fchmod(fd.get(), old->st_mode & 07777, temp));
    }
    TRY(sys::writeAll(fd.get(), bytes, temp));
    TRY(sys::fsync(fd.get(), temp));
    TRY(sys::close(std::move(fd), temp));

    Status renamed;
    for (int attempt = 1; attempt <= kRenameAttempts; ++attempt) {
        renamed = sys::rename(temp, target);
        if (renamed) {
            removeTemp.dismiss();
            return syncFolder(folderOf(target));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    }
    return renamed;
}

}  // namespace fq
