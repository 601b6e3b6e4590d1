// The release feed: its address and one fetch of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/expected.hpp"
#include "update/release.hpp"

namespace fq {

struct FeedLimits {
    std::chrono::milliseconds timeout{std::chrono::seconds(20)};
    uint64_t maxBytes = 1024 * 1024;
};

// FOLIOQUILL_UPDATE_FEED trimmed when not empty, else builtIn.
std::string feedURL(const std::string& builtIn);

// "Folioquill/<version> (Linux)"
std::string userAgent(const std::string& version);

// GET url with the User-Agent and "Cache-Control: no-cache". A status other
// than 200 is "update feed answered " + its status text ("404 Not Found");
// at most maxBytes of the body are decoded (parseRelease). The https rule
// holds when url is exactly builtIn.
Expected<Release> fetchRelease(const std::string& url, const std::string& builtIn, const std::string& version,
                               const FeedLimits& limits);

}  // namespace fq
