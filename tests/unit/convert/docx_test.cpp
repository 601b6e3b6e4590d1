/*
 * Checks how Word documents become plain text, first through whole archives and then step by step
 * on bare XML. The helpers build WordprocessingML strings, pack them with libzip into a temporary
 * folder, and in some tests patch the archive's bytes afterwards to make states that libzip would
 * not write itself. The XML tests run a fast and a stepwise converter on the same input, against
 * fixed tables and against literalSteps, a reference made of PCRE2 substitutions. That reference
 * ends in decodeHtmlReferences and squeezeBlankLines, so an error in those two could pass the
 * comparison; the tables at the end pin them down separately.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Must stand before the include: pcre2.h uses it to map the unsuffixed names, such as
// pcre2_compile, to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "convert/docx.hpp"
#include "convert/docx_internal.hpp"
#include "convert/html_references.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::TempFolder;

// One archive entry. The strings have to live until writeZip returns, because libzip reads the
// data only while closing the archive.
struct Member {
    std::string name;
    std::string data;
};

// Entries are stored in the order given. A failed ASSERT leaves only this function, not the test
// that called it, so the test then goes on with a missing or incomplete archive.
void writeZip(const std::string& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << error;
    for (const auto& m : members) {
        // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees
        // it, and m.data must stay unchanged until zip_close.
        zip_source_t* src = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
        ASSERT_NE(src, nullptr);
        // On success the archive owns the source, so it is freed here only on failure. Without an
        // overwrite flag libzip refuses a name that is already in the archive.
        if (zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            FAIL() << zip_strerror(z);
        }
    }
    // Nothing is written to disk before this call, so compression and write errors show up here.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before anybody reads it again.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The body goes in unescaped, so a test can pass markup, references or a stray "<" alike. The line
// break after the declaration is character data too, and makes a blank first line that the
// conversion has to drop.
std::string document(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\r\n"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
           body + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)";
}

// The paragraph properties add tags but no text. Only the closing tag yields a line feed, so
// para("") gives one blank line.
std::string para(const std::string& runs) { return "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" + runs + "</w:p>"; }
std::string run(const std::string& text) {
    return "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
// The paragraph inside the cell ends its line before the cell's own closing tag gives a tab. The
// tab therefore opens the next line: cells A and B followed by C read "A\n\tB\n\tC\n".
std::string cell(const std::string& text) { return "<w:tc><w:tcPr/>" + para(run(text)) + "</w:tc>"; }

// ---- Whole documents through the archive ----

struct DocCase {
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters and
    // digits.
    const char* name;
    std::string body;
    std::string text;
};

class DocxDocuments : public ::testing::TestWithParam<DocCase> {};

// The styles part contains a w:t element of its own, placed before the main part, so a reader that
// took the wrong entry or joined them all would show "not this".
TEST_P(DocxDocuments, GiveTheirText) {
    TempFolder dir;
    const std::string path = dir.path("doc.docx");
    writeZip(path, {{"[Content_Types].xml", "<Types/>"},
                    {"word/styles.xml", "<w:styles><w:t>not this</w:t></w:styles>"},
                    {"word/document.xml", document(GetParam().body)}});
    auto text = docxText(path);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, GetParam().text);
}

// Two cases traced. In ThreeEmptyParagraphs "<w:p/>" has no closing tag and gives nothing, the
// other two give a line feed each, so "One\n\n\nTwo\n" is squeezed to one empty line. In
// StrayLessThanEarly "</w:p>" has already become a line feed when tags are removed; "< b</w:t>"
// then goes as a single tag, leaving "a \n", whose trailing space is trimmed. The following
// paragraphs are unaffected.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxDocuments,
    ::testing::Values(
        DocCase{"TwoParagraphs", para(run("One")) + para(run("Two")), "One\nTwo\n"},
        DocCase{"LineBreakInsideParagraph", para(run("a") + "<w:r><w:br/></w:r>" + run("b")), "a\nb\n"},
        DocCase{"PageBreakWithAttributes", para(run("a") + "<w:r><w:br w:type=\"page\"/></w:r>" + run("b")),
                "a\nb\n"},
        DocCase{"TableCellsPutTheirTabAtTheNextLine",
                "<w:tbl><w:tblPr/><w:tr>" + cell("A") + cell("B") + "</w:tr></w:tbl>" + para(run("C")),
                "A\n\tB\n\tC\n"},
        DocCase{"ThreeEmptyParagraphsGiveOneEmptyLine",
                para(run("One")) + "<w:p/><w:p></w:p>" + para("") + para(run("Two")), "One\n\nTwo\n"},
        DocCase{"TabElementOnlyWhenWrittenExactly",
                "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                "<w:r><w:tab/><w:t>x</w:t></w:r></w:p>",
                "\tx\n"},
        DocCase{"References", para(run("R&amp;D &#8211; caf&#233; caf&#xE9; &lt;b&gt; &amp;lt; &quot;q&apos;")),
                "R&D \xE2\x80\x93 caf\xC3\xA9 caf\xC3\xA9 <b> &lt; \"q'\n"},
        DocCase{"HtmlNamesToo", para(run("&eacute;&nbsp;&hellip;")), "\xC3\xA9\xC2\xA0\xE2\x80\xA6\n"},
        DocCase{"LeadingBlankParagraphsAndTrailingSpacesGo",
                para("") + para(run("   ")) + para(run("text  \t")) + para(run("\t")) + para(run("end")),
                "text\n\nend\n"},
        DocCase{"FieldCodesAndDeletedTextAreCharacterDataToo",
                para("<w:r><w:instrText> PAGE </w:instrText></w:r><w:del><w:r><w:delText>old</w:delText></w:r></w:del>"),
                " PAGE old\n"},
        DocCase{"EmptyBody", "", ""},
        // A "<" in the text swallows up to the next ">", as the steps have it; the rest is untouched.
        DocCase{"StrayLessThanEarly", para(run("a < b")) + para(run("Two")) + para(run("Three")), "a\nTwo\nThree\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxText, FailuresCarryTheReadersText) {
    TempFolder dir;
    const std::string notZip = dir.write("notes.docx", "just some text, not an archive\n");
    // A Word 97 file starts with the compound-file signature.
    const std::string word97 = dir.write("old.docx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                                         std::string(1024, '\0'));
    // Entry names are compared with case, so this near match must count as missing.
    const std::string wrongCase = dir.path("case.docx");
    writeZip(wrongCase, {{"Word/Document.xml", document(para(run("x")))}});
    const std::string noMain = dir.path("nomain.docx");
    // Neither a longer name that starts alike nor a folder entry with a trailing slash may pass
    // for the main part.
    writeZip(noMain, {{"word/document2.xml", document(para(run("x")))}, {"word/document.xml/", ""}});
    const std::string missing = dir.path("missing.docx");

    struct {
        std::string path;
        // Left empty where only the failure itself is fixed, not its wording.
        std::string error;
    } cases[] = {
        {notZip, "Not a zip archive"},
        {word97, "Not a zip archive"},
        {wrongCase, "word/document.xml not found"},
        {noMain, "word/document.xml not found"},
        {missing, "open " + missing + ": No such file or directory"},
        {dir.root() + "/", ""},  // a folder: some error, no crash
    };
    for (const auto& c : cases) {
        auto text = docxText(c.path);
        // GoogleTest evaluates the streamed part only when the assertion fails, so *text is read
        // only when there is a value.
        ASSERT_FALSE(text) << c.path << " gave text: " << *text;
        if (!c.error.empty()) {
            EXPECT_EQ(text.error(), c.error) << c.path;
        }
    }
}

TEST(DocxText, ByteOrderMarkAtTheStartOfTheMainPartIsDropped) {
    TempFolder dir;
    const std::string path = dir.path("bom.docx");
    writeZip(path, {{"word/document.xml", "\xEF\xBB\xBF" + document(para(run("Hello")))}});
    auto text = docxText(path);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "Hello\n");
}

// Since libzip refuses duplicate names, the second entry is written under a name of the same
// length and renamed in the finished file.
TEST(DocxText, TakesTheFirstMainPartInDirectoryOrder) {
    TempFolder dir;
    const std::string path = dir.path("twice.docx");
    // Written under two names, then the second renamed in place to the same name.
    writeZip(path, {{"word/document.xml", document(para(run("first")))},
                    {"word/document.xmZ", document(para(run("second")))}});
    std::string bytes = readBytes(path);
    // The name occurs in the entry's local header and again in the central directory; the loop
    // changes both. Index 16 is the last letter of the 17-byte name. As the length stays the same,
    // the offsets stored in the archive still hold.
    for (size_t at; (at = bytes.find("word/document.xmZ")) != std::string::npos;) bytes[at + 16] = 'l';
    writeBytes(path, bytes);
    auto text = docxText(path);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "first\n");
}

TEST(DocxText, BoundsTheDecompressedMainPart) {
    TempFolder dir;
    // The archive is far smaller than its content, so a bound applied to the file's size would not
    // trip here.
    const std::string xml = document(para(run(std::string(200000, 'z'))));  // compresses to very little
    const std::string path = dir.path("big.docx");
    writeZip(path, {{"word/document.xml", xml}});
    EXPECT_TRUE(docxText(path, xml.size())) << "exactly at the bound is still read";
    // One byte less than the content is already too little, which together with the check above
    // fixes the bound as inclusive.
    auto over = docxText(path, xml.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "word/document.xml is too large");
}

// A member that claims to be small but inflates far beyond the bound.
TEST(DocxText, MemberLyingAboutItsSizeIsStillBounded) {
    TempFolder dir;
    const std::string xml = document(para(run(std::string(4 << 20, 'z'))));
    const std::string path = dir.path("bomb.docx");
    writeZip(path, {{"word/document.xml", xml}});
    std::string bytes = readBytes(path);
    const uint32_t claimed = 64;
    // Copies four raw bytes in host order; ZIP stores its numbers in little-endian order.
    auto patchSize = [&](size_t at) { std::memcpy(&bytes[at], &claimed, 4); };  // little-endian host
    const size_t local = bytes.find(std::string("PK\x03\x04", 4));
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size lies 22 bytes into a local header and 24 bytes into a central
    // directory record. Both are changed so that the two records agree with each other.
    patchSize(local + 22);
    patchSize(central + 24);
    writeBytes(path, bytes);

    // The bound of 1 MiB lies above the claimed 64 bytes and below the real content of over 4 MiB.
    // A check of the claimed size alone would pass, so the bytes must be counted while they are
    // inflated.
    auto text = docxText(path, 1 << 20);
    ASSERT_FALSE(text) << "read " << text->size() << " bytes";
    EXPECT_EQ(text.error(), "word/document.xml is too large");
}

TEST(DocxText, DamagedMemberGivesTheReadersError) {
    TempFolder dir;
    std::string xml = document("");
    // The changing numbers keep the text from compressing too well, so the damage below falls
    // inside the compressed data and not in the directory behind it.
    for (int i = 0; i < 2000; ++i) xml += para(run("paragraph " + std::to_string(i * 7919)));
    const std::string path = dir.path("damaged.docx");
    writeZip(path, {{"word/document.xml", xml}});
    std::string bytes = readBytes(path);
    // Skips the 30 fixed bytes of the local header and the name after it to reach the compressed
    // data.
    const size_t data = bytes.find(std::string("PK\x03\x04", 4)) + 30 + std::strlen("word/document.xml");
    // XOR with a value other than zero changes every byte it touches. Headers and directory stay
    // whole, so the archive still opens and the error comes from reading the entry.
    for (size_t i = data + 100; i < data + 400; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    writeBytes(path, bytes);
    auto text = docxText(path);
    ASSERT_FALSE(text);
    EXPECT_FALSE(text.error().empty());
}

// ---- The conversion steps ----

struct XmlCase {
    // The input. The tables for squeezeBlankLines and decodeHtmlReferences reuse this type with
    // plain text here.
    std::string xml;
    std::string text;
};

TEST(DocumentXmlToText, StepsInTheirOrder) {
    // The order is tabs, cell ends, paragraph ends, breaks, remaining tags, references, blank
    // lines. For "<a<w:tab/>b>c" the tab step leaves "<a\tb>c", where "<a\tb>" is now one tag, so
    // only "c" remains. "<a<w:br/>b" turns into "<a\nb", which has no ">" left and stays as text.
    // "<>" stays because a tag needs at least one character between its brackets.
    const XmlCase cases[] = {
        {"<w:br/>", ""},
        {"a<w:br/>b", "a\nb"},
        {"a<w:bro/>b", "a\nb"},  // the pattern asks only for "<w:br" and a closing "/>"
        {"a<w:br>b", "ab"},
        {"a<w:br />b<w:break w:x=\"1\"/>c", "a\nb\nc"},
        {"a<w:tab />b", "ab"},
        {"a<w:tab/>b", "a\tb"},
        {"a</w:tc >b", "ab"},
        {"a</w:p>b</w:p>", "a\nb\n"},
        {"a<>b", "a<>b"},
        {"a>b", "a>b"},
        {"a<b", "a<b"},
        {"x<y", "x<y"},
        // A stray "<" inside a tag: each step sees what the steps before left.
        {"<a<w:tab/>", "<a"},  // the tab becomes a tab, then trailing tabs go
        {"<a<w:tab/>b>c", "c"},
        {"<a<b>c", "c"},
        {"<a<w:br/>b", "<a\nb"},
        {"<x</w:p>y>z", "z"},  // the tag pattern runs across the new line feed
        {"&lt;w:tab/&gt;", "<w:tab/>"},  // references are decoded after the tags are gone
        {"&#10;&#10;&#10;a&#10;&#10;b", "a\n\nb"},
        {"a\r</w:p>b", "a\r\nb"},  // a carriage return is not trimmed
    };
    for (const auto& c : cases) {
        auto fast = documentXmlToText(c.xml);
        auto stepwise = documentXmlToTextStepwise(c.xml);
        ASSERT_TRUE(fast && stepwise) << c.xml;
        EXPECT_EQ(*fast, c.text) << c.xml;
        EXPECT_EQ(*stepwise, c.text) << c.xml;
    }
}

// The five replacements exactly as written, one whole-text substitution each.
std::string literalSteps(std::string text) {
    // Replaces all matches of one pattern in the captured text, so each call works on the result
    // of the one before. The patterns are compiled without options and therefore match bytes, with
    // case.
    auto substitute = [&](const char* pattern, const char* with) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
        EXPECT_NE(code, nullptr);
        // A match is at least three characters long and gives at most one, so the text cannot
        // grow. The extra 16 leave room for the terminating NUL that PCRE2 writes even when the
        // text is empty.
        std::string out(text.size() * 2 + 16, '\0');
        PCRE2_SIZE outLen = out.size();
        const int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                        PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(with),
                                        PCRE2_ZERO_TERMINATED, reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outLen);
        // The return value counts the replacements, so 0 merely means no match; errors are
        // negative.
        EXPECT_GE(rc, 0);
        pcre2_code_free(code);
        // PCRE2 has put the length of the result into outLen, without its NUL.
        out.resize(outLen);
        text = out;
    };
    // The general tag pattern has to come last, since it would also remove the four elements that
    // turn into characters. Earlier results feed later patterns: "<w:br </w:p> />" becomes "<w:br
    // \n />" in the third step, which the fourth then takes whole as one break.
    substitute("<w:tab/>", "\t");
    substitute("</w:tc>", "\t");
    substitute("</w:p>", "\n");
    substitute("<w:br[^>]*/>", "\n");
    substitute("<[^>]+>", "");
    // Decoding after tag removal keeps "&lt;b&gt;" as visible text, and squeezing last lets
    // decoded line feeds count as line ends.
    return squeezeBlankLines(decodeHtmlReferences(text));
}

