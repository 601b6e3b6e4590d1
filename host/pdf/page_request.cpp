/*
 * Builds, checks and parses the addresses under which page pictures are asked for, and makes the
 * key they carry. The parser first matches the scheme and key as a plain prefix, then walks the
 * query pair by pair, converting and range-checking each value it knows. A request comes back only
 * when page, width and path were all given and valid. The parser keeps no state and does not touch
 * the file named by the path.
 */
#include "pdf/page_request.hpp"

#include <charconv>
#include <fcntl.h>

#include "common/sys.hpp"
#include "pdf/pdf_types.hpp"

namespace fq {
namespace {

// The value 0..15 of a hex digit in either case, or -1, which decode takes as a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; a broken escape fails.
Expected<std::string> decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            // A plus sign stands for a space, so a real plus in a path has to arrive as %2B.
            out.push_back(s[i] == '+' ? ' ' : s[i]);
            continue;
        }
        // Both digits must lie inside s: "%4" fails here, while "%41" passes and gives 'A'.
        if (i + 2 >= s.size()) return fail(kPdfBadAddress);
        const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return fail(kPdfBadAddress);
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// The whole of s must be a number that fits an int: "12x", "+5" and "99999999999" fail, "-3"
// passes and is left to the caller's range check.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string pdfPageBase(const std::string& key) { return std::string(kPdfScheme) + "://" + key + "/"; }

Expected<PdfPageRequest> parsePdfPageRequest(std::string_view uri, const std::string& key) {
    const std::string base = pdfPageBase(key);
    const std::string scheme = std::string(kPdfScheme) + "://";
    if (uri.substr(0, scheme.size()) != scheme) return fail(kPdfBadAddress);
    if (key.empty() || uri.substr(0, base.size()) != base) return fail(kPdfForbidden);
    std::string_view rest = uri.substr(base.size());
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    if (rest.substr(0, 5) != "page?") return fail(kPdfBadAddress);
    rest.remove_prefix(5);
    PdfPageRequest req;
    bool haveN = false, haveW = false, havePath = false;
    while (!rest.empty()) {
        // The query is split before any decoding, so a %26 inside the path stays part of its
        // value.
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const auto eq = pair.find('=');
        // A piece without '=' is skipped, not refused. When a name is repeated, the last value
        // wins, but each one must be valid.
        if (eq == std::string_view::npos) continue;
        const std::string_view name = pair.substr(0, eq), value = pair.substr(eq + 1);
        int n = 0;
        if (name == "n") {
            if (!parseInt(value, n) || n < 1) return fail(kPdfBadAddress);
            req.index = n - 1;
            haveN = true;
        } else if (name == "w") {
            if (!parseInt(value, n) || n < 1 || n > kPdfMaxSide) return fail(kPdfBadAddress);
            req.width = n;
            haveW = true;
        } else if (name == "path") {
            auto path = decode(value);
            // A decoded NUL is refused because it would cut the path short once it is used as a C
            // string.
            if (!path || path->empty() || (*path)[0] != '/' || path->find('\0') != std::string::npos) {
                return fail(kPdfBadAddress);
            }
            req.path = std::move(*path);
            havePath = true;
        }
    }
    if (!haveN || !haveW || !havePath) return fail(kPdfBadAddress);
    return req;
}

Expected<std::string> newPdfKey() {
    auto fd = sys::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (!fd) return fail(fd.error());
    unsigned char bytes[16];
    size_t have = 0;
    // A read may give fewer bytes than asked for, so reading goes on until all 16 are there.
    while (have < sizeof bytes) {
        auto got = sys::read(fd->get(), bytes + have, sizeof bytes - have, "/dev/urandom");
        if (!got) return fail(got.error());
        if (*got == 0) return fail("/dev/urandom gave no bytes");
        have += *got;
    }
    static const char* digits = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f".
        key.push_back(digits[b >> 4]);
        key.push_back(digits[b & 15]);
    }
    return key;
}

}  // namespace fq
