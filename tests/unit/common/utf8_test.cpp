/*
 * Checks that toValidUtf8 puts one U+FFFD in place of each byte that belongs to no valid sequence
 * and keeps the rest, and that isValidUtf8 agrees with it. A second test does the same for a
 * nested JSON document, changed in place by makeValidUtf8.
 */
#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace fq {
namespace {

// A macro, so that it joins with the literals beside it: R R R is one string of nine bytes.
#define R "\xEF\xBF\xBD"  // U+FFFD

struct Case {
    const char* name;
    std::string in;
    std::string want;
};

TEST(Utf8, ReplacesEachInvalidByte) {
    // Marks count bytes, not broken sequences: E2 82 before "z" gives two marks and keeps the "z".
    // The literal "\x80" "9" is split because the hex escape would otherwise take in the 9.
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii", "plain ASCII text, long enough for the wide scan", "plain ASCII text, long enough for the wide scan"},
        {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC \xEF\xBB\xBF", "\xE2\x82\xAC \xEF\xBB\xBF"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"lone continuation", "a\x80z", "a" R "z"},
        {"windows-1252", "caf\xE9!", "caf" R "!"},
        {"overlong two-byte", "\xC0\xAF", R R},
        {"overlong C1", "\xC1\xBF", R R},
        {"overlong three-byte", "\xE0\x80\xAF", R R R},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", R R R R},
        {"surrogate high", "\xED\xA0\x80", R R R},
        {"surrogate low", "\xED\xBF\xBF", R R R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R R R R},
        {"F5 lead", "\xF5\x80\x80\x80", R R R R},
        {"FF", "\xFF", R},
        {"truncated two at end", "ab\xC3", "ab" R},
        {"truncated three at end", "ab\xE2\x82", "ab" R R},
        {"truncated four at end", "ab\xF0\x9F\x98", "ab" R R R},
        {"truncated then ascii", "\xE2\x82z", R R "z"},
        {"bad byte after 8-byte run", "12345678\x80" "9", "12345678" R "9"},
        {"valid after bad", "\x80\xC3\xA9", R "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toValidUtf8(c.in), c.want);
        // Input is valid exactly when its row expects it back unchanged.
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.want);
        EXPECT_TRUE(isValidUtf8(toValidUtf8(c.in)));
    }
}

TEST(Utf8, MakesNestedJsonValid) {
    nlohmann::ordered_json j = {
        {"b\xFFkey", "v\x80"},
        {"list", {"ok", "x\xC0", 3, {{"deep", "\xED\xA0\x80"}}}},
        {"fine", "caf\xC3\xA9"},
    };
    // Must come before dump(), which by default throws on invalid UTF-8. Object keys are repaired
    // as well as values.
    makeValidUtf8(j);
    EXPECT_EQ(j.dump(), "{\"b" R "key\":\"v" R "\",\"list\":[\"ok\",\"x" R "\",3,{\"deep\":\"" R R R
                        "\"}],\"fine\":\"caf\xC3\xA9\"}");
}

#undef R

}  // namespace
}  // namespace fq
