// The frames to and from folioquill-pdf. Answers come from a process that a
// document may have taken over: every malformed one must give an error for
// that document, never a crash, a huge allocation or a value out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "pdf/pdf_protocol.hpp"

namespace fq::pdfwire {
namespace {

// Lowest byte first, whatever the machine's own order: 5 becomes the bytes 05 00 00 00. Built by
// hand, so that the malformed answers below do not depend on the encoder under test.
std::string u32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

// The eight bytes of the double's bit pattern, lowest first. Copying the bits rather than
// converting the value lets NaN and infinity through unchanged, which the malformed cases need.
std::string f64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    std::string out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    return out;
}

// The status byte that begins a good answer. Count and character are given because a plain literal
// would end at the NUL and leave the string empty.
const std::string kOk(1, '\0');
// Only the first bytes look like a JPEG; the page decoder accepts this, so it does not decode the
// picture itself.
const std::string kJpeg("\xff\xd8\xff\xe0jpeg", 8);

TEST(PdfProtocol, RequestsComeBackAsSent) {
    // Eight different bytes in the document number, so that a lost or swapped one would show.
    auto sizes = decodeRequest(encodeSizesRequest(0x0102030405060708, "/home/a/b c.pdf"));
    ASSERT_TRUE(sizes) << sizes.error();
    EXPECT_EQ(sizes->kind, Kind::Sizes);
    EXPECT_EQ(sizes->document, 0x0102030405060708u);
    EXPECT_EQ(sizes->label, "/home/a/b c.pdf");
    auto page = decodeRequest(encodePageRequest(7, 41, 1600));
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->kind, Kind::Page);
    EXPECT_EQ(page->document, 7u);
    EXPECT_EQ(page->index, 41u);
    EXPECT_EQ(page->width, 1600u);
    auto text = decodeRequest(encodeTextRequest(9, 3));
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(text->kind, Kind::Text);
    EXPECT_EQ(text->index, 3u);
    // Too short, too long and unknown requests all get the same error. Bytes left over are refused
    // as strictly as missing ones, so a request of one kind cannot pass with another's length.
    const std::string bad[] = {
        "",
        std::string("\x02", 1) + "short",                                  // no document number
        encodePageRequest(1, 2, 3).substr(0, 12),                           // cut
        encodePageRequest(1, 2, 3) + "x",                                   // more than a page request holds
        encodeTextRequest(1, 2) + u32(5),
        std::string("\x09", 1) + std::string(8, '\0'),                     // unknown kind
    };
    for (const auto& b : bad) {
        auto got = decodeRequest(b);
        ASSERT_FALSE(got) << b.size();
        EXPECT_EQ(got.error(), "malformed request");
    }
}

TEST(PdfProtocol, AnswersComeBackAsSent) {
    auto sizes = decodeSizes(encodeSizes({{595.28, 841.89}, {300, 150}}));
    ASSERT_TRUE(sizes) << sizes.error();
    ASSERT_EQ(sizes->size(), 2u);
    // Compared exactly, without a tolerance: the double's bits travel unchanged, so 595.28 must
    // come back as the same value.
    EXPECT_EQ((*sizes)[0].width, 595.28);
    EXPECT_EQ((*sizes)[1].height, 150);
    auto page = decodePage(encodePage({1600, 2263, kJpeg}));
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->width, 1600);
    EXPECT_EQ(page->height, 2263);
    EXPECT_EQ(page->jpeg, kJpeg);
    // The NUL inside a word shows that texts travel with their length, and the empty middle line
    // that lines without words keep their place.
    const std::vector<PdfLine> lines = {{{"Find", 20, 30.5, 40, 12}, {std::string("m\0e", 3), 65, 30.5, 20, 12}},
                                        {},
                                        {{"h\xc3\xa9re", 20, 70, 30, 12}}};
    auto text = decodeText(encodeText(lines));
    ASSERT_TRUE(text) << text.error();
    ASSERT_EQ(text->size(), 3u);
    EXPECT_EQ((*text)[0][1].text, std::string("m\0e", 3));
    EXPECT_EQ((*text)[0][0].y, 30.5);
    EXPECT_TRUE((*text)[1].empty());
    EXPECT_EQ((*text)[2][0].text, "h\xc3\xa9re");
    auto none = decodeText(encodeText({}));
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
}

