/*
 * Lower-cases UTF-8 text and trims white space by decoding one code point at a time. lowerInto and
 * lowerTextWithOrigin both rely on lowerOne, which decodes, maps through ICU and encodes again, so
 * an offset found in one result holds in the other. Output is written without bounds checks, into
 * buffers of three bytes per input byte. No state is kept between calls.
 */
#include "documents/text_case.hpp"

#include <cstring>
#include <unicode/uchar.h>

namespace fq {
namespace {

// Three bytes for one bad input byte is the largest growth possible, and it sets the 3 × n buffer
// size.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The unsigned cast folds both range checks into one: 'G' gives 6, which is under 26, so 32 is
// added; '@' wraps to 255 and stays as it is.
inline char asciiLower(char c) { return static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) << 5)); }

// Decodes the valid UTF-8 sequence at s[i] (i < n, s[i] >= 0x80); length 0
// when it is not one (overlongs, surrogates and values above U+10FFFF).
inline size_t decode(const unsigned char* s, size_t i, size_t n, uint32_t& cp) {
    const unsigned char c = s[i];
    const size_t left = n - i;
    const auto cont = [&](size_t k) { return (s[i + k] & 0xC0) == 0x80; };
    // C0 and C1 could only begin overlong forms, so leads start at C2. Example: C4 B0 gives (4 <<
    // 6) | 0x30 = U+0130.
    if (c >= 0xC2 && c <= 0xDF) {
        // The length test comes first, since cont reads past s[i] without a check of its own.
        if (left < 2 || !cont(1)) return 0;
        cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(1) || !cont(2)) return 0;
        const unsigned char c1 = s[i + 1];
        // E0 with a second byte under A0 is overlong; ED with one above 9F is a surrogate.
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;
        cp = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
        const unsigned char c1 = s[i + 1];
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
        cp = ((c & 0x07u) << 18) | ((c1 & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
        return 4;
    }
    return 0;
}

// Writes the shortest form, up to four bytes, and does not validate cp. Example: U+2C65 becomes E2
// B1 A5, while its capital U+023A takes only two bytes.
inline size_t encode(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Lower-cases the code point at src[i] into dst; returns the bytes consumed.
inline size_t lowerOne(const unsigned char* src, size_t i, size_t n, char* dst, size_t& written) {
    if (src[i] < 0x80) {
        dst[0] = asciiLower(static_cast<char>(src[i]));
        written = 1;
        return 1;
    }
    uint32_t cp = 0;
    const size_t len = decode(src, i, n, cp);
    // Only one byte is consumed, so decoding resumes at the very next one: E2 82 'A' gives two
    // replacement characters and then 'a'.
    if (len == 0) {
        std::memcpy(dst, kReplacement, 3);
        written = 3;
        return 1;
    }
    written = encode(static_cast<uint32_t>(u_tolower(static_cast<UChar32>(cp))), dst);
    return len;
}

}  // namespace

size_t lowerInto(const char* src, size_t n, char* dst) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    size_t i = 0;
    size_t o = 0;
    while (i < n) {
        // Plain ASCII runs need no decoding; the loop vectorises.
        size_t run = i;
        while (run < n && s[run] < 0x80) ++run;
        for (; i < run; ++i, ++o) dst[o] = asciiLower(src[i]);
        // Text that ends in ASCII stops here; lowerOne would otherwise read src[n].
        if (i == n) break;
        size_t written = 0;
        i += lowerOne(s, i, n, dst + o, written);
        o += written;
    }
    return o;
}

std::string lowerText(std::string_view s) {
    // Allocated for the worst case, then cut to the length lowerInto reports.
    std::string out(s.size() * 3, '\0');
    out.resize(lowerInto(s.data(), s.size(), out.data()));
    return out;
}

std::string lowerTextWithOrigin(std::string_view s, std::vector<uint32_t>& origin) {
    const auto* src = reinterpret_cast<const unsigned char*>(s.data());
    std::string out(s.size() * 3, '\0');
    origin.clear();
    origin.reserve(s.size());
    size_t o = 0;
    for (size_t i = 0; i < s.size();) {
        size_t written = 0;
        const size_t used = lowerOne(src, i, s.size(), out.data() + o, written);
        // One entry per written byte keeps origin as long as the result: "aȺb" gives 0, 1, 1, 1,
        // 3.
        origin.insert(origin.end(), written, static_cast<uint32_t>(i));
        o += written;
        i += used;
    }
    out.resize(o);
    return out;
}

bool isAscii(std::string_view s) {
    unsigned char any = 0;
    // The top bit survives the OR if one byte has it set; empty text counts as ASCII.
    for (const char c : s) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

namespace {

bool isSpace(uint32_t c) {
    if (c >= 0x09 && c <= 0x0D) return true;
    switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Length of the white-space code point starting at i, or 0.
size_t spaceAt(std::string_view s, size_t i) {
    // The caller must keep i below s.size(). Malformed bytes are not white space, so trimming
    // stops at them.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    if (p[i] < 0x80) return isSpace(p[i]) ? 1 : 0;
    uint32_t cp = 0;
    const size_t len = decode(p, i, s.size(), cp);
    return len != 0 && isSpace(cp) ? len : 0;
}

}  // namespace

// The result is a view into the caller's bytes and must not outlive them.
std::string_view trimSpace(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        const size_t n = spaceAt(s, begin);
        if (n == 0) break;
        begin += n;
    }
    size_t end = s.size();
    while (end > begin) {
        // White space is at most three bytes long; try each start.
        size_t n = 0;
        for (size_t len = 1; len <= 3 && len <= end - begin && n == 0; ++len) {
            // Cutting the view at end stops decode from reading trimmed bytes, and the code point
            // must reach exactly to end. For E3 80 80 the tries at one and two bytes fail on
            // continuation bytes; the third matches.
            if (spaceAt(s.substr(0, end), end - len) == len) n = len;
        }
        if (n == 0) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

}  // namespace fq