TEST(DocumentXmlToText, AgreesWithTheLiteralStepsOnScrambledMarkup) {
    // Many pieces are fragments that can join into complete elements: "<", "w:" and "tab/>" in a
    // row make a tab element.
    const std::vector<std::string> pieces = {
        "<", ">", "/", "/>", "<w:br", "<w:br/>", "<w:tab/>", "<w:tab", "</w:tc>", "</w:p>", "</w:p", "<w:t>",
        "</w:t>", "a", "b", " ", "\t", "\n", "\r", "&amp;", "&#10;", "&", "<>", "w:", "p>", "tab/>", "\xC2\xA0"};
    // The fixed seed repeats the same inputs on every run with one standard library. Another
    // library may draw others, because the distributions' algorithms are not standardised.
    std::mt19937 rng(20240305);
    for (int round = 0; round < 5000; ++round) {
        std::string xml;
        const int n = std::uniform_int_distribution<int>(0, 24)(rng);
        // Both ends of the distribution are included, hence size() - 1, which needs a list that is
        // not empty.
        for (int i = 0; i < n; ++i) xml += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
        const std::string expected = literalSteps(xml);
        auto fast = documentXmlToText(xml);
        auto stepwise = documentXmlToTextStepwise(xml);
        ASSERT_TRUE(fast && stepwise) << xml;
        // Stops at the first difference, with the input that caused it in the message.
        ASSERT_EQ(*fast, expected) << "input: " << xml;
        ASSERT_EQ(*stepwise, expected) << "input: " << xml;
    }
}

