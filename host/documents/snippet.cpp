#include <vector>

#include "documents/search.hpp"
#include "documents/text_case.hpp"

namespace fq {
namespace {

constexpr size_t kBytesBefore = 60;
constexpr size_t kBytesAfter = 80;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string snippet(std::string_view line, std::string_view needle) {
    const std::string_view text = trimSpace(line);

    // The match is found in the lower-cased line but cut from the line itself,
    // whose byte positions differ once lower-casing changes a length.
    size_t begin = 0;
    size_t end = 0;
    if (isAscii(text)) {
        const std::string lowered = lowerText(text);
        const size_t at = lowered.find(needle);
        if (at != std::string::npos) {
            begin = at;
            end = at + needle.size();
        }
    } else {
        std::vector<uint32_t> origin;
        const std::string lowered = lowerTextWithOrigin(text, origin);
        const size_t at = lowered.find(needle);
        if (at != std::string::npos) {
            begin = origin[at];
            end = at + needle.size() < lowered.size() ? origin[at + needle.size()] : text.size();
        }
    }

    size_t from = begin > kBytesBefore ? begin - kBytesBefore : 0;
    size_t to = std::min(text.size(), end + kBytesAfter);
    // Never start or stop inside a character (a UTF-8 sequence is at most 4 bytes).
    for (int step = 0; step < 3 && from > 0 && from < begin && isContinuation(text[from]); ++step) ++from;
    for (int step = 0; step < 3 && to < text.size() && to > end && isContinuation(text[to]); ++step) --to;

    std::string out;
    out.reserve(to - from + 2 * kEllipsis.size());
    if (from > 0) out += kEllipsis;
    out += text.substr(from, to - from);
    if (to < text.size()) out += kEllipsis;
    return out;
}

}  // namespace fq
