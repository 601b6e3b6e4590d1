#include "core/doc_address.hpp"

#include <cstring>

#include "core/paths.hpp"

namespace fq {

namespace {
constexpr std::string_view kFilePrefix = "file://";
}  // namespace

std::string docBase(std::string_view key) { return std::string(kDocScheme) + "://" + std::string(key); }

std::string docAddress(std::string_view base, std::string_view path) {
    std::string url = fileURL(path);
    if (base.empty()) return url;
    return std::string(base) + url.substr(kFilePrefix.size());
}

Expected<std::string> parseDocAddress(std::string_view uri, std::string_view key) {
    const std::string scheme = std::string(kDocScheme) + "://";
    if (uri.substr(0, scheme.size()) != scheme) return fail(kDocBadAddress);
    const std::string base = docBase(key);
    // The slash check makes the key match whole: with key "ab", an address under "abc" is refused.
    if (key.empty() || uri.substr(0, base.size()) != base || uri.size() == base.size() || uri[base.size()] != '/') {
        return fail(kDocForbidden);
    }
    std::string_view rest = uri.substr(base.size());
    // Cut before decoding, so an escaped %3F or %23 stays part of the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto path = percentDecode(rest, EscapedNul::reject);
    if (!path) return fail(kDocBadAddress);
    return std::move(*path);
}

std::string withDocAddresses(std::string html, std::string_view base) {
    if (base.empty()) return html;
    static constexpr std::string_view from = "src=\"file://";
    const std::string to = "src=\"" + std::string(base);
    size_t at = 0;
    while ((at = html.find(from, at)) != std::string::npos) {
        html.replace(at, from.size(), to);
        // Continue after the inserted text so that it is not scanned again.
        at += to.size();
    }
    return html;
}

}  // namespace fq
