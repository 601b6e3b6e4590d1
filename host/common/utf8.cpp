/*
 * Checks and repairs UTF-8 in single strings and in whole JSON trees. Both string functions skip
 * ASCII runs quickly and test each other sequence with the same helper, so they agree on what is
 * valid. The JSON walk checks first and rewrites only the strings and objects that need it.
 */
#include "common/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace fq {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the byte there
// does not start one (overlongs, surrogates and values above U+10FFFF are invalid).
size_t validSequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const size_t left = s.size() - i;
    if (c < 0x80) return 1;
    // C0 and C1 could only spell values below 0x80, so they end at the final 0, as do stray
    // continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        return (left >= 2 && (b(i + 1) & 0xC0) == 0x80) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3) return 0;
        const unsigned char c1 = b(i + 1);
        // E0 9F BF would spell U+07FF, which fits in two bytes; ED A0 80 would spell the surrogate
        // U+D800.
        if (c == 0xE0 && (c1 < 0xA0 || c1 > 0xBF)) return 0;
        if (c == 0xED && (c1 < 0x80 || c1 > 0x9F)) return 0;
        if ((c1 & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4) return 0;
        const unsigned char c1 = b(i + 1);
        if (c == 0xF0 && (c1 < 0x90 || c1 > 0xBF)) return 0;
        // F4 90 80 80 would be 0x110000, one past the last code point.
        if (c == 0xF4 && (c1 < 0x80 || c1 > 0x8F)) return 0;
        if ((c1 & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80 || (b(i + 3) & 0xC0) != 0x80) return 0;
        return 4;
    }
    return 0;
}

// Index of the first byte that is not plain ASCII, scanning eight bytes at a time.
size_t asciiPrefix(std::string_view s) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        // A set top bit somewhere in the block ends this loop; the byte loop below finds where,
        // whatever the machine's byte order.
        if (w & 0x8080808080808080ULL) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
    size_t i = asciiPrefix(s);
    while (i < s.size()) {
        const size_t n = validSequenceLength(s, i);
        if (n == 0) return false;
        i += n;
        // Scanning only after an ASCII byte spares text dense in multi-byte characters a scan for
        // each one.
        if (n == 1) i += asciiPrefix(s.substr(i));
    }
    return true;
}

std::string toValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t run = asciiPrefix(s.substr(i));
        out.append(s.substr(i, run));
        i += run;
        if (i >= s.size()) break;
        const size_t n = validSequenceLength(s, i);
        if (n == 0) {
            out.append("\xEF\xBF\xBD");
            // Only one byte is passed, so the next is tried afresh: E2 82 41 gives two U+FFFD,
            // then "A".
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

void makeValidUtf8(nlohmann::ordered_json& v) {
    if (v.is_string()) {
        auto& s = v.get_ref<std::string&>();
        if (!isValidUtf8(s)) s = toValidUtf8(s);
    } else if (v.is_array()) {
        for (auto& e : v) makeValidUtf8(e);
    } else if (v.is_object()) {
        bool keysValid = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!isValidUtf8(it.key())) keysValid = false;
            makeValidUtf8(it.value());
        }
        if (!keysValid) {
            nlohmann::ordered_json fixed = nlohmann::ordered_json::object();
            // The values were repaired above. Keys that become equal merge: the first one's place,
            // the last one's value.
            for (auto it = v.begin(); it != v.end(); ++it) fixed[toValidUtf8(it.key())] = std::move(it.value());
            v = std::move(fixed);
        }
    }
}

}  // namespace fq
