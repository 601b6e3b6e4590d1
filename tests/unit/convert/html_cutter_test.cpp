#include "convert/html_cutter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "convert/html_active_scan.hpp"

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

// Random soup of the pieces that make parsers disagree; the invariants must
// hold for every mix, not only for the corpus.
TEST(HtmlCutter, RandomMarkupSoupKeepsTheInvariants) {
    const std::vector<std::string> pieces = {
        "<", ">", "</", "/", "=", "\"", "'", " ", "\n", "-", "!", "?", "<!--", "-->", "--!>", "<!", "<?",
        "<![CDATA[", "]]>", "script", "SCRIPT", "iframe", "object", "embed", "frame", "style", "title",
        "textarea", "noscript", "xmp", "plaintext", "svg", "math", "mi", "mglyph", "foreignObject", "desc",
        "select", "template", "annotation-xml", "p", "img", "on", "onerror", "oNload=x", "x", "<script>",
        "</script>", "<style>", "</style>", "<svg>", "</svg>", "<math>", "<textarea>", "</textarea>",
        "<select>", "</select>", "&#60;", "font color=1",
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
