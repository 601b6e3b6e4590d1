/*
 * Pins down how versions are compared, how the text of an update feed becomes a release or an
 * error, and how the update state is written as JSON. The version table sends each text through
 * versionParts and then newerVersion, against a fixed 1.5.0. The feed tests build a body, hand it
 * to parseRelease with a flag for the built-in feed, and look at the fields or the exact error.
 * Everything works on strings in memory, and the tests change no shared state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "update/release.hpp"
#include "update/version_compare.hpp"

namespace fq {
namespace {

TEST(VersionCompare, TableOfFeedVersions) {
    struct Case {
        const char* text;
        std::array<uint64_t, 3> parts;
        bool newerThan150;
    };
    // A piece that is empty, missing or not a plain number counts as 0, so "1..2" is 1.0.2 and
    // loses to 1.5.0 on the middle part. A wholly unreadable version becomes 0.0.0 and is thus not
    // offered as an update. As text, "1.10.0" would sort before "1.5.0"; as numbers, 10 beats 5.
    const Case cases[] = {
        {"1.6.0", {1, 6, 0}, true},
        {"v1.6", {1, 6, 0}, true},          // the letter goes, the missing patch is 0
        {"1.5.0-beta", {1, 5, 0}, false},   // the suffix goes
        {"1.5.0.1", {1, 5, 0}, false},      // a third piece with a further dot is not a number
        {"1.4.9", {1, 4, 9}, false},
        {" 2 ", {2, 0, 0}, true},
        {"1..2", {1, 0, 2}, false},
        {"1.5.1", {1, 5, 1}, true},
        {"1.10.0", {1, 10, 0}, true},       // numbers, not text
        {"", {0, 0, 0}, false},
        {"x.y.z", {0, 0, 0}, false},
        {"99999999999999999999999", {0, 0, 0}, false},  // too large is not a plain number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versionParts(c.text), c.parts) << c.text;
        EXPECT_EQ(newerVersion(c.text, "1.5.0"), c.newerThan150) << c.text;
    }
    EXPECT_FALSE(newerVersion("1.5.0", "1.5.0"));
    // The first part that differs decides: 4 is less than 5, so the 99 is not looked at.
    EXPECT_FALSE(newerVersion("1.4.99", "1.5.0"));  // never a downgrade
}

// Going through the JSON library escapes quotes, backslashes and newlines in the values. The body
// is then valid JSON whatever the version holds, and a refusal is about the value, not the syntax.
std::string feed(const std::string& version, const std::string& url, const std::string& sha) {
    return nlohmann::json{{"version", version}, {"url", url}, {"sha256", sha}, {"size", 12},
                          {"published", "2026-01-02"}, {"notes", "Faster"}}
        .dump();
}

// Has the form of a SHA-256 in hex, 64 digits, which is all that parsing can check without the
// archive.
const std::string kSha(64, 'a');

TEST(ParseRelease, ReadsKeysWithoutRegardToCase) {
    // Written by hand because feed() only makes lower-case keys. The unknown key "extra" must be
    // passed over without an error.
    auto r = parseRelease(R"({"Version":"1.6.0","URL":"https://x/a.tar.gz","Sha256":")" + kSha +
                              R"(","SIZE":5,"Notes":"n","published":"p","extra":[1]})",
                          true);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->version, "1.6.0");
    EXPECT_EQ(r->url, "https://x/a.tar.gz");
    EXPECT_EQ(r->size, 5);
    EXPECT_EQ(r->notes, "n");
    EXPECT_EQ(r->published, "p");
}

TEST(ParseRelease, IncompleteOrUnsafeFeeds) {
    const char* incomplete = "update feed is incomplete";
    struct Case {
        std::string body;
        bool builtIn;
        std::string error;  // "" accepted
    };
    // The first three rows separate length from alphabet: 63 and 65 hex digits, then 64 characters
    // of which one is no hex digit. The version rows mostly carry one forbidden character each, so
    // a failure points to it. Upper case is fine in the scheme and the digest. The last row has
    // the version as a number, which is not converted to text.
    const Case cases[] = {
        {feed("1.6.0", "https://h/a", std::string(63, 'a')), true, incomplete},
        {feed("1.6.0", "https://h/a", std::string(65, 'a')), true, incomplete},
        {feed("1.6.0", "https://h/a", std::string(63, 'a') + "g"), true, incomplete},
        {feed("", "https://h/a", kSha), true, incomplete},
        {feed("1.6.0", "", kSha), true, incomplete},
        {feed("1.6/../../x", "https://h/a", kSha), true, incomplete},
        {feed("1.6\\0", "https://h/a", kSha), true, incomplete},
        {feed("1.6:0", "https://h/a", kSha), true, incomplete},
        {feed("1.6*", "https://h/a", kSha), true, incomplete},
        {feed("1.6?", "https://h/a", kSha), true, incomplete},
        {feed("1.6\"", "https://h/a", kSha), true, incomplete},
        {feed("1.6<", "https://h/a", kSha), true, incomplete},
        {feed("1.6>", "https://h/a", kSha), true, incomplete},
        {feed("1.6|", "https://h/a", kSha), true, incomplete},
        {feed("1.6\n", "https://h/a", kSha), true, incomplete},
        {feed("1.6%20", "https://h/a", kSha), true, incomplete},
        {feed("..", "https://h/a", kSha), true, incomplete},
        {feed("1.6.0", "HTTPS://h/a", std::string(64, 'A')), true, ""},
        {feed("1.6.0", "http://h/a", kSha), true, "update feed points at a non-https installer"},
        {feed("1.6.0", "http://h/a", kSha), false, ""},  // a feed the user named
        {R"({"version":1.6,"url":"https://h/a","sha256":")" + kSha + R"("})", true, incomplete},
    };
    for (const auto& c : cases) {
        auto r = parseRelease(c.body, c.builtIn);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << c.body << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.body;
            EXPECT_EQ(r.error(), c.error) << c.body;
        }
    }
}

TEST(ParseRelease, NotJsonWrapsTheDecodersText) {
    // The last body is valid JSON but an array, so it shows that anything other than an object
    // gets the same error as broken text.
    for (const std::string body : {"<html>nope</html>", "{\"version\": ", "", "[1,2]"}) {
        auto r = parseRelease(body, true);
        ASSERT_FALSE(r) << body;
        EXPECT_TRUE(r.error().starts_with("update feed is not valid: ")) << r.error();
        // Some detail must follow the prefix, but its wording is left open because it may come
        // from the JSON library.
        EXPECT_GT(r.error().size(), std::string("update feed is not valid: ").size());
    }
}

TEST(ParseRelease, OnlyTheFirstValueCounts) {
    // Parsing must stop at the end of the first complete value; a parser that insisted on the end
    // of the input would fail on the rest.
    auto r = parseRelease(feed("1.6.0", "https://h/a", kSha) + "\n{garbage", true);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->version, "1.6.0");
}

TEST(UpdateStateJson, KeyOrderAndLeftOutFields) {
    UpdateState empty;
    // An empty version, notes, published or error is left out, whereas an empty current is still
    // written. The text is compared, not the parsed value, because the order of keys matters here
    // and nlohmann::json would sort them by name.
    EXPECT_EQ(updateStateJson(empty),
              R"({"checked":false,"current":"","available":false,"ready":false,"installed":false})");
    UpdateState s;
    s.checked = true;
    s.current = "1.5.0";
    s.available = true;
    s.version = "1.6.0";
    s.notes = "n";
    s.published = "p";
    s.ready = true;
    s.installed = true;
    s.error = "e";
    // Set only to show that it stays out: the text expected below has no path, so the location on
    // disk is not passed on.
    s.path = "/secret/Folioquill-1.6.0.tar.gz";
    EXPECT_EQ(updateStateJson(s),
              R"({"checked":true,"current":"1.5.0","available":true,"version":"1.6.0","notes":"n",)"
              R"("published":"p","ready":true,"installed":true,"error":"e"})");
}

}  // namespace
}  // namespace fq