TEST(PdfProtocol, TheHelpersErrorAndNotOpenAreTold) {
    auto err = decodePage(encodeError("this PDF is damaged and cannot be shown: xref"));
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error(), "this PDF is damaged and cannot be shown: xref");
    // an error text is cut, never taken whole
    auto longErr = decodeSizes(std::string(1, '\1') + std::string(100000, 'e'));
    ASSERT_FALSE(longErr);
    // The text sent is longer than the limit, so its length afterwards is exactly the limit.
    EXPECT_EQ(longErr.error().size(), kMaxPdfErrorText);
    EXPECT_TRUE(isNotOpen(encodeNotOpen()));
    EXPECT_FALSE(isNotOpen(encodeError("x")));
    // Only the exact frame means not open; one byte more and it no longer counts. To the ordinary
    // decoders that same frame is an error, so a caller has to ask isNotOpen to tell it apart.
    EXPECT_FALSE(isNotOpen(encodeNotOpen() + "x"));
    EXPECT_FALSE(decodeSizes(encodeNotOpen()));
}

TEST(PdfProtocol, MalformedAnswersAreErrorsForThatDocument) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A complete word: four numbers of eight bytes, a text length of four and two letters, 38
    // bytes in all. The cases below cut it or put bytes after it.
    const std::string word = f64(1) + f64(2) + f64(3) + f64(4) + u32(2) + "ab";
    struct Case {
        const char* what;
        std::string answer;
        int kind;  // 0 sizes, 1 page, 2 text
    };
    // Each answer breaks one rule. A count has to be held against the bytes that are there before
    // memory is set aside for it: 0xffffffff sizes of 16 bytes would ask for almost 64 GiB. Sides
    // are limited singly and together: 8193 is too wide by itself, while 8000 by 8000 passes that
    // limit but makes 64 million pixels.
    const Case cases[] = {
        {"empty", "", 0},
        {"unknown status", "\x07" + u32(1) + f64(1) + f64(1), 0},
        {"error without text", std::string(1, '\1'), 1},
        {"no pages", kOk + u32(0), 0},
        {"count beyond the bytes", kOk + u32(3) + f64(1) + f64(1), 0},
        {"huge count", kOk + u32(0xffffffff) + f64(1) + f64(1), 0},
        {"bytes beyond the count", kOk + u32(1) + f64(1) + f64(1) + "x", 0},
        {"not a number", kOk + u32(1) + f64(nan) + f64(1), 0},
        {"endless side", kOk + u32(1) + f64(1) + f64(inf), 0},
        {"negative side", kOk + u32(1) + f64(-5) + f64(1), 0},
        {"no size", kOk + u32(100), 1},
        {"zero width", kOk + u32(0) + u32(10) + kJpeg, 1},
        {"wider than drawn", kOk + u32(8193) + u32(10) + kJpeg, 1},
        {"more pixels than drawn", kOk + u32(8000) + u32(8000) + kJpeg, 1},
        {"not a JPEG", kOk + u32(10) + u32(10) + "GIF89a", 1},
        {"no picture", kOk + u32(10) + u32(10), 1},
        {"cut line count", kOk + std::string(2, '\0'), 2},
        {"huge line count", kOk + u32(0x7fffffff), 2},
        {"huge word count", kOk + u32(1) + u32(0x7fffffff) + word, 2},
        {"word cut", kOk + u32(1) + u32(1) + word.substr(0, word.size() - 1), 2},
        {"word text longer than the frame", kOk + u32(1) + u32(1) + f64(1) + f64(2) + f64(3) + f64(4) + u32(1000) + "ab", 2},
        {"box not a number", kOk + u32(1) + u32(1) + f64(nan) + f64(2) + f64(3) + f64(4) + u32(0), 2},
        {"bytes after the lines", kOk + u32(1) + u32(1) + word + "zz", 2},
    };
    for (const auto& c : cases) {
        // The three decoders return different types, so only their error text is carried out to
        // the common check.
        std::string error;
        if (c.kind == 0) {
            auto got = decodeSizes(c.answer);
            ASSERT_FALSE(got) << c.what;
            error = got.error();
        } else if (c.kind == 1) {
            auto got = decodePage(c.answer);
            ASSERT_FALSE(got) << c.what;
            error = got.error();
        } else {
            auto got = decodeText(c.answer);
            ASSERT_FALSE(got) << c.what;
            error = got.error();
        }
        // Every case, even an error answer without a text, ends in the same fixed message; nothing
        // from the broken frame reaches the user.
        EXPECT_EQ(error, kMalformedPdfAnswer) << c.what;
    }
}

}  // namespace
}  // namespace fq::pdfwire
