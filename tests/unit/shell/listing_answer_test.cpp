/*
 * Checks the answer to a folder listing as the page receives it. listingAnswer turns a Listing
 * into JSON, encodeAnswer makes it text, and the helper parses that text again, so names are
 * compared after the whole crossing. The names travel as one text joined with "/", a character
 * that a file name on Linux cannot hold. The last test compares the JSON itself, before it becomes
 * text.
 */
#include "shell/listing_answer.hpp"

#include <gtest/gtest.h>

#include "shell/bridge.hpp"

namespace fq {
namespace {

// The names as the page reads them back: the answer as sent, parsed, and
// its names text split on "/".
std::vector<std::string> namesAfterCrossing(const Listing& listing) {
    const Answer text = encodeAnswer(listingAnswer(listing));
    EXPECT_TRUE(text);
    const auto j = nlohmann::json::parse(*text);
    std::vector<std::string> out;
    const std::string names = j["names"];
    // Without this return an empty folder would give one empty name, because the loop pushes a
    // name before it looks for the end.
    if (names.empty()) return out;
    for (size_t from = 0;;) {
        const size_t slash = names.find('/', from);
        // For "a/b" the first round takes "a" and the second starts at 2 and finds no slash. The
        // count is then larger than the rest, and substr stops at the end of the text.
        out.push_back(names.substr(from, slash - from));
        if (slash == std::string::npos) return out;
        from = slash + 1;
    }
}

TEST(ListingAnswer, NamesCrossWhole) {
    // 251 letters and the 4 of ".txt" make 255 bytes, the Linux limit for one name.
    const std::string longName = std::string(251, 'x') + ".txt";  // the longest a name can be
    struct Case {
        const char* what;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"tab and line breaks", {"a\tb.md", "line\nbreak.md", "cr\r.md"}},
        {"quotes and backslashes", {"\"quoted\".md", "back\\slash.md", "'single'.md"}},
        {"unicode", {"Éclair.md", "日本語.txt", "emoji 😀.md", "\u00a0nbsp.md"}},
        {"control characters", {"\x01\x1f.md", "del\x7f.md"}},
        {"a very long name", {longName, "short.md"}},
        {"one entry", {"only.md"}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listing listing{"/d", "/", {}};
        for (const auto& name : c.names) listing.entries.push_back({name, false, "md", 1});
        EXPECT_EQ(namesAfterCrossing(listing), c.names);
    }
}

TEST(ListingAnswer, BrokenUtf8StaysOneEntry) {
    // The bridge replaces the bad byte; the name stays one name.
    Listing listing{"/d", "/", {{"a\xff.md", false, "md", 0}, {"b.md", false, "md", 0}}};
    // EF BF BD is U+FFFD, the replacement character, in UTF-8.
    EXPECT_EQ(namesAfterCrossing(listing), (std::vector<std::string>{"a\xEF\xBF\xBD.md", "b.md"}));
}

TEST(ListingAnswer, ColumnsOfFoldersAndFiles) {
    Listing listing{"/home/me/My Docs", "/home/me", {}};
    listing.entries = {
        {"Alpha", true, {}, 0},
        {"beta", true, {}, 0},
        {"a.png", false, "image", 2048},
        {"b.md", false, "md", 5},
        {"c.png", false, "image", 0},
        {"d.bin", false, "other", 7},
    };
    // Folders come first and are only counted, so kindOf and sizes describe the names after the
    // first two. Each digit of kindOf is an index into kinds: "0102" reads image, md, image,
    // other.
    EXPECT_EQ(listingAnswer(listing), nlohmann::ordered_json({{"dir", "/home/me/My Docs"},
                                                              {"parent", "/home/me"},
                                                              {"base", "file:///home/me/My%20Docs"},
                                                              {"folders", 2},
                                                              {"names", "Alpha/beta/a.png/b.md/c.png/d.bin"},
                                                              {"kinds", {"image", "md", "other"}},
                                                              {"kindOf", "0102"},
                                                              {"sizes", {2048, 5, 0, 7}}}));
}

}  // namespace
}  // namespace fq
