/*
 * Checks the way from Markdown source to finished HTML: heading ids, extensions, address
 * rewriting, removal of active content, and lkRender, which takes a document path where
 * renderMarkdown takes a folder. Tests of the rendered text either compare it whole or look for
 * fragments with contains(), so that unrelated markup can change freely. Heading ids are read back
 * with headingIds(). HeadingIds is also driven directly and compared with idsByTheRule(), a plain
 * model of the suffix rule. It remembers the ids it has handed out, so each sequence needs a new
 * object and the order of next() calls matters.
 */
#include "shell/document_functions.hpp"
#include "convert/markdown.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "convert/heading_ids.hpp"

namespace fq {
namespace {

// The expected addresses below spell this folder out, and "../readme.md" counts on its parent
// being /home/user, so a change here has to be made there as well.
constexpr const char* kFolder = "/home/user/docs";

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// The ids of every heading in the rendered HTML, in order.
std::vector<std::string> headingIds(const std::string& html) {
    std::vector<std::string> ids;
    for (size_t at = html.find("<h"); at != std::string::npos; at = html.find("<h", at + 1)) {
        // "<h" also begins tags such as <hr>, so only a digit from 1 to 6 counts as a heading. The
        // length test covers a "<h" at the very end of the text.
        if (at + 2 >= html.size() || html[at + 2] < '1' || html[at + 2] > '6') continue;
        // Expects every heading to carry an id, because the search runs on through the text and is
        // not limited to this tag. The 5 is the length of the searched text: in <h1 id="a"> the
        // match is at 3, the id starts at 8 and the closing quote is at 9.
        const size_t id = html.find(" id=\"", at);
        const size_t close = html.find('"', id + 5);
        ids.push_back(html.substr(id + 5, close - id - 5));
    }
    return ids;
}

// The id comes from the source, before entities and tags are interpreted: "Fish &amp; Chips" loses
// "&" and ";" but keeps "amp", and "<b>tag</b>" leaves "btagb". Letters outside ASCII are dropped,
// and "heading" stands in when nothing is left. In the four-heading Notes row the third heading
// asks for "notes-1", which the second already got, so it becomes "notes-1-1", and the fourth
// moves on to "notes-2".
TEST(HeadingIds, RuleAppliedToTheSourceText) {
    struct Case {
        const char* markdown;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"# Getting started", {"getting-started"}},
        {"# Hello *World*", {"hello-world"}},
        {"# 1. Intro", {"1-intro"}},
        {"# Über uns", {"ber-uns"}},
        {"# 日本語の見出し", {"heading"}},
        {"#", {"heading"}},
        {"# Notes\n\n# Notes", {"notes", "notes-1"}},
        {"# Notes\n# Notes\n# Notes-1\n# Notes", {"notes", "notes-1", "notes-1-1", "notes-2"}},
        {"## Closing sequence ##", {"closing-sequence"}},
        {"# snake_case and-dash", {"snake-case-and-dash"}},
        {"#\tTab\there", {"tab-here"}},
        {"# Fish &amp; Chips", {"fish-amp-chips"}},
        {"# `code` <b>tag</b>", {"code-btagb"}},
        {"# \xC2\xA0Padded\xC2\xA0", {"padded"}},
        // Setext headings take their last text line.
        {"Setext\n======", {"setext"}},
        {"First line\nsecond *line*\n---", {"second-line"}},
        {"[ref]: /url\nAfter a definition\n===", {"after-a-definition"}},
        {"> ## Quoted\n\n- # In a list", {"quoted", "in-a-list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(headingIds(renderMarkdown(c.markdown, kFolder)), c.ids);
    }
}

// Ids are kept in blocks of a fixed size; one longer than a block, and what
// follows it, must come out whole.
TEST(HeadingIds, LongIdsAmongShortOnes) {
    const std::string longText(100000, 'x');
    // The long text comes twice so that a suffixed id, two bytes longer still, is stored among the
    // short ones as well.
    const std::string html = renderMarkdown("# a\n# " + longText + "\n# b\n# " + longText + "\n# c\n", kFolder);
    EXPECT_EQ(headingIds(html), (std::vector<std::string>{"a", longText, "b", longText + "-1", "c"}));
}

// The second call would return "a-1" if the ids taken in one rendering were still known in the
// next.
TEST(HeadingIds, CountedPerRendering) {
    EXPECT_EQ(headingIds(renderMarkdown("# A", kFolder)), std::vector<std::string>{"a"});
    EXPECT_EQ(headingIds(renderMarkdown("# A", kFolder)), std::vector<std::string>{"a"});
}

TEST(HeadingIds, ManyEqualHeadingsGetConsecutiveSuffixes) {
    HeadingIds ids;
    EXPECT_EQ(ids.next("x"), "x");
    // ASSERT stops at the first wrong suffix; one slip would otherwise repeat through the
    // remaining rounds.
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(ids.next("x"), "x-" + std::to_string(i));
}

// The rule as written: the first of "-1", "-2", … that no earlier heading has.
std::vector<std::string> idsByTheRule(const std::vector<std::string>& bases) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    for (const std::string& base : bases) {
        std::string id = base;
        // Counting restarts at 1 for every heading, which is slow but leaves no remembered counter
        // to get wrong. Made ids enter the set like requested ones, so "a", "a", "a-1" gives "a",
        // "a-1", "a-1-1".
        for (int n = 1; taken.count(id); ++n) id = base + "-" + std::to_string(n);
        taken.insert(id);
        out.push_back(id);
    }
    return out;
}

// Ids asked for as themselves that look like made ones, in every order.
TEST(HeadingIds, SuffixLookalikesFollowTheRule) {
    // Each row puts a look-alike where a simple counter per base could slip. In the third, "a-2"
    // is taken early, so the later requests for "a" get "a-1", "a-3" and "a-4". The last has a
    // number too large for 32 bits, and the second "a" must still become "a-1".
    const std::vector<std::vector<std::string>> sequences = {
        {"a", "a", "a-1"},
        {"a-1", "a", "a"},
        {"a", "a-2", "a", "a", "a"},
        {"x-1-1", "x-1", "x", "x", "x-1"},
        {"a-0", "a", "a", "a-01", "a"},
        {"a-", "a", "a--1", "a-", "a-"},
        {"a-9999999999", "a", "a"},
    };
    for (const auto& bases : sequences) {
        HeadingIds ids;
        std::vector<std::string> got;
        for (const std::string& b : bases) got.push_back(ids.next(b));
        EXPECT_EQ(got, idsByTheRule(bases));
    }
    // Random mixes of a few bases and their look-alikes.
    const std::vector<std::string> pool = {"a", "a-1", "a-2", "a-1-1", "a-3", "b", "b-1", "a-10", "a-1-2"};
    // The fixed seed lets a failing mix come back on the next run with the same standard library.
    std::mt19937 rng(15);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> bases;
        // The pool has nine names, so any sequence longer than that is certain to contain repeats.
        const int n = std::uniform_int_distribution<int>(1, 30)(rng);
        for (int i = 0; i < n; ++i) bases.push_back(pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)]);
        HeadingIds ids;
        std::vector<std::string> got;
        for (const std::string& b : bases) got.push_back(ids.next(b));
        ASSERT_EQ(got, idsByTheRule(bases));
    }
}

