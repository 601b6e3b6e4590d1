#include "convert/heading_ids.hpp"

#include <charconv>
#include <cstdint>

namespace fq {
namespace {

// Length of the UTF-8 sequence at s[i] when it encodes a Unicode White_Space
// character, else 0.
size_t whiteSpaceAt(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const unsigned c0 = b(0);
    if (c0 == ' ' || (c0 >= 0x09 && c0 <= 0x0D)) return 1;
    if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && b(1) == 0x80) {
        const unsigned c2 = b(2);
        if ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) return 3;  // U+2000–200A, 2028, 2029, 202F
    }
    if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

std::string_view trimWhiteSpace(std::string_view s) {
    while (!s.empty()) {
        const size_t n = whiteSpaceAt(s, 0);
        if (n == 0) break;
        s.remove_prefix(n);
    }
    // From the end: find the last character start and test it.
    while (!s.empty()) {
        size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
        const size_t n = whiteSpaceAt(s, start);
        if (n == 0 || start + n != s.size()) break;
        s.remove_suffix(n);
    }
    return s;
}

}  // namespace

std::string headingIdBase(std::string_view sourceText) {
    const std::string_view text = trimWhiteSpace(sourceText);
    std::string id;
    id.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') {
            id.push_back(static_cast<char>(c + 32));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            id.push_back(ch);
        } else if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c == '-' || c == '_') {
            id.push_back('-');
        }
        // other ASCII and every byte of a non-ASCII character: dropped
    }
    if (id.empty()) id = "heading";
    return id;
}

namespace {

// id as "<base>-<n>" with n a suffix that next() could make (1 or more, no
// leading zero); false otherwise.
bool splitSuffix(std::string_view id, std::string_view& base, unsigned& n) {
    const size_t dash = id.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == id.size() || id.size() - dash - 1 > 9 || id[dash + 1] == '0') {
        return false;
    }
    unsigned v = 0;
    for (size_t i = dash + 1; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return false;
        v = v * 10 + static_cast<unsigned>(id[i] - '0');
    }
    base = id.substr(0, dash);
    n = v;
    return true;
}

}  // namespace

std::string HeadingIds::next(std::string_view sourceText) {
    std::string id = headingIdBase(sourceText);
    Entry& entry = ids_[id];  // references into the table survive its growth
    if (!entry.taken) {
        entry.taken = true;
        std::string_view base;
        unsigned n = 0;
        if (!splitSuffix(id, base, n)) return id;
        Entry& owner = ids_[std::string(base)];
        if (owner.lastSuffix < n) {
            owner.suffixedElsewhere = true;  // its own count must step over this one
            return id;
        }
        // Already made from its base by a suffix: taken after all.
    }
    std::string candidate;
    char digits[12];
    while (true) {
        const auto end = std::to_chars(digits, digits + sizeof digits, ++entry.lastSuffix).ptr;
        candidate.assign(id).append(1, '-').append(digits, end);
        if (!entry.suffixedElsewhere) return candidate;
        const auto found = ids_.find(candidate);
        if (found == ids_.end() || !found->second.taken) return candidate;
    }
}

}  // namespace fq
