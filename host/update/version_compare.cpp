/*
 * Turns version text into three numbers and compares them from left to right, so 1.10.0 is newer
 * than 1.9.9. versionParts cuts the text at its dots and pieceValue reads each piece.
 */
#include "update/version_compare.hpp"

#include <charconv>

namespace fq {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

uint64_t pieceValue(std::string_view piece) {
    while (!piece.empty() && !isDigit(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && !isDigit(piece.back())) piece.remove_suffix(1);
    if (piece.empty()) return 0;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // "5.1" as a third piece, or a number too large: not a plain number.
    if (ec != std::errc() || end != piece.data() + piece.size()) return 0;
    return value;
}

}  // namespace

std::array<uint64_t, 3> versionParts(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    std::array<uint64_t, 3> parts{0, 0, 0};
    for (size_t i = 0; i < 3 && !text.empty(); ++i) {
        size_t dot = i < 2 ? text.find('.') : std::string_view::npos;
        parts[i] = pieceValue(text.substr(0, dot));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

bool newerVersion(std::string_view candidate, std::string_view current) {
    // Arrays compare element by element. "1.5.0-beta" and "1.5.0" both read as {1, 5, 0}, so
    // neither is newer.
    return versionParts(candidate) > versionParts(current);
}

}  // namespace fq
