/*
 * Chooses the address of the update feed and fetches the release it describes. The body is
 * gathered in memory, up to the limit given to the request, and parsed only after a 200 answer.
 */
#include "update/feed.hpp"

#include <cstdlib>

#include "update/http_get.hpp"

namespace fq {

std::string feedURL(const std::string& builtIn) {
    const char* env = std::getenv("FOLIOQUILL_UPDATE_FEED");
    std::string_view v = env ? env : "";
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    // A variable that is unset, empty or only white space gives the built-in address; otherwise
    // the trimmed value replaces it.
    return v.empty() ? builtIn : std::string(v);
}

std::string userAgent(const std::string& version) { return "Folioquill/" + version + " (Linux)"; }

Expected<Release> fetchRelease(const std::string& url, const std::string& builtIn, const std::string& version,
                               const FeedLimits& limits) {
    HttpGet request;
    request.url = url;
    request.headers = {"User-Agent: " + userAgent(version), "Cache-Control: no-cache"};
    request.timeout = limits.timeout;
    request.maxBytes = limits.maxBytes;
    std::string body;
    const HttpAnswer answer = TRY(httpGet(request, [&body](std::string_view piece) -> Status {
        body.append(piece);
        return {};
    }));
    if (answer.code != 200) return fail("update feed answered " + answer.status);
    // The parser is told whether this is the built-in feed by comparing the exact text, so even a
    // differently written form of the same address counts as another feed.
    return parseRelease(body, url == builtIn);
}

}  // namespace fq
