/*
 * Brings a release's archive into the updates folder so that its final name appears only once the
 * digest matches. The body is hashed and written piece by piece to a ".part" file, then checked
 * for status and digest, and only then renamed. A guard removes the partial file on each early
 * return until the rename succeeds.
 */
#include "update/download.hpp"

#include <fcntl.h>

#include "common/file_io.hpp"
#include "common/scope_guard.hpp"
#include "common/sys.hpp"
#include "update/http_get.hpp"
#include "update/sha256.hpp"

namespace fq {
namespace {

constexpr const char* kMismatch = "the downloaded installer does not match the published SHA-256; not installed";

// Older verified archives; failures are of no consequence.
void removeOthers(const std::string& dir, const std::string& keepName) {
    // Names are collected first and deleted afterwards, so the folder does not change while it is
    // being read.
    auto handle = sys::openDir(dir);
    if (!handle) return;
    std::vector<std::string> doomed;
    for (;;) {
        auto entry = sys::readDir(*handle, dir);
        if (!entry || !*entry) break;
        const std::string name = (*entry)->d_name;
        if (name != keepName && name.starts_with("Folioquill-") && name.ends_with(".tar.gz")) doomed.push_back(name);
    }
    for (const auto& name : doomed) (void)sys::unlink(dir + "/" + name);
}

}  // namespace

std::string archiveName(const std::string& version) { return "Folioquill-" + version + ".tar.gz"; }

Expected<std::string> downloadRelease(const Release& release, const std::string& updatesDir,
                                      const std::string& userAgent, const DownloadLimits& limits) {
    TRY(makeDirs(updatesDir));
    const std::string name = archiveName(release.version);
    const std::string target = updatesDir + "/" + name;
    if (auto have = fileSHA256(target); have && sameDigest(*have, release.sha256)) return target;

    const std::string part = target + ".part";
    // O_TRUNC discards what an earlier run left, and O_NOFOLLOW makes the open fail if the name is
    // a symbolic link.
    UniqueFd out = TRY(sys::open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    ScopeGuard dropPart([&part] { (void)sys::unlink(part); });

    Sha256 hash;
    HttpGet request;
    request.url = release.url;
    request.headers = {"User-Agent: " + userAgent};
    request.timeout = limits.timeout;
    request.maxBytes = limits.maxBytes;
    const HttpAnswer answer = TRY(httpGet(request, [&](std::string_view piece) -> Status {
        hash.update(piece);
        return sys::writeAll(out.get(), piece, part);
    }));
    // By now the body of an error answer is already in the partial file; returning here lets the
    // guard delete it.
    if (answer.code != 200) return fail("installer download answered " + answer.status);
    // Closed before the rename, so an error reported by close still stops the archive from being
    // kept.
    TRY(sys::close(std::move(out), part));
    if (!sameDigest(hash.hex(), release.sha256)) return fail(kMismatch);
    TRY(sys::rename(part, target));
    // The partial name no longer exists after the rename, so the guard has nothing left to remove.
    dropPart.dismiss();
    removeOthers(updatesDir, name);
    return target;
}

}  // namespace fq
