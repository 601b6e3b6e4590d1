// Case-insensitive matching for search and listing order: Unicode simple
// lower-casing, one code point at a time, as byte-oriented helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// Lower-cases code point by code point with the simple (one-to-one) mapping;
// each byte that is not part of valid UTF-8 becomes U+FFFD. The byte length
// may change (İ → i, Ⱥ → ⱥ), so callers that need positions use the origin form.
std::string lowerText(std::string_view s);

// Writes the lower-cased form of src to dst, which must hold 3 × n bytes, and
// returns the number of bytes written.
size_t lowerInto(const char* src, size_t n, char* dst);

// As lowerText; origin receives, for every byte of the result, the offset in s
// of the code point it came from.
std::string lowerTextWithOrigin(std::string_view s, std::vector<uint32_t>& origin);

bool isAscii(std::string_view s);

// Removes Unicode white space from both ends.
std::string_view trimSpace(std::string_view s);

}  // namespace fq
