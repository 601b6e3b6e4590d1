#include "convert/link_rewrite.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fq {
namespace {

struct Case {
    const char* value;     // the address as the HTML holds it
    const char* expected;  // the address after the pass
};

// The value goes in unescaped, so a table row must already be in HTML form, as in "a&amp;b.md",
// and must not hold a double quote, which would end the attribute early.
std::string href(const std::string& value) { return "<a href=\"" + value + "\">x</a>"; }

// Dot segments stop at the root: five ".." against the three levels of the folder still give
// /etc/x. One malformed escape makes the whole path count as literal text, so in "%zz%20.md" the
// valid-looking %20 also has its percent sign encoded, giving %2520. A "?" is part of the file
// name and becomes %3F.
TEST(LinkRewrite, AddressesInADocumentFolder) {
    const char* folder = "/home/user/docs";
    const Case cases[] = {
        {"other.md", "file:///home/user/docs/other.md"},
        {"other.md#part-two", "file:///home/user/docs/other.md#part-two"},
        {"../readme.md", "file:///home/user/readme.md"},
        {"../../../../../etc/x", "file:///etc/x"},
        {"img/photo%20one.png", "file:///home/user/docs/img/photo%20one.png"},
        {"img/photo one.png", "file:///home/user/docs/img/photo%20one.png"},
        {"a&amp;b.md", "file:///home/user/docs/a&b.md"},
        {"%E4%B8%AD.md", "file:///home/user/docs/%E4%B8%AD.md"},
        {"a%2Fb.md", "file:///home/user/docs/a/b.md"},
        {"100%.md", "file:///home/user/docs/100%25.md"},  // malformed escape: kept as it was
        {"%zz%20.md", "file:///home/user/docs/%25zz%2520.md"},
        {"dir/./x/../y.md?q=1#frag", "file:///home/user/docs/dir/y.md%3Fq=1#frag"},
        {"x.md#a%20b&amp;c", "file:///home/user/docs/x.md#a%20b&amp;c"},  // fragment as written
        // Root-relative and absolute-looking paths stay below the folder.
        {"/img/a.png", "file:///home/user/docs/img/a.png"},
        {"C:/other/x.md", "file:///home/user/docs/C:/other/x.md"},
        // Script addresses become paths below the folder, never script addresses.
        {"javascript:alert(1)", "file:///home/user/docs/javascript:alert%281%29"},
        {"JavaScript:alert(1)", "file:///home/user/docs/JavaScript:alert%281%29"},
        {"javascript://%0Aalert(1)", "file:///home/user/docs/javascript:/%0Aalert%281%29"},
        // The address ends at the first "#", even inside a character reference.
        {"java&#x09;script://%0Aalert(1)", "file:///home/user/docs/java&#x09;script://%0Aalert(1)"},
        {" vbscript://x", "file:///home/user/docs/%20vbscript:/x"},
        // Left as written.
        {"", ""},
        {"#part-two", "#part-two"},
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"http://www.example.com", "http://www.example.com"},
        {"ftp://host/file", "ftp://host/file"},
        {"x://anything", "x://anything"},
        {"mailto:a@b.example", "mailto:a@b.example"},
        {"MAILTO:a@b.example", "MAILTO:a@b.example"},
        {"tel:+49301234", "tel:+49301234"},
        {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rewriteLocalLinks(href(c.value), folder), href(c.expected));
    }
}

// An empty folder resolves addresses against the root, and ".." cannot climb above it.
TEST(LinkRewrite, WithoutAFolderPathsAreOnlyCleaned) {
    const Case cases[] = {
        {"img/a.png", "file:///img/a.png"},
        {"/img/./a.png", "file:///img/a.png"},
        {"../a.png", "file:///a.png"},
        {"https://example.com", "https://example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rewriteLocalLinks(href(c.value), ""), href(c.expected));
    }
    EXPECT_EQ(rewriteLocalLinks(href("a.md"), "/"), href("file:///a.md"));
}

// Matching works on the text, not on parsed tags, which is why href="c" after the closing tag is
// rewritten too, while upper-case SRC is not.
TEST(LinkRewrite, OnlyDoubleQuotedSrcAndHrefValuesMatch) {
    const char* folder = "/d";
    // Both fields hold complete HTML, unlike Case, so the loop below does not use href().
    struct Html {
        const char* in;
        const char* out;
    };
    const Html cases[] = {
        {"<img src=\"a.png\">", "<img src=\"file:///d/a.png\">"},
        {"<img src='a.png'>", "<img src='a.png'>"},
        {"<img src=a.png>", "<img src=a.png>"},
        {"<img SRC=\"a.png\">", "<img SRC=\"a.png\">"},
        // The letters at the end of a longer name match; the rest of the name stays.
        {"<img data-src=\"a.png\">", "<img data-src=\"file:///d/a.png\">"},
        {"<a href=\"a.md\"><img src=\"b.png\"></a> text href=\"c\"",
         "<a href=\"file:///d/a.md\"><img src=\"file:///d/b.png\"></a> text href=\"file:///d/c\""},
        {"no addresses at all", "no addresses at all"},
    };
    for (const Html& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(rewriteLocalLinks(c.in, folder), c.out);
    }
}

}  // namespace
}  // namespace fq
