#include "documents/folded_find.hpp"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fq {
namespace {

inline unsigned char foldAscii(unsigned char c) { return static_cast<unsigned char>(c + ((static_cast<unsigned>(c - 'A') < 26u) << 5)); }

bool isLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Lower is rarer, from English letter frequencies; other bytes rank by class.
int rarity(unsigned char c) {
    static constexpr std::string_view kByFrequency = "zqxjkvbpygfwmucldrhsnioate";
    if (isLowerLetter(c)) return static_cast<int>(kByFrequency.find(static_cast<char>(c)));
    if (c == ' ') return 40;
    if (c >= '0' && c <= '9') return 12;
    return 6;
}

}  // namespace

FoldedFinder::FoldedFinder(std::string_view needle) : needle_(needle) {
    // The rarest byte, then the rarest other one; kept in position order.
    const auto* n = reinterpret_cast<const unsigned char*>(needle_.data());
    size_t a = 0;
    for (size_t i = 1; i < needle_.size(); ++i) {
        if (rarity(n[i]) < rarity(n[a])) a = i;
    }
    size_t b = a == 0 ? needle_.size() - 1 : 0;
    for (size_t i = 0; i < needle_.size(); ++i) {
        if (i != a && rarity(n[i]) < rarity(n[b])) b = i;
    }
    first_ = std::min(a, b);
    second_ = std::max(a, b);
}

bool FoldedFinder::matchesAt(const char* at) const {
    const auto* h = reinterpret_cast<const unsigned char*>(at);
    const auto* n = reinterpret_cast<const unsigned char*>(needle_.data());
    for (size_t i = 0; i < needle_.size(); ++i) {
        if (foldAscii(h[i]) != n[i]) return false;
    }
    return true;
}

size_t FoldedFinder::find(const char* hay, size_t size, size_t from) const {
    const size_t m = needle_.size();
    if (m > size || from > size - m) return npos;
    const size_t last = size - m;  // last possible start
    size_t i = from;
#if defined(__SSE2__)
    // A needle letter c matches c and c - 0x20, which is exactly what setting
    // bit 5 of the text byte tests; other bytes are compared as they are.
    const auto c1 = static_cast<unsigned char>(needle_[first_]);
    const auto c2 = static_cast<unsigned char>(needle_[second_]);
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(c1));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(c2));
    const __m128i fold1 = _mm_set1_epi8(isLowerLetter(c1) ? 0x20 : 0);
    const __m128i fold2 = _mm_set1_epi8(isLowerLetter(c2) ? 0x20 : 0);
    for (; i + second_ + 16 <= size; i += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + first_)), fold1);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + second_)), fold2);
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, want1), _mm_cmpeq_epi8(b, want2))));
        while (mask != 0) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (at > last) return npos;
            if (matchesAt(hay + at)) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (matchesAt(hay + i)) return i;
    }
    return npos;
}

}  // namespace fq
