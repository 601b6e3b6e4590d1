// Fast search for a lower-cased ASCII needle in text compared without ASCII
// case, used where lower-casing the text first would be wasted work.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fq {

class FoldedFinder {
public:
    // needle: lower-cased ASCII, at least one byte.
    explicit FoldedFinder(std::string_view needle);

    // First position at or after from where the needle occurs in hay[0, size),
    // letters compared without case; npos when there is none.
    size_t find(const char* hay, size_t size, size_t from) const;

    static constexpr size_t npos = std::string::npos;

private:
    bool matchesAt(const char* at) const;

    std::string needle_;
    // Two needle positions tested together, rare letters preferred, so that
    // few candidates reach the full comparison.
    size_t first_ = 0;
    size_t second_ = 0;
};

}  // namespace fq