TEST(Markdown, HeadingMarkupIsTheConvertersOwnWithAnId) {
    EXPECT_EQ(renderMarkdown("# Hello *World*\n\ntext", kFolder),
              "<h1 id=\"hello-world\">Hello <em>World</em></h1>\n<p>text</p>\n");
    // The heading directly after "text" needs no blank line. The indented "---" belongs to the
    // list item, so it makes C a second-level heading and not a rule after the list.
    EXPECT_EQ(renderMarkdown("text\n# A\n> ### B\n\n- C\n  ---\n", kFolder),
              "<p>text</p>\n<h1 id=\"a\">A</h1>\n<blockquote>\n<h3 id=\"b\">B</h3>\n</blockquote>\n"
              "<ul>\n<li>\n<h2 id=\"c\">C</h2>\n</li>\n</ul>\n");
}

TEST(Markdown, ExtensionsAndSettings) {
    const std::string html = renderMarkdown(
        "|a|b|\n|-|-|\n|1|2|\n\n"
        "~~gone~~ www.example.com and mail a@b.example\n"
        "\"quotes\" -- dashes... stay\n\n"
        "- [x] done\n- [X] also\n- [ ] open\n\n"
        "Note[^1]\n\n[^1]: The note.\n",
        kFolder);
    EXPECT_TRUE(contains(html, "<table>\n<thead>\n<tr>\n<th>a</th>"));
    EXPECT_TRUE(contains(html, "<del>gone</del>"));
    EXPECT_TRUE(contains(html, "<a href=\"http://www.example.com\">www.example.com</a>"));
    EXPECT_TRUE(contains(html, "<a href=\"mailto:a@b.example\">a@b.example</a>"));
    // No typographic replacements, and a single newline stays a soft break.
    EXPECT_TRUE(contains(html, "a@b.example</a>\n&quot;quotes&quot; -- dashes... stay</p>"));
    EXPECT_TRUE(contains(html, "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>"));
    EXPECT_TRUE(contains(html, "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> also</li>"));
    EXPECT_TRUE(contains(html, "<li><input type=\"checkbox\" disabled=\"\" /> open</li>"));
    // Footnote links point into the page itself, so they must come through the address rewriting
    // unchanged, here and in the link back.
    EXPECT_TRUE(contains(html, "<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\""));
    EXPECT_TRUE(contains(html, "<section class=\"footnotes\""));
    EXPECT_TRUE(contains(html, "<a href=\"#fnref-1\" class=\"footnote-backref\""));
}

