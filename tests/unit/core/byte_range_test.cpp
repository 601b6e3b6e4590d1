/*
 * Checks how a Range header and a file size become one of three answers: the whole file, one part,
 * or a range that cannot be met. The first test runs a table of headers without a length limit,
 * the second adds a limit of 4096 bytes. Both ends of a range are inclusive throughout.
 */
#include "core/byte_range.hpp"

#include <gtest/gtest.h>

namespace fq {
namespace {

TEST(ByteRange, ReadsOneRangeAgainstTheFileSize) {
    struct Case {
        const char* header;
        uint64_t size;
        RangeAnswer answer;
        uint64_t first, last;
    };
    constexpr auto W = RangeAnswer::whole;
    constexpr auto P = RangeAnswer::part;
    constexpr auto U = RangeAnswer::unsatisfiable;
    // In the last row the start is 2^64, one more than 64 bits hold; wrapped round it would be 0
    // and pass as a valid range.
    const Case cases[] = {
        {"", 100, W, 0, 0},
        {"bytes=0-", 100, P, 0, 99},
        {"bytes=10-19", 100, P, 10, 19},
        {"bytes=90-500", 100, P, 90, 99},     // the end clamps to the file
        {"bytes=-10", 100, P, 90, 99},        // the last ten
        {"bytes=-500", 100, P, 0, 99},
        {" bytes= 5 - 6 ", 100, P, 5, 6},
        {"bytes=99-99", 100, P, 99, 99},
        {"bytes=100-", 100, U, 0, 0},         // starts at the end
        {"bytes=0-", 0, U, 0, 0},             // an empty file has no byte 0
        {"bytes=-0", 100, U, 0, 0},
        {"bytes=-5", 0, U, 0, 0},
        {"bytes=20-10", 100, W, 0, 0},        // malformed ranges are ignored
        {"bytes=a-5", 100, W, 0, 0},
        {"bytes=5-x", 100, W, 0, 0},
        {"bytes=-", 100, W, 0, 0},
        {"bytes=5", 100, W, 0, 0},
        {"items=0-5", 100, W, 0, 0},
        {"bytes=0-1,5-6", 100, W, 0, 0},      // several ranges: the whole file
        {"bytes=18446744073709551616-", 100, W, 0, 0},  // past 64 bits
    };
    for (const auto& c : cases) {
        const RangeResult r = parseByteRange(c.header, c.size, 0);
        EXPECT_EQ(r.answer, c.answer) << c.header;
        // Rows that expect no part have zeros as fillers, so the bounds are compared only when
        // both sides say part; a wrong answer was already reported above.
        if (r.answer == RangeAnswer::part && c.answer == RangeAnswer::part) {
            EXPECT_EQ(r.range.first, c.first) << c.header;
            EXPECT_EQ(r.range.last, c.last) << c.header;
        }
    }
}

TEST(ByteRange, LongRangesAreCutToOnePart) {
    const RangeResult open = parseByteRange("bytes=1000-", 1 << 30, 4096);
    ASSERT_EQ(open.answer, RangeAnswer::part);
    EXPECT_EQ(open.range.first, 1000u);
    // 4096 bytes from 1000 on end at 5095, as the last byte is included.
    EXPECT_EQ(open.range.last, 1000u + 4095u);
    const RangeResult shortOne = parseByteRange("bytes=0-9", 1 << 30, 4096);
    EXPECT_EQ(shortOne.range.last, 9u);
}

}  // namespace
}  // namespace fq
