/*
 * Checks that jsonText writes the same bytes as the JSON library's dump for scalars, strings and
 * containers, and that its text parses back to an equal value.
 */
#include "common/json_text.hpp"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(JsonText, WritesWhatTheLibraryWrites) {
    std::string controls;
    // Built byte by byte because the first character is NUL, which would end a C string.
    for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
    const std::vector<Json> values = {
        nullptr,
        true,
        false,
        0,
        -12,
        1.5,
        1e300,
        "",
        "plain",
        "quote \" backslash \\ slash / del \x7f",
        controls,
        "na\xC3\xAFve \xE2\x80\x94 \xF0\x9F\x93\x9D",
        Json::array(),
        Json::object(),
        Json::array({1, "two", nullptr, Json::array({false})}),
        Json::object({{"z", 1}, {"a", Json::object({{"k\"ey", "v\n"}})}, {"m", Json::array()}}),
    };
    for (const auto& v : values) {
        EXPECT_EQ(fq::jsonText(v), v.dump()) << v.dump();
        EXPECT_EQ(Json::parse(fq::jsonText(v)), v);
    }
}
