#include "convert/html_cutter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "convert/html_active_scan.hpp"
#include "convert/markdown.hpp"

namespace fq {
namespace {

// The four ways a reader could take raw text and CDATA; the cutter's output
// must hold nothing active for any of them.
const HtmlReading kReadings[] = {{true, false}, {true, true}, {false, false}, {false, true}};

std::string activeIn(const std::string& html) {
    std::string all;
    for (const HtmlReading& r : kReadings) {
        for (const std::string& f : findActiveContent(html, r)) all += f + "; ";
    }
    return all;
}

nlohmann::json loadCorpus() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../fixtures/hostile_html/fragments.json";
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

TEST(HtmlCutter, HostileCorpusLeavesNothingActiveAndIsStable) {
    const nlohmann::json corpus = loadCorpus();
    ASSERT_TRUE(corpus.is_array());
    for (const auto& entry : corpus) {
        const std::string name = entry.at("name");
        SCOPED_TRACE(name);
        const std::string html = entry.at("html");
        const std::string out = cutActiveContent(html);
        if (entry.contains("expect")) {
            EXPECT_EQ(out, entry.at("expect").get<std::string>());
        }
        EXPECT_EQ(activeIn(out), "");
        EXPECT_EQ(cutActiveContent(out), out);
    }
}

TEST(HtmlCutter, HarmlessMarkupKeepsEveryByte) {
    const std::string cases[] = {
        "",
        "plain text with 1 < 2 and 3 > 2",
        "<details><summary>S</summary>body</details>",
        "<p title=\"onclick=x\">on the table</p>",
        "<a data-onclick=x href=\"#a\" class=on>link</a>",
        "<img alt=\"x onerror=y\" src=z>",
        "<style>a > b { color: red }</style>",
        "<textarea><b>bold</b> & more</textarea>",
        "<xmp><b>shown as code</b></xmp>",
        "<noscript><p>no script</p></noscript>",
        "<!-- <script>x</script> -->",
        "<!DOCTYPE html><html><head><title>T</title></head><body></body></html>",
        "<svg viewBox=\"0 0 1 1\"><title>Icon</title><path d=\"M0 0\"/></svg>",
        "<svg><style><![CDATA[ .a{fill:red} ]]></style></svg>",
        "<math><mi>x</mi><mo>=</mo><mn>1</mn></math>",
        "<table><tr><td>1</td></tr></table><select><option>a</option></select>",
        "<p>broken <b>nesting</p></b> and </unknown> end tags",
    };
    for (const std::string& html : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(cutActiveContent(html), html);
    }
}

TEST(HtmlCutter, CutsOnlyWhatItMust) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // The last handler takes the white space before it, the others the white space after.
        {"<a onclick=1 href=x onmouseover=2>t</a>", "<a href=x>t</a>"},
        {"<img src=a onerror=x/>", "<img src=a>"},
        // Without the handler, "/x" is no longer part of its value: the tag is read again.
        {"<img src=a onerror/x>", "<img src=a /x>"},
        {"<a x onclick=1 =y>", "<a x =y>"},
        {"<object><object></object>inner</object>after", "after"},
        {"<SCRIPT>a</SCRIPT><Script>b</sCrIpT >c", "c"},
        // A CDATA section that SVG and HTML would end in different places loses its opener;
        // inside raw text it takes the whole content with it.
        {"<svg><g><![CDATA[ a > b ]]></g></svg>", "<svg><g> a > b ]]></g></svg>"},
        {"<svg><style><![CDATA[ a > b {} ]]></style></svg>", "<svg><style></style></svg>"},
        // Raw text that would read differently as markup loses its content.
        {"<style><a title=\"</style>\"></style>ok", "<style></style>\"></style>ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cutActiveContent(c.in), c.out);
    }
}

// Cut, then checked for what must hold of every output: nothing active for
// any reading, and cutting again changes nothing.
std::string cutChecked(const std::string& html) {
    const std::string out = cutActiveContent(html);
    EXPECT_EQ(activeIn(out), "") << "input: " << html << "\noutput: " << out;
    EXPECT_EQ(cutActiveContent(out), out) << "input: " << html;
    return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// A start tag that would make the rest of the text raw text or content of a
// removed element shows as text; what follows stays markup, byte for byte.
TEST(HtmlCutter, StrayOpenersShowAsTextAndHideNothing) {
    const char* kinds[] = {"title", "textarea", "xmp", "style", "plaintext", "noembed",
                           "noframes", "noscript", "iframe", "script", "object"};
    struct Shape {
        const char* name;
        const char* html;  // "@" stands for the opener's name
        const char* cut;
    };
    const Shape shapes[] = {
        {"in prose", "<p>Nope, I won't have <@>.</p>\n<p>One</p>\n<p>Two</p>\n<p>Three</p>\n",
         "<p>Nope, I won't have &lt;@>.</p>\n<p>One</p>\n<p>Two</p>\n<p>Three</p>\n"},
        {"with attributes", "<p>a <@ class=\"x\" title='1>2'> b</p><p>after</p>",
         "<p>a &lt;@ class=\"x\" title='1>2'> b</p><p>after</p>"},
        {"at the end of the text", "<p>the end <@>", "<p>the end &lt;@>"},
        {"inside a list item", "<ul>\n<li>a <@> b</li>\n<li>c</li>\n</ul>\n<p>after</p>",
         "<ul>\n<li>a &lt;@> b</li>\n<li>c</li>\n</ul>\n<p>after</p>"},
        {"followed by what it would have hidden", "<@><img src=x onerror=ran(1)><p>after</p>",
         "&lt;@><img src=x><p>after</p>"},
        {"hiding a script in an attribute", "<@ title=\"<script>ran(1)</script>\"><p>after</p>",
         "&lt;@ title=\"\"><p>after</p>"},
    };
    for (const char* kind : kinds) {
        std::string upper(kind);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& name : {std::string(kind), upper}) {
            for (const Shape& shape : shapes) {
                SCOPED_TRACE(name + ", " + shape.name);
                EXPECT_EQ(cutChecked(replaceAll(shape.html, "@", name)), replaceAll(shape.cut, "@", name));
            }
        }
    }
}

TEST(HtmlCutter, ClosedElementsKeepTheirEarlierTreatment) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<p>a <script>ran(1)</script> b</p><p>c</p>", "<p>a  b</p><p>c</p>"},
        {"<p>a <SCRIPT type=module>ran(1)</SCRIPT> b</p>", "<p>a  b</p>"},
        {"<p>a <iframe src=x.html>fallback</iframe> b</p>", "<p>a  b</p>"},
        {"<object data=x><p>fallback</p></object>after", "after"},
        {"<p>a <script>ran(1)</script></p>", "<p>a </p>"},  // the end tag closes the text
        // Raw text that closes stays as written, however far away its end tag is.
        {"<p>a <textarea>\n<p>b</p>\n</textarea> c</p>", "<p>a <textarea>\n<p>b</p>\n</textarea> c</p>"},
        {"<style>p { color: red }</style><p>x</p>", "<style>p { color: red }</style><p>x</p>"},
        {"<title>T</title><xmp><b>code</b></xmp>", "<title>T</title><xmp><b>code</b></xmp>"},
        // A stray end tag or an opener inside closed raw text changes nothing.
        {"<p>a </textarea> b</p>", "<p>a </textarea> b</p>"},
        {"<textarea><title></textarea>x", "<textarea></textarea>x"},  // markup inside would read differently
        // An unterminated tag at the very end is dropped by browsers; it hides nothing.
        {"<p>x</p><textarea", "<p>x</p><textarea"},
        {"<p>x</p><script src=x", "<p>x</p>"},
        {"text<script>", "text&lt;script>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cutChecked(c.in), c.out);
    }
}

