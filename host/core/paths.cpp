/*
 * Works on POSIX paths and file URLs as text, without touching the file system. cleanAbs trims and
 * cleans a path; fileURL escapes a path into a URL, and fileURLToPath parses one, decodes it with
 * percentDecode and ends in cleanPath. Failures travel back as text in Expected. Since links are
 * not consulted, ".." removes the name before it even where that name is a link.
 */
#include "core/paths.hpp"

#include <cstdint>
#include <vector>

namespace fq {
namespace {

// Code points with the Unicode White_Space property.
bool isUnicodeSpace(uint32_t c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// White space at the ends is at most three bytes per code point, and every
// such code point is ASCII or begins with C2, E1, E2 or E3; decoding just
// those forms is enough to trim.
size_t leadingSpaceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    if (i >= s.size()) return 0;
    const unsigned char c = b(i);
    if (c < 0x80) return isUnicodeSpace(c) ? 1 : 0;
    // In well-formed UTF-8 a C2 sequence encodes the value of its second byte, so C2 A0 is U+00A0
    // and needs no bit work.
    if (c == 0xC2 && i + 1 < s.size()) return isUnicodeSpace(b(i + 1)) ? 2 : 0;
    if ((c & 0xF0) == 0xE0 && i + 2 < s.size() && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80) {
        // E2 80 83 gives 0x2000 | 0 | 3 = 0x2003, a space of three bytes.
        const uint32_t cp = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        return isUnicodeSpace(cp) ? 3 : 0;
    }
    return 0;
}

// s must not reach past end, as trimUnicodeSpace ensures with substr. The two and three byte forms
// are tried by starting that far back and accepting a length that reaches exactly to end.
size_t trailingSpaceLength(std::string_view s, size_t end) {
    if (end == 0) return 0;
    if (static_cast<unsigned char>(s[end - 1]) < 0x80) return leadingSpaceLength(s, end - 1);
    if (end >= 2 && leadingSpaceLength(s, end - 2) == 2) return 2;
    if (end >= 3 && leadingSpaceLength(s, end - 3) == 3) return 3;
    return 0;
}

std::string_view trimUnicodeSpace(std::string_view s) {
    // Text that is all white space moves begin to the end, the second loop does not run, and the
    // result is empty.
    size_t begin = 0;
    while (size_t n = leadingSpaceLength(s, begin)) begin += n;
    size_t end = s.size();
    while (end > begin) {
        const size_t n = trailingSpaceLength(s.substr(0, end), end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

// Characters missing here get escaped by fileURL. "?", "#" and "%" must stay out of the list, or
// fileURLToPath would cut the path or decode it wrongly.
bool isUnescapedInURL(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '$': case '&': case '+': case ',':
    case '/': case ':': case ';': case '=': case '@':
        return true;
    default:
        return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// RFC 3986 host and userinfo characters: unreserved, sub-delims, ":", "@",
// brackets of an IP literal, and percent escapes (checked separately).
bool isAuthorityChar(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case ':':
    case '@': case '[': case ']': case '%':
        return true;
    default:
        return false;
    }
}

std::string parseError(std::string_view url, const std::string& why) {
    return "parse \"" + std::string(url) + "\": " + why;
}

}  // namespace

// Decodes each %XX to one byte and copies the rest as it is, so "+" stays a plus sign. The result
// may hold bytes that are not valid UTF-8.
Expected<std::string> percentDecode(std::string_view s, EscapedNul nul) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Both digits must exist: "%4" has size 2, and 0 + 2 >= 2 fails.
        if (i + 2 >= s.size()) return fail("invalid URL escape \"" + std::string(s.substr(i)) + "\"");
        const int hi = hexValue(s[i + 1]);
        const int lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return fail("invalid URL escape \"" + std::string(s.substr(i, 3)) + "\"");
        // "%41" gives 4 * 16 + 1 = 65, "A".
        const char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0' && nul == EscapedNul::reject) return fail("escaped NUL byte in path");
        out.push_back(c);
        i += 2;
    }
    return out;
}

// Empty input gives an empty result, while a relative path that cancels out, such as "a/..", gives
// ".".
std::string cleanPath(std::string_view path) {
    if (path.empty()) return {};
    const bool rooted = path.front() == '/';
    std::vector<std::string_view> parts;
    size_t dotdots = 0;  // leading ".." kept on a relative path
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        const std::string_view elem = path.substr(i, j - i);
        i = j + 1;
        if (elem.empty() || elem == ".") continue;
        if (elem == "..") {
            // Only a real name after the kept ".." entries may be removed. "a/../../b" drops "a",
            // keeps the second ".." and gives "../b"; at the root a surplus ".." is dropped, so
            // "/../a" gives "/a".
            if (parts.size() > dotdots) {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(elem);
                ++dotdots;
            }
            continue;
        }
        parts.push_back(elem);
    }
    std::string out;
    out.reserve(path.size());
    if (rooted) out.push_back('/');
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out.push_back('/');
        out.append(parts[k]);
    }
    if (out.empty()) out.push_back('.');
    return out;
}

