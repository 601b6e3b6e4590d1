// Fetching a release's archive into the updates folder and verifying it
// against the feed's SHA-256 before it is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/expected.hpp"
#include "update/release.hpp"

namespace fq {

struct DownloadLimits {
    std::chrono::milliseconds timeout{std::chrono::minutes(15)};
    uint64_t maxBytes = 300ull * 1024 * 1024;  // a longer body is cut here; the digest then fails
};

// "Folioquill-" + version + ".tar.gz"
std::string archiveName(const std::string& version);

// The verified archive's path in updatesDir (created with its parents).
// An archive already there whose digest matches is answered at once.
// Otherwise the body streams into "<archive>.part" while it is hashed; on any
// failure the ".part" file is removed. Texts: "installer download answered "
// + the status text; "the downloaded installer does not match the published
// SHA-256; not installed"; the file system's and libcurl's own texts. Once
// verified and renamed into place, older "Folioquill-*.tar.gz" files go.
Expected<std::string> downloadRelease(const Release& release, const std::string& updatesDir,
                                      const std::string& userAgent, const DownloadLimits& limits);

}  // namespace fq
