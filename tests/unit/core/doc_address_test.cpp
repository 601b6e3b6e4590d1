/*
 * Checks the addresses by which a page asks for local files: a path is escaped and put behind a
 * scheme and key, and reading it back takes the same key. The first two tests cover that round
 * trip and the addresses it must refuse. The last one covers rewriting picture sources in finished
 * HTML to such addresses.
 */
#include "core/doc_address.hpp"

#include <gtest/gtest.h>

namespace fq {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kBase = "folioquill-doc://" + kKey;

TEST(DocAddress, PathsRoundTrip) {
    // Characters with a meaning in addresses must be escaped, or # and ? would cut the path short.
    // The percent signs in the last path have to be escaped too; otherwise decoding would turn
    // %2e%2e into a step up.
    for (const std::string path : {"/home/u/a.md", "/a b/#c&d%e?f\xC3\xA9.png", "/x/%2e%2e/y"}) {
        const std::string address = docAddress(kBase, path);
        EXPECT_EQ(address.rfind(kBase + "/", 0), 0u) << address;
        auto back = parseDocAddress(address, kKey);
        ASSERT_TRUE(back) << address << ": " << back.error();
        EXPECT_EQ(*back, path);
    }
    // Without a door the address is the file URL.
    EXPECT_EQ(docAddress("", "/a b.png"), "file:///a%20b.png");
}

TEST(DocAddress, RefusesOtherKeysAndMalformedAddresses) {
    struct Case {
        std::string uri;
        const char* error;
    };
    // A wrong or incomplete key gives a different error from a wrong scheme or a bad escape. The
    // key with an extra 0 would pass a check that compared only its first 32 characters.
    const Case cases[] = {
        {"folioquill-doc://ffffffffffffffffffffffffffffffff/a.md", kDocForbidden},
        {"folioquill-doc://" + kKey + "0/a.md", kDocForbidden},  // the key as a prefix only
        {"folioquill-doc://" + kKey, kDocForbidden},
        {"folioquill-doc:///home/u/a.md", kDocForbidden},
        {"file:///home/u/a.md", kDocBadAddress},
        {"folioquill-pdf://" + kKey + "/a.md", kDocBadAddress},
        {kBase + "/a%00.md", kDocBadAddress},
        {kBase + "/a%zz.md", kDocBadAddress},
    };
    for (const auto& c : cases) {
        auto got = parseDocAddress(c.uri, kKey);
        ASSERT_FALSE(got) << c.uri;
        EXPECT_EQ(got.error(), c.error) << c.uri;
    }
    EXPECT_FALSE(parseDocAddress(kBase + "/a.md", ""));
    // Query and fragment are not part of the path.
    EXPECT_EQ(*parseDocAddress(kBase + "/a.mp4?t=1#x", kKey), "/a.mp4");
}

TEST(DocAddress, PicturesOfRenderedHtmlGoThroughTheDoor) {
    const std::string html =
        "<p><img src=\"file:///n/a.png\" alt=\"\"> <a href=\"file:///n/b.md\">b</a> <img src=\"https://x/y.png\">"
        "<img src=\"file:///n/c%20d.png\"></p>";
    // Only the file pictures change. The link keeps its file URL, the web picture stays, and %20
    // is carried over as it is, not escaped again to %2520.
    EXPECT_EQ(withDocAddresses(html, kBase),
              "<p><img src=\"" + kBase + "/n/a.png\" alt=\"\"> <a href=\"file:///n/b.md\">b</a> "
              "<img src=\"https://x/y.png\"><img src=\"" + kBase + "/n/c%20d.png\"></p>");
    EXPECT_EQ(withDocAddresses(html, ""), html);
}

}  // namespace
}  // namespace fq
