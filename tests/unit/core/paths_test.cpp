/*
 * Checks the functions that clean, split and join paths and that turn them into file URLs and
 * back. Cleaning works on the text alone, so none of the paths here has to exist. cleanAbs,
 * fileURLToPath and percentDecode can fail, and their tests look at the error text as well as the
 * value. The URL tests depend on the cleaning rules too, because a decoded URL path is cleaned
 * before it is returned.
 */
#include "core/paths.hpp"

#include <gtest/gtest.h>

namespace fq {
namespace {

struct CleanCase {
    const char* in;
    const char* want;  // cleaned path, or the error text
    // Tells whether want is compared with the value or with the error.
    bool ok;
};

TEST(CleanAbs, CleansOrRefuses) {
    // In /a/b/../../.. the first two climbs remove b and a, and the third has nothing left to
    // remove and is dropped at the root. Errors show the path after cleaning, so ./docs/../plan.md
    // is reported as plan.md.
    const CleanCase cases[] = {
        {"  /home/u/Docs/../Docs/plan.md  ", "/home/u/Docs/plan.md", true},
        {"/home/u/Docs/", "/home/u/Docs", true},
        {"//home///u/./Docs//", "/home/u/Docs", true},
        {"/..", "/", true},
        {"/../../etc/./passwd", "/etc/passwd", true},
        {"/", "/", true},
        {"/a/b/../../..", "/", true},
        {"/a\\b.md", "/a\\b.md", true},  // a backslash is part of the name
        {"/Home/U", "/Home/U", true},     // case is kept
        {"\t/x\n", "/x", true},
        {"\xC2\xA0/x\xE2\x80\x83", "/x", true},            // no-break space, em space
        {"\xE3\x80\x80/x y\xE2\x80\xA8\xC2\x85", "/x y", true},  // ideographic space, line separator, NEL
        {"docs/plan.md", "not an absolute path: docs/plan.md", false},
        {"./docs/../plan.md", "not an absolute path: plan.md", false},
        {"..", "not an absolute path: ..", false},
        {"\xEF\xBB\xBF/x", "not an absolute path: \xEF\xBB\xBF/x", false},  // U+FEFF is not white space
        {"", "empty path", false},
        {"   ", "empty path", false},
        {"\t\r\n\xC2\xA0\xE3\x80\x80", "empty path", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto got = cleanAbs(c.in);
        // If the outcome is not the expected one, the next line would read the side that got does
        // not hold, so the test stops here.
        ASSERT_EQ(got.has_value(), c.ok) << (got ? *got : got.error());
        EXPECT_EQ(c.ok ? *got : got.error(), c.want);
    }
}

TEST(CleanPath, KeepsLeadingClimbsOfRelativePaths) {
    // The first climb has nothing before it and stays, the second cancels a, and the third stays
    // too, which leaves ../../b. An absolute path would drop these climbs instead.
    EXPECT_EQ(cleanPath("../a/../../b"), "../../b");
    EXPECT_EQ(cleanPath("a/.."), ".");
    // The empty path stays empty and does not become a dot as a/.. does.
    EXPECT_EQ(cleanPath(""), "");
}

TEST(PathParts, NameFolderAndJoin) {
    EXPECT_EQ(baseName("/home/u/plan.md"), "plan.md");
    EXPECT_EQ(baseName("/"), "");
    EXPECT_EQ(dirName("/home/u/plan.md"), "/home/u");
    EXPECT_EQ(dirName("/a.md"), "/");
    EXPECT_EQ(joinPath("/home/u", "a.md"), "/home/u/a.md");
    EXPECT_EQ(joinPath("/", "a.md"), "/a.md");
    // One slash joins the parts, whether neither side brings one, as in the first join, or both
    // do, as here.
    EXPECT_EQ(joinPath("/home/u/", "/a.md"), "/home/u/a.md");
}

TEST(FileURL, EscapesEverythingOutsideTheSafeSet) {
    // Escaping goes byte by byte with upper-case digits, so the two bytes of é become %C3%A9. A
    // path without a leading slash is given one, so rel/x turns into a path under the root.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/a#b c.md", "file:///x/a%23b%20c.md"},
        {"/home/user/My Notes/plan.md", "file:///home/user/My%20Notes/plan.md"},
        {"/a/100%?.md", "file:///a/100%25%3F.md"},
        {"/caf\xC3\xA9.md", "file:///caf%C3%A9.md"},
        {"/a/-._~$&+,:;=@.md", "file:///a/-._~$&+,:;=@.md"},
        {"/a\\b", "file:///a%5Cb"},
        {"/a/\"<>'`{}|^[]!*()", "file:///a/%22%3C%3E%27%60%7B%7D%7C%5E%5B%5D%21%2A%28%29"},
        {"rel/x", "file:///rel/x"},
        {"", "file:///"},
    };
    for (const auto& [path, url] : cases) EXPECT_EQ(fileURL(path), url) << path;
}

TEST(FileURLToPath, AcceptsLocalFileURLs) {
    // The query and fragment are cut off before decoding: a literal # ends the path, while %23
    // comes back as part of the name. Cleaning follows decoding, so /a/%2E%2E/b becomes /a/../b
    // and then /b.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///x/a%23b%20c.md", "/x/a#b c.md"},
        {"file://localhost/home/u/a.md", "/home/u/a.md"},
        {"FILE:///caf%c3%a9.md", "/caf\xC3\xA9.md"},
        {"file:///a/b/../c//d/", "/a/c/d"},
        {"file:///a/b.md?x=1#top", "/a/b.md"},
        {"file:/a/b.md", "/a/b.md"},
        {"file:///a/%2E%2E/b", "/b"},
    };
    for (const auto& [url, path] : cases) {
        auto got = fileURLToPath(url);
        ASSERT_TRUE(got) << url << ": " << got.error();
        EXPECT_EQ(*got, path) << url;
    }
}

TEST(FileURLToPath, RoundTripsFileURL) {
    // These paths are already clean. One with a doubled slash or a climb would come back shortened
    // and not equal.
    const char* paths[] = {"/x/a#b c.md", "/a/100%?.md", "/caf\xC3\xA9/\xE6\x97\xA5.md", "/a\\b;c=d@e"};
    for (const char* p : paths) {
        auto back = fileURLToPath(fileURL(p));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, p);
    }
}