// In HTML "<![CDATA[" opens a bogus comment up to the first ">"; the text after
// it is shown, and the readings that take it as CDATA must not see more.
TEST(HtmlCutter, CdataInHtmlShowsAsTheBrowserShowsIt) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<p>foo <![CDATA[>&<]]></p>", "<p>foo &<]]></p>"},
        {"<p>a <![CDATA[ b > c ]]> d</p>", "<p>a  c ]]> d</p>"},
        {"<p><![CDATA[<img src=x onerror=ran(1)>]]></p>", "<p>]]></p>"},
        {"<p>x <![CDATA[]]> y</p>", "<p>x <![CDATA[]]> y</p>"},  // both readings end it at the same place
        {"<svg><![CDATA[ a ]]></svg>", "<svg><![CDATA[ a ]]></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cutChecked(c.in), c.out);
    }
}

TEST(HtmlCutter, ScriptAddressesGoInEveryNameCaseAndQuoting) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<a href=\"javascript:ran(1)\">x</a>", "<a>x</a>"},
        {"<a HREF=\"javascript:ran(1)\">x</a>", "<a>x</a>"},
        {"<a hReF='javascript:ran(1)'>x</a>", "<a>x</a>"},
        {"<a href=javascript:ran(1)>x</a>", "<a>x</a>"},
        {"<a class=c href=javascript:ran(1) title=t>x</a>", "<a class=c title=t>x</a>"},
        {"<a href=\"JaVaScRiPt:ran(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" \x01 javascript:ran(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"java\tscr\nipt:ran(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#106;avascript&colon;ran(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"&#x6A;ava&Tab;script:ran(1)\">x</a>", "<a>x</a>"},
        {"<a href=&#0000106&#97vascript:ran(1)>x</a>", "<a>x</a>"},
        {"<a href=\"vbscript:msgbox(1)\">x</a>", "<a>x</a>"},
        {"<img src=\"javascript:ran(1)\" alt=a>", "<img alt=a>"},
        {"<form action=\"javascript:ran(1)\"><input type=submit></form>", "<form><input type=submit></form>"},
        {"<form ACTION=javascript:ran(1)><button>go</button></form>", "<form><button>go</button></form>"},
        {"<form><button formaction='javascript:ran(1)'>go</button></form>", "<form><button>go</button></form>"},
        {"<form><input type=image FormAction=javascript:ran(1) src=i.png></form>", "<form><input type=image src=i.png></form>"},
        {"<svg><a xlink:href=\"javascript:ran(1)\"><text>x</text></a></svg>", "<svg><a><text>x</text></a></svg>"},
        {"<svg><a XLINK:HREF=javascript:ran(1)><text>x</text></a></svg>", "<svg><a><text>x</text></a></svg>"},
        {"<math href=\"javascript:ran(1)\"><mi>x</mi></math>", "<math><mi>x</mi></math>"},
        {"<svg><a><set attributeName=\"href\" to=\"javascript:ran(1)\"/><text>x</text></a></svg>",
         "<svg><a><set attributeName=\"href\" /><text>x</text></a></svg>"},
        {"<svg><a><animate attributeName=href values=\"#a;javascript:ran(1)\" dur=1s /></a></svg>",
         "<svg><a><animate attributeName=href dur=1s /></a></svg>"},
        {"<svg><a><animate attributeName=xlink:href from='javascript:ran(1)' to=#b /></a></svg>",
         "<svg><a><animate attributeName=xlink:href to=#b /></a></svg>"},
        {"<svg><a><animate attributeName=\"&#104;ref\" by=\"javascript:ran(1)\"/></a></svg>",
         "<svg><a><animate attributeName=\"&#104;ref\" /></a></svg>"},
        {"<a href=javascript:ran(1) onclick=ran(2)>x</a>", "<a >x</a>"},
        {"<base href=\"javascript:ran(1)//\"><a href=x.md>x</a>", "<a href=x.md>x</a>"},
        {"<BASE HREF=https://example.com/>x", "x"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=javascript:ran(1)\">x", "x"},
        {"<META HTTP-EQUIV=Refresh CONTENT=0>x", "x"},
        {"<meta http-equiv=' &#82;EFRESH ' content=0>x", "x"},
        // What is only like a script address stays.
        {"<a href=\"https://example.com/javascript:x\">x</a>", "<a href=\"https://example.com/javascript:x\">x</a>"},
        {"<a href=\"javascript-notes.md\" title=\"javascript:x\">x</a>",
         "<a href=\"javascript-notes.md\" title=\"javascript:x\">x</a>"},
        {"<a data-href=\"javascript:x\">x</a>", "<a data-href=\"javascript:x\">x</a>"},
        {"<svg><animate attributeName=x values=\"0;1\" dur=1s /></svg>",
         "<svg><animate attributeName=x values=\"0;1\" dur=1s /></svg>"},
        {"<meta charset=utf-8><meta name=refresh content=x>", "<meta charset=utf-8><meta name=refresh content=x>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cutChecked(c.in), c.out);
    }
}

nlohmann::json loadAddressCorpus() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "hostile_addresses.json");
    return nlohmann::json::parse(in);
}

