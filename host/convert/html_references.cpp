/*
 * Replaces character references in a text with the UTF-8 they stand for, in a single pass from one
 * '&' to the next. Each '&' is handed to the numeric or the named decoder, which appends the
 * result and returns how many bytes it consumed. A return of 0 means nothing was appended, and the
 * '&' is then copied as plain text. Decoded output is not read again, so "&amp;lt;" gives "&lt;"
 * and not "<".
 */
#include "convert/html_references.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/html_reference_table.hpp"

namespace fq {
namespace {

using html_refs::kLongestName;
using html_refs::kNamedReferences;

// Expects a valid code point; decodeNumeric replaces surrogates and too large values beforehand.
// For example, 0xE9 becomes the bytes C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Browsers read &#128; to &#159; as the Windows-1252 characters of those bytes.
uint32_t fromWindows1252(uint32_t cp) {
    // Five bytes without a Windows-1252 character (81, 8D, 8F, 90, 9D) map to themselves.
    static constexpr uint16_t kC1[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return cp >= 0x80 && cp <= 0x9F ? kC1[cp - 0x80] : cp;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Unlike std::isalnum, this does not depend on the locale and accepts negative char values, which
// UTF-8 bytes can be.
bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// text[at] is "&#". Returns the length consumed, 0 when no digits follow.
size_t decodeNumeric(std::string_view text, size_t at, std::string& out) {
    size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const int base = hex ? 16 : 10;
    const size_t digitsStart = i;
    uint32_t cp = 0;
    for (; i < text.size(); ++i) {
        const int d = hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) break;
        // The cap also prevents overflow: 0x110000 * 16 + 15 still fits in 32 bits, and a capped
        // value stays capped however many digits follow.
        cp = std::min<uint32_t>(cp * base + d, 0x110000);  // saturate: any larger value is invalid alike
    }
    if (i == digitsStart) return 0;
    // The semicolon is optional: "&#65B" consumes four further bytes after the '&' at most up to
    // the 5, giving "A" and leaving "B" as text.
    if (i < text.size() && text[i] == ';') ++i;
    // Zero, surrogates and values beyond Unicode become U+FFFD, the replacement character.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    appendUtf8(out, fromWindows1252(cp));
    return i - at;
}

const html_refs::NamedReference* findName(std::string_view name) {
    const auto* end = std::end(kNamedReferences);
    // The binary search needs kNamedReferences sorted by name in byte order.
    const auto* it = std::lower_bound(std::begin(kNamedReferences), end, name,
                                      [](const auto& ref, std::string_view n) { return ref.name < n; });
    return it != end && it->name == name ? it : nullptr;
}

// text[at] is "&" followed by a letter or digit. Returns the length consumed, 0 for no match.
size_t decodeNamed(std::string_view text, size_t at, std::string& out) {
    size_t run = 0;
    while (at + 1 + run < text.size() && run < kLongestName && isAsciiAlnum(text[at + 1 + run])) ++run;
    // The semicolon is part of the name looked up here, so "amp;" and "amp" are separate names.
    // For "&amp;" run is 3 and 5 bytes are consumed.
    if (at + 1 + run < text.size() && text[at + 1 + run] == ';' && run + 1 <= kLongestName) {
        if (const auto* ref = findName(text.substr(at + 1, run + 1))) {
            out += ref->value;
            return run + 2;
        }
    }
    // Only the legacy names go without ";", and the longest of them wins.
    for (size_t len = run; len > 0; --len) {
        if (const auto* ref = findName(text.substr(at + 1, len))) {
            out += ref->value;
            return len + 1;
        }
    }
    return 0;
}

}  // namespace

std::string decodeHtmlReferences(std::string_view text) {
    std::string out;
    size_t pos = text.find('&');
    if (pos == std::string_view::npos) return std::string(text);
    out.reserve(text.size());
    out.append(text.substr(0, pos));
    while (pos != std::string_view::npos) {
        size_t used = 0;
        if (pos + 1 < text.size()) {
            if (text[pos + 1] == '#') {
                used = decodeNumeric(text, pos, out);
            } else if (isAsciiAlnum(text[pos + 1])) {
                used = decodeNamed(text, pos, out);
            }
        }
        if (used == 0) {
            out += '&';
            used = 1;
        }
        // Searching from just past the consumed bytes lets adjacent references such as "&lt;&gt;"
        // both be found, and with used at least 1 the loop advances even on "&&".
        const size_t next = text.find('&', pos + used);
        out.append(text.substr(pos + used, (next == std::string_view::npos ? text.size() : next) - (pos + used)));
        pos = next;
    }
    return out;
}

}  // namespace fq