// Well-formed markup with malformed stretches dropped in: the fast scanner
// must give the literal steps' result, whether it meets one stretch or
// hundreds, short or running to the end.
TEST(DocumentXmlToText, MalformedStretchesInWellFormedMarkup) {
    const std::vector<std::string> good = {para(run("one")), para(run("two") + "<w:r><w:tab/></w:r>" + run("x")),
                                           "<w:tbl><w:tr>" + cell("A") + cell("B") + "</w:tr></w:tbl>",
                                           para(run("a") + "<w:r><w:br/></w:r>" + run("b")), "<w:p/>"};
    const std::vector<std::string> bad = {"<", "a < b", "<x", "<a<b>", "<w:br <x/>", "<w:br </w:p> />", "<x</w:p>y>",
                                          "< </w:tc>", "<<w:tab/>", "<w:t><", "< w:p/>"};
    std::mt19937 rng(15);
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        const int n = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int i = 0; i < n; ++i) {
            // Draws 0 to 3, so about one piece in four is malformed.
            const bool malformed = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
            const auto& from = malformed ? bad : good;
            body += from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
        }
        const std::string xml = document(body);
        auto fast = documentXmlToText(xml);
        ASSERT_TRUE(fast) << xml;
        ASSERT_EQ(*fast, literalSteps(xml)) << "input: " << xml;
    }
    // Hundreds of stretches: past a bound the rest goes through the steps at once.
    std::string many;
    // Every paragraph holds an unclosed "<b", which swallows the "</w:t>" after it. Every seventh,
    // 86 in all, is also followed by a stretch whose paragraph end turns into a line feed inside a
    // tag and vanishes with it.
    for (int i = 0; i < 600; ++i) many += para(run("p" + std::to_string(i) + " <b")) + (i % 7 ? "" : "<x</w:p>y>");
    auto fast = documentXmlToText(document(many));
    ASSERT_TRUE(fast);
    EXPECT_EQ(*fast, literalSteps(document(many)));
}

