/*
 * Pins down how Pcre2Regex walks matches, replaces them and reports a bad pattern. matches gives a
 * walker that next() moves on, and group, begin and end describe the match it stands on. A pattern
 * that does not compile shows up as the error of each later call.
 */
#include "common/pcre2_regex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fq {
namespace {

TEST(Pcre2Regex, GivesEachMatchWithItsGroups) {
    const Pcre2Regex re("(src|href)=\"([^\"]*)\"");
    const std::string html = "<a href=\"x.md\"><img src=\"\" alt=\"p\"> href=\"no end";
    auto found = re.matches(html);
    ASSERT_TRUE(found) << found.error();
    std::vector<std::string> seen;
    while (found->next()) {
        seen.push_back(std::string(found->group(1)) + "|" + std::string(found->group(2)) + "|" +
                       std::to_string(found->begin()) + "-" + std::to_string(found->end()));
    }
    EXPECT_EQ(found->error(), "");
    // Offsets count bytes and the end is exclusive: href="x.md" starts at 3 and is 11 bytes long,
    // so 3-14. The last href has no closing quote and gives no match.
    EXPECT_EQ(seen, (std::vector<std::string>{"href|x.md|3-14", "src||20-26"}));
    EXPECT_EQ(found->group(9), "");  // no such group
}

TEST(Pcre2Regex, ReplacesEveryMatch) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* with;
        const char* want;
    };
    // In the last row b* matches empty at 0, "bb" at 1, empty at 3 and empty at the end: four
    // dashes around two kept letters.
    const Case cases[] = {
        {"<[^>]+>", "<w:p><w:r>a</w:r>b</w:p>", "", "ab"},
        {"</w:p>", "one</w:p>two</w:p>", "\n", "one\ntwo\n"},
        {"x", "no match here", "y", "no match here"},
        {"", "ab", "-", "-a-b-"},  // an empty match moves on, losing nothing
        {"b*", "abba", "-", "-a--a-"},
    };
    for (const Case& c : cases) {
        auto got = Pcre2Regex(c.pattern).replaceAll(c.text, c.with);
        ASSERT_TRUE(got) << c.pattern << ": " << got.error();
        EXPECT_EQ(*got, c.want) << c.pattern;
    }
}

TEST(Pcre2Regex, ReportsAPatternThatDoesNotCompile) {
    const Pcre2Regex re("(unclosed");
    EXPECT_FALSE(re.compiled());
    auto found = re.matches("text");
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "could not compile a pattern");
    auto replaced = re.replaceAll("text", "");
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), "could not compile a pattern");
}

}  // namespace
}  // namespace fq