TEST(FileURLToPath, RefusesOtherURLs) {
    // A file URL with a foreign host is named in the error, while another scheme, or none, gets
    // the short message. LOCALHOST2 shows that the whole host is compared and not just its
    // beginning.
    const std::pair<const char*, const char*> cases[] = {
        {"file://server/share/a.md", "not a local file URL: file://server/share/a.md"},
        {"file://LOCALHOST2/a", "not a local file URL: file://LOCALHOST2/a"},
        {"https://example.com/a.md", "not a file URL"},
        {"mailto:a@b.c", "not a file URL"},
        {"/home/u/a.md", "not a file URL"},
    };
    for (const auto& [url, want] : cases) {
        auto got = fileURLToPath(url);
        ASSERT_FALSE(got) << url;
        EXPECT_EQ(got.error(), want);
    }
}

TEST(FileURLToPath, ReportsMalformedURLs) {
    const char* bad[] = {
        "file:///a%zz.md",       // bad escape
        "file:///a%4",           // cut-off escape
        "file:///a\nb",          // control character
        ":nothing",              // no scheme
        "1file:///a",            // scheme must begin with a letter
        "file://ho st/a",        // space in host
        "file:///a%00b",         // escaped NUL would cut the path short
    };
    for (const char* url : bad) {
        auto got = fileURLToPath(url);
        ASSERT_FALSE(got) << url;
        // Looks for the parse marker alone, which leaves the wording of each reason free to
        // change.
        EXPECT_NE(got.error().find("parse \""), std::string::npos) << got.error();
    }
}

TEST(PercentDecode, DecodesAllOrReportsTheFirstBadEscape) {
    struct Case {
        const char* in;
        // Decides whether %00 is decoded to a NUL byte or refused.
        EscapedNul nul;
        const char* want;  // nullptr: an error
        const char* error;
    };
    // The error quotes the bad escape with at most three characters: "%zz%20" reports "%zz", and a
    // percent sign at the end is quoted by itself.
    const Case cases[] = {
        {"a%20b%2F%c3%A9", EscapedNul::keep, "a b/\xC3\xA9", nullptr},
        {"100%", EscapedNul::keep, nullptr, "invalid URL escape \"%\""},
        {"%4", EscapedNul::keep, nullptr, "invalid URL escape \"%4\""},
        {"%zz%20", EscapedNul::keep, nullptr, "invalid URL escape \"%zz\""},
        {"a%00b", EscapedNul::reject, nullptr, "escaped NUL byte in path"},
    };
    for (const Case& c : cases) {
        auto got = percentDecode(c.in, c.nul);
        if (c.want) {
            ASSERT_TRUE(got) << c.in << ": " << got.error();
            EXPECT_EQ(*got, c.want);
        } else {
            ASSERT_FALSE(got) << c.in;
            EXPECT_EQ(got.error(), c.error);
        }
    }
    // Tested apart from the table because want is a C string and would end at the NUL. The
    // explicit length 3 keeps the byte after it in the comparison.
    auto kept = percentDecode("a%00b", EscapedNul::keep);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, std::string("a\0b", 3));
}

}  // namespace
}  // namespace fq