// The angle brackets in the "photo one.png" row are needed because a bare Markdown link address
// ends at a space. The last two rows show that raw HTML in the note is rewritten as well, but only
// where the value is in double quotes.
TEST(Markdown, LinksInADocumentFolder) {
    struct Case {
        const char* markdown;
        const char* expected;  // a part of the HTML
    };
    const Case cases[] = {
        {"[x](other.md)", "<a href=\"file:///home/user/docs/other.md\">"},
        {"[x](other.md#part-two)", "<a href=\"file:///home/user/docs/other.md#part-two\">"},
        {"[x](../readme.md)", "<a href=\"file:///home/user/readme.md\">"},
        {"[x](#part-two)", "<a href=\"#part-two\">"},
        {"[x](https://example.com/a)", "<a href=\"https://example.com/a\">"},
        {"<https://example.com/b>", "<a href=\"https://example.com/b\">"},
        {"[x](mailto:a@b.example) [y](MAILTO:c@d.example)", "<a href=\"MAILTO:c@d.example\">"},
        {"[x](tel:+123)", "<a href=\"tel:+123\">"},
        {"![p](data:image/png;base64,AAAA)", "<img src=\"data:image/png;base64,AAAA\""},
        {"![p](img/photo%20one.png)", "<img src=\"file:///home/user/docs/img/photo%20one.png\""},
        {"![p](<img/photo one.png>)", "<img src=\"file:///home/user/docs/img/photo%20one.png\""},
        {"[x](a&b.md)", "<a href=\"file:///home/user/docs/a&b.md\">"},
        {"[x](/img/a.png)", "<a href=\"file:///home/user/docs/img/a.png\">"},
        {"[x](javascript:alert(1))", "<a href=\"file:///home/user/docs/javascript:alert%281%29\">"},
        {"<img src=\"raw.png\">", "<img src=\"file:///home/user/docs/raw.png\">"},
        {"<img src='raw.png'>", "<img src='raw.png'>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        // The HTML is rendered again for the message because contains() yields just a bool; this
        // second call runs only on failure.
        EXPECT_TRUE(contains(renderMarkdown(c.markdown, kFolder), c.expected)) << renderMarkdown(c.markdown, kFolder);
    }
}

TEST(Markdown, ActiveContentIsRemovedAndOtherRawHtmlStays) {
    const std::string html = renderMarkdown(
        "<img src=\"a.png\" onerror=\"alert(1)\">\n\n"
        "<script>alert(2)</script>\n\n"
        "Inline <span onclick=\"x()\">span</span> and <iframe src=\"x.html\"></iframe> end\n\n"
        "<details><summary>More</summary>\n\nHidden *text*\n\n</details>\n",
        kFolder);
    EXPECT_FALSE(contains(html, "onerror"));
    EXPECT_FALSE(contains(html, "onclick"));
    EXPECT_FALSE(contains(html, "<script"));
    // The script's text has to go with its tags, or it would show up as prose.
    EXPECT_FALSE(contains(html, "alert(2)"));
    EXPECT_FALSE(contains(html, "<iframe"));
    // Both passes act on the same tag here: the handler is cut and the address still becomes
    // absolute.
    EXPECT_TRUE(contains(html, "<img src=\"file:///home/user/docs/a.png\">"));
    // The two spaces before "end" are those that stood on either side of the removed iframe.
    EXPECT_TRUE(contains(html, "Inline <span>span</span> and  end"));
    EXPECT_TRUE(contains(html, "<details><summary>More</summary>\n<p>Hidden <em>text</em></p>\n</details>"));
}

TEST(Markdown, EmptyTextGivesEmptyHtml) { EXPECT_EQ(renderMarkdown("", kFolder), ""); }

TEST(LkRender, FolderComesFromTheCleanedPath) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // The path is trimmed and its ".." resolved before the file name is taken off. A relative path
    // such as "docs/plan.md" supplies no folder and gives the same result as an empty one.
    const Case cases[] = {
        {"/home/user/docs/plan.md", "file:///home/user/docs/img/a.png"},
        {"  /home/user/docs/../docs/plan.md  ", "file:///home/user/docs/img/a.png"},
        {"", "file:///img/a.png"},
        {"docs/plan.md", "file:///img/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Expected<nlohmann::ordered_json> r = lkRender("![a](img/a.png)", c.path);
        // Stops the test here on an error, since the lines below dereference the result.
        ASSERT_TRUE(r.has_value());
        ASSERT_TRUE(r->is_string());
        EXPECT_TRUE(contains(r->get<std::string>(), c.expected)) << r->get<std::string>();
    }
    Expected<nlohmann::ordered_json> empty = lkRender("", "/home/user/docs/plan.md");
    ASSERT_TRUE(empty.has_value());
    // Empty text is a success that yields an empty JSON string, not null and not an error.
    EXPECT_EQ(*empty, nlohmann::ordered_json(""));
}

}  // namespace
}  // namespace fq
