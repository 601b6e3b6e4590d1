// Release versions as the feed writes them ("1.6.0", "v1.6", "1.5.0-beta"):
// three numbers, compared in order. Anything that is not a plain number reads
// as 0, so a strange version is never offered over a real one by accident.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fq {

// Trimmed, split at "." into at most three pieces (the third keeps any further
// dots); each piece loses its leading and trailing non-digits and is read as a
// decimal number; an empty piece, one that is not a plain number, or a missing
// piece is 0.
std::array<uint64_t, 3> versionParts(std::string_view text);

// Whether candidate is strictly newer than current (never a downgrade).
bool newerVersion(std::string_view candidate, std::string_view current);

}  // namespace fq