Expected<std::string> cleanAbs(std::string_view path) {
    const std::string_view trimmed = trimUnicodeSpace(path);
    if (trimmed.empty()) return fail("empty path");
    std::string cleaned = cleanPath(trimmed);
    if (cleaned.front() != '/') return fail("not an absolute path: " + cleaned);
    return cleaned;
}

// Trailing slashes are ignored, so "/a/b/" gives "b"; the root has no name and gives "".
std::string baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return {};
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Unlike in baseName, a trailing slash counts: "/a/b/" gives "/a/b", while "/a/b" gives "/a".
std::string dirName(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // The slash is kept in the cut so that "/a" leaves "/" rather than an empty path.
    return cleanPath(path.substr(0, slash + 1));
}


// Avoids a doubled or missing slash at the seam; the result is not cleaned, so ".." in name
// remains.
std::string joinPath(std::string_view dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    if (name.empty()) return std::string(dir);
    std::string out(dir);
    const bool dirSlash = out.back() == '/';
    const bool nameSlash = name.front() == '/';
    if (dirSlash && nameSlash) {
        name.remove_prefix(1);
    } else if (!dirSlash && !nameSlash) {
        out.push_back('/');
    }
    out.append(name);
    return out;
}

namespace {

template <typename Keep>
void appendEncoded(std::string& out, std::string_view s, Keep keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : s) {
        // Unsigned, because a byte such as 0xC3 may be negative as char and would then index kHex
        // out of range; it is written as "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
}

}  // namespace

std::string fileURL(std::string_view path) {
    std::string out = "file://";
    out.reserve(out.size() + path.size() + 8);
    if (path.empty() || path.front() != '/') out.push_back('/');
    appendEncoded(out, path, isUnescapedInURL);
    return out;
}

// Keeps the same characters as JavaScript's encodeURIComponent, so a "/" is escaped too: "a/b"
// gives "a%2Fb".
std::string percentEncodeComponent(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    appendEncoded(out, s, [](unsigned char c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
        return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    });
    return out;
}

Expected<std::string> fileURLToPath(std::string_view url) {
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return fail(parseError(url, "invalid control character in URL"));
    }
    std::string_view rest = url;
    // The fragment goes first, so that a colon, slash or "?" inside it has no say in the parsing
    // below.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);

    // A scheme is only present when a colon comes before any "/", "?" or "#".
    const size_t colon = rest.find(':');
    const size_t delim = rest.find_first_of("/?");
    if (colon == std::string_view::npos || (delim != std::string_view::npos && delim < colon)) {
        return fail("not a file URL");
    }
    const std::string_view scheme = rest.substr(0, colon);
    if (scheme.empty()) return fail(parseError(url, "missing protocol scheme"));
    if (!isAlpha(scheme.front())) return fail(parseError(url, "first path segment in URL cannot contain colon"));
    for (const char c : scheme) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return fail(parseError(url, "invalid character in scheme"));
        }
    }
    rest = rest.substr(colon + 1);
    if (const size_t q = rest.find('?'); q != std::string_view::npos) rest = rest.substr(0, q);

    std::string_view authority;
    bool hasAuthority = false;
    if (rest.substr(0, 2) == "//") {
        hasAuthority = true;
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        authority = rest.substr(0, slash == std::string_view::npos ? rest.size() : slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        for (const char c : authority) {
            if (!isAuthorityChar(c)) {
                return fail(parseError(url, "invalid character \"" + std::string(1, c) + "\" in host name"));
            }
        }
        // Decoded just to check its escapes; the result is thrown away, and the host test below
        // uses the raw form.
        if (auto decoded = percentDecode(authority, EscapedNul::reject); !decoded) {
            return fail(parseError(url, decoded.error()));
        }
    }

    // Checked after the whole text has parsed, so a malformed URL reports its fault.
    auto path = percentDecode(rest, EscapedNul::reject);
    if (!path) return fail(parseError(url, path.error()));

    std::string lowerScheme(scheme);
    for (char& c : lowerScheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lowerScheme != "file") return fail("not a file URL");
    if (hasAuthority && !authority.empty() && authority != "localhost") {
        return fail("not a local file URL: " + std::string(url));
    }
    // Cleaning comes after decoding, so escaped dots are resolved too: "/a/%2E%2E/b" gives "/b".
    return cleanPath(*path);
}

}  // namespace fq
