/*
 * Reads a Range header value against a known size and answers with one inclusive byte range, an
 * unsatisfiable mark, or the default result. Headers it cannot parse, and those with several
 * ranges, get the default result.
 */
#include "core/byte_range.hpp"

#include <algorithm>
#include <charconv>

namespace fq {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<uint64_t> number(std::string_view s) {
    uint64_t n = 0;
    if (s.empty()) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // from_chars stops at the first non-digit, so the end check rejects "12x"; a number beyond 64
    // bits fails through ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

}  // namespace

RangeResult parseByteRange(std::string_view header, uint64_t size, uint64_t maxPart) {
    const RangeResult whole;
    header = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (header.substr(0, unit.size()) != unit) return whole;
    const std::string_view ranges = trim(header.substr(unit.size()));
    if (ranges.find(',') != std::string_view::npos) return whole;
    const size_t dash = ranges.find('-');
    if (dash == std::string_view::npos) return whole;
    const auto from = number(trim(ranges.substr(0, dash)));
    const auto to = number(trim(ranges.substr(dash + 1)));
    ByteRange r;
    if (!from) {
        // the last N bytes
        if (!trim(ranges.substr(0, dash)).empty() || !to) return whole;
        if (*to == 0) return {RangeAnswer::unsatisfiable, {}};
        // Without this, size - 1 below would wrap around.
        if (size == 0) return {RangeAnswer::unsatisfiable, {}};
        // With size 1000, "-300" gives 700 to 999, and "-5000" is cut to the whole 0 to 999.
        r.first = size - std::min(*to, size);
        r.last = size - 1;
    } else {
        // number() gives nothing for both empty and bad text; only an empty end, as in "5-", means
        // up to the last byte.
        if (!to && !trim(ranges.substr(dash + 1)).empty()) return whole;
        if (to && *to < *from) return whole;
        if (*from >= size) return {RangeAnswer::unsatisfiable, {}};
        r.first = *from;
        r.last = to ? std::min(*to, size - 1) : size - 1;
    }
    // Both ends are inclusive, so "0-" on 1000 bytes with maxPart 100 becomes 0 to 99. A maxPart
    // of 0 sets no limit.
    if (maxPart > 0 && r.last - r.first + 1 > maxPart) r.last = r.first + maxPart - 1;
    return {RangeAnswer::part, r};
}

}  // namespace fq
