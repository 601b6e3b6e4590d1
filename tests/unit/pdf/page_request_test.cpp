/*
 * Checks the addresses through which a page picture is asked for: the key in them must match, and
 * page number, width and path are read from the query. Good addresses are compared field by field,
 * bad ones by their exact error, which tells a wrong key from a malformed address. The last test
 * covers the other end: making keys, and building the address prefix from one. The tests share
 * only the two constants below and can run in any order.
 */
#include "pdf/page_request.hpp"

#include <gtest/gtest.h>

#include <set>

namespace fq {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kBase = "folioquill-pdf://" + kKey + "/";

TEST(PdfPageRequest, ReadsPageWidthAndPath) {
    struct Case {
        std::string uri;
        PdfPageRequest want;
    };
    // The address counts pages from one and the index from zero, so n=12 becomes 11. The widths 1
    // and 8192 are the ends of the accepted range; the table of refusals holds 0 and 8193.
    const Case cases[] = {
        {kBase + "page?n=1&w=800&path=%2Fhome%2Fu%2Fa.pdf", {"/home/u/a.pdf", 0, 800}},
        // any order; a stamp and unknown parameters are ignored; a fragment too
        {kBase + "page?m=2024-01-01&path=/x/b.pdf&w=1&n=12#top", {"/x/b.pdf", 11, 1}},
        // names with spaces, "#", "&", "%" and UTF-8 arrive whole
        {kBase + "page?n=2&w=8192&path=%2Fa%20b%2F%23c%26d%25e%C3%A9.pdf", {"/a b/#c&d%e\xC3\xA9.pdf", 1, 8192}},
    };
    for (const auto& c : cases) {
        auto got = parsePdfPageRequest(c.uri, kKey);
        ASSERT_TRUE(got) << c.uri << ": " << got.error();
        EXPECT_EQ(got->path, c.want.path) << c.uri;
        EXPECT_EQ(got->index, c.want.index) << c.uri;
        EXPECT_EQ(got->width, c.want.width) << c.uri;
    }
}

TEST(PdfPageRequest, RefusesOtherKeysAndMalformedAddresses) {
    struct Case {
        std::string uri;
        std::string key;
        const char* error;
    };
    // Well formed apart from its key, so only the key can be the cause of the refusal.
    const std::string other = "folioquill-pdf://ffffffffffffffffffffffffffffffff/page?n=1&w=10&path=/a.pdf";
    const Case cases[] = {
        {other, kKey, kPdfForbidden},
        {kBase + "page?n=1&w=10&path=/a.pdf", "", kPdfForbidden},          // no key: nothing is served
        {"folioquill-pdf://" + kKey + "x/page?n=1&w=10&path=/a.pdf", kKey, kPdfForbidden},
        {"file:///a.pdf", kKey, kPdfBadAddress},
        {kBase + "other?n=1&w=10&path=/a.pdf", kKey, kPdfBadAddress},
        {kBase + "page?w=10&path=/a.pdf", kKey, kPdfBadAddress},             // no page
        {kBase + "page?n=0&w=10&path=/a.pdf", kKey, kPdfBadAddress},
        {kBase + "page?n=-3&w=10&path=/a.pdf", kKey, kPdfBadAddress},
        {kBase + "page?n=1x&w=10&path=/a.pdf", kKey, kPdfBadAddress},
        {kBase + "page?n=1&path=/a.pdf", kKey, kPdfBadAddress},              // no width
        {kBase + "page?n=1&w=0&path=/a.pdf", kKey, kPdfBadAddress},
        {kBase + "page?n=1&w=8193&path=/a.pdf", kKey, kPdfBadAddress},
        {kBase + "page?n=1&w=10", kKey, kPdfBadAddress},                     // no path
        {kBase + "page?n=1&w=10&path=a.pdf", kKey, kPdfBadAddress},          // relative
        {kBase + "page?n=1&w=10&path=%2Fa%2", kKey, kPdfBadAddress},         // cut escape
        {kBase + "page?n=1&w=10&path=%2Fa%zz", kKey, kPdfBadAddress},
        {kBase + "page?n=1&w=10&path=%2Fa%00.pdf", kKey, kPdfBadAddress},    // a NUL would cut the name
    };
    for (const auto& c : cases) {
        auto got = parsePdfPageRequest(c.uri, c.key);
        ASSERT_FALSE(got) << c.uri;
        EXPECT_EQ(got.error(), c.error) << c.uri;
    }
}

TEST(PdfPageRequest, KeysAreFreshSecrets) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        auto key = newPdfKey();
        ASSERT_TRUE(key) << key.error();
        // 32 lower-case hexadecimal digits, the form of kKey, can stand in an address without
        // escaping.
        ASSERT_EQ(key->size(), 32u);
        EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos) << *key;
        seen.insert(*key);
    }
    // A set drops duplicates, so 20 entries mean that no key came twice.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(pdfPageBase("k"), "folioquill-pdf://k/");
}

}  // namespace
}  // namespace fq