TEST(DocumentXmlToText, ByteOrderMarkIsNotText) {
    // The UTF-8 form of U+FEFF. The cases show that blank-line squeezing does not count it as
    // white space, so one left at the start would be visible in the text.
    const std::string bom = "\xEF\xBB\xBF";
    const XmlCase cases[] = {
        {document(para(run("One")) + para(run("Two"))), "One\nTwo\n"},
        {bom + document(para(run("One")) + para(run("Two"))), "One\nTwo\n"},
        {bom + para(run("First")), "First\n"},   // no declaration before the text
        {bom + "</w:p>" + para(run("x")), "x\n"}, // no empty first line kept for it
        {bom + bom + para(run("x")), bom + "x\n"}, // only the first one is a mark
        {para(run(bom + "x")), bom + "x\n"},       // inside the text it is a character
    };
    for (const auto& c : cases) {
        auto fast = documentXmlToText(c.xml);
        auto stepwise = documentXmlToTextStepwise(c.xml);
        ASSERT_TRUE(fast && stepwise) << c.xml;
        EXPECT_EQ(*fast, c.text) << c.xml;
        EXPECT_EQ(*stepwise, c.text) << c.xml;
    }
}

TEST(SqueezeBlankLines, KeepsOneEmptyLinePerRun) {
    // Blank lines go entirely at the start and at the end, while a run in the middle shrinks to
    // one. White space at the start of a line with text is kept, as in "\ta". The last case shares
    // its first byte, C2, with the no-break space, so comparing single bytes would be wrong.
    const XmlCase cases[] = {
        {"", ""},
        {"\n\n\n", ""},
        {"a", "a"},
        {"a\n", "a\n"},
        {"a\n\n\n\n", "a\n"},
        {"\n \n\ta\n \t \n\nb \t\n", "\ta\n\nb\n"},
        {"a\n\xC2\xA0\n\xE3\x80\x80 \nb", "a\n\nb"},  // no-break and ideographic spaces are white space
        {"a\n\r\nb", "a\n\nb"},                       // a lone carriage return is blank, kept as an empty line
        {"a\r\nb", "a\r\nb"},
        {"a\n\xC2\xA1\n", "a\n\xC2\xA1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(squeezeBlankLines(c.xml), c.text) << c.xml;
}

TEST(DecodeHtmlReferences, FollowsTheBrowsersRules) {
    // Zero, surrogates and numbers above 10FFFF give U+FFFD; the twenty-digit number does not fit
    // in 64 bits, so reading it must not wrap round to a valid character. Names take the longest
    // match: "&notin;" is one name, but "&notit;" matches only the legacy "&not" and leaves "it;"
    // behind. Without any digits a numeric reference stays as written.
    const XmlCase cases[] = {
        {"R&amp;D", "R&D"},
        {"&#8211;", "\xE2\x80\x93"},
        {"&#233;&#xe9;&#XE9;", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"&#65&#x42x", "ABx"},  // the semicolon may be missing
        {"&#0000000065;", "A"},
        {"&#0;&#xD800;&#x110000;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#128;&#x9F;&#x81;", "\xE2\x82\xAC\xC5\xB8\xC2\x81"},  // the Windows-1252 row, except its holes
        {"&#;&#x;&#xg;", "&#;&#x;&#xg;"},
        {"&AMP;&lt;&GT;&quot;&apos;", "&<>\"'"},
        {"&amp &ampx", "& &x"},  // legacy names need no semicolon
        {"&notin; &notit;", "\xE2\x88\x89 \xC2\xACit;"},
        {"&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},
        {"&unknown; & &; &&amp;", "&unknown; & &; &&"},
        {"&amp;lt;", "&lt;"},  // decoded once
        {"&", "&"},
        {"tail&am", "tail&am"},
        {"&CounterClockwiseContourIntegral;", "\xE2\x88\xB3"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeHtmlReferences(c.xml), c.text) << c.xml;
}

}  // namespace
}  // namespace fq