// The corpus the real engine checks too: every fragment holds something live
// before the cut, and nothing after.
TEST(HtmlCutter, ScriptAddressCorpusLeavesNothingLive) {
    const nlohmann::json corpus = loadAddressCorpus();
    ASSERT_TRUE(corpus.is_array());
    ASSERT_FALSE(corpus.empty());
    for (const auto& entry : corpus) {
        const std::string name = entry.at("name");
        SCOPED_TRACE(name);
        const std::string html = entry.at("html");
        if (!entry.value("inertUncut", false)) EXPECT_NE(activeIn(html), "");
        const std::string out = cutChecked(html);
        if (entry.contains("expect")) EXPECT_EQ(out, entry.at("expect").get<std::string>());
    }
}

// The case that was reported: a Markdown note that mentions a raw-text tag.
TEST(HtmlCutter, MarkdownNoteMentioningATagShowsEverything) {
    const std::string md = "Nope, I won't have <textarea>.\n\nOne.\n\nTwo.\n\n- item <TITLE lang=en>\n- next\n\nThree.\n";
    const std::string html = renderMarkdown(md, "/home/user/docs");
    EXPECT_EQ(html,
              "<p>Nope, I won't have &lt;textarea>.</p>\n<p>One.</p>\n<p>Two.</p>\n<ul>\n"
              "<li>item &lt;TITLE lang=en></li>\n<li>next</li>\n</ul>\n<p>Three.</p>\n");
    EXPECT_EQ(renderMarkdown("foo <![CDATA[>&<]]>", ""), "<p>foo &<]]></p>\n");
    EXPECT_EQ(renderMarkdown("[x](<javascript:ran(1)>) <a HREF='javascript:ran(2)'>y</a>", "/d"),
              "<p><a href=\"file:///d/javascript:ran%281%29\">x</a> <a>y</a></p>\n");
}

