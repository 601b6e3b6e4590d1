// The one byte range of an HTTP Range header, as media elements ask for parts
// of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fq {

struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;  // inclusive
};

enum class RangeAnswer { whole, part, unsatisfiable };

struct RangeResult {
    RangeAnswer answer = RangeAnswer::whole;
    ByteRange range;  // for part
};

// header against a file of size bytes: "bytes=A-B", "bytes=A-", "bytes=-N".
// No header, a malformed one or several ranges answer the whole file (as
// HTTP allows); a range starting at or past the end is unsatisfiable. A part
// is at most maxPart bytes long: the rest is asked for next.
RangeResult parseByteRange(std::string_view header, uint64_t size, uint64_t maxPart);

}  // namespace fq