// Random soup of the pieces that make parsers disagree; the invariants must
// hold for every mix, not only for the corpus.
TEST(HtmlCutter, RandomMarkupSoupKeepsTheInvariants) {
    const std::vector<std::string> pieces = {
        "<", ">", "</", "/", "=", "\"", "'", " ", "\n", "-", "!", "?", "<!--", "-->", "--!>", "<!", "<?",
        "<![CDATA[", "]]>", "script", "SCRIPT", "iframe", "object", "embed", "frame", "style", "title",
        "textarea", "noscript", "xmp", "plaintext", "svg", "math", "mi", "mglyph", "foreignObject", "desc",
        "select", "template", "annotation-xml", "p", "img", "on", "onerror", "oNload=x", "x", "<script>",
        "</script>", "<style>", "</style>", "<svg>", "</svg>", "<math>", "<textarea>", "</textarea>",
        "<select>", "</select>", "&#60;", "font color=1", "href=", "HREF=", "xlink:href=", "formaction=",
        "javascript:x", "java&#9;script:", "&#106;avascript:", "<a ", "<base>", "<meta http-equiv=refresh>",
        "<animate ", "values=", "to=", "x;javascript:",
    };
    std::mt19937 rng(20240305);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string html;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) html += pieces[pick(rng)];
        const std::string out = cutActiveContent(html);
        const std::string active = activeIn(out);
        ASSERT_EQ(active, "") << "input: " << html << "\noutput: " << out;
        ASSERT_EQ(cutActiveContent(out), out) << "input: " << html;
    }
}

}  // namespace
}  // namespace fq
