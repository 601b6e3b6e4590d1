// The frames to and from folioquill-parse. Answers come from a process that
// a document may have taken over: every malformed one must give an error
// for that document, never a crash, a huge allocation or a value out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "convert/parse_protocol.hpp"

namespace fq::parse {
namespace {

// Four bytes, lowest first: u32(100) gives 64 00 00 00 in hex. The malformed frames below are put
// together by hand with it, because the encoders would not produce them.
std::string u32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

TEST(ParseProtocol, RequestsComeBackAsSent) {
    // The length 12 is given because the text holds a NUL after four bytes; without it the string
    // would end there and the test would no longer cover binary content.
    const std::string bytes("PK\3\4\0binary\xff", 12);
    auto request = decodeRequest(encodeRequest(Kind::PictureCopy, "/home/a/b c.jpg", bytes, 1600, 900));
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->kind, Kind::PictureCopy);
    EXPECT_EQ(request->label, "/home/a/b c.jpg");
    EXPECT_EQ(request->boxWidth, 1600u);
    EXPECT_EQ(request->boxHeight, 900u);
    EXPECT_EQ(request->bytes, bytes);
    // Three broken requests: nothing at all, a first byte of 9 with zeros behind it, and a length
    // of 100 with only five bytes following.
    for (const std::string& bad : {std::string(), std::string("\x09") + u32(0) + u32(0) + u32(0),
                                  std::string("\x01") + u32(100) + "short"}) {
        EXPECT_FALSE(decodeRequest(bad)) << bad.size();
    }
}

TEST(ParseProtocol, AnswersComeBackAsSent) {
    ImageDetails details;
    // An empty pair and a value with a NUL inside show that strings travel by length and that
    // empty entries are neither dropped nor merged.
    details.exif = {{"Camera", "Nikon D70"}, {"", ""}, {"Lens", std::string("a\0b", 3)}};
    details.gps = std::array<double, 2>{-33.5, 151.25};
    auto gotDetails = decodeDetails(encodeDetails(details));
    ASSERT_TRUE(gotDetails) << gotDetails.error();
    ASSERT_EQ(gotDetails->exif.size(), 3u);
    EXPECT_EQ(gotDetails->exif[2].v, std::string("a\0b", 3));
    EXPECT_EQ(gotDetails->gps, details.gps);
    // Details without a position must come back without one, not as latitude 0 and longitude 0.
    EXPECT_FALSE(decodeDetails(encodeDetails({}))->gps);

    EXPECT_EQ(*decodeText(encodeText("line\n\nline")), "line\n\nline");
    EXPECT_EQ(*decodeText(encodeText("")), "");

    // The two valid shapes of a picture answer: a copy carries a type and bytes, while one marked
    // full carries neither, only the picture's sides.
    auto picture = decodePicture(encodePicture({false, 4000, 3000, "image/jpeg", "\xff\xd8jpeg"}));
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->data, "\xff\xd8jpeg");
    EXPECT_EQ(picture->width, 4000);
    auto full = decodePicture(encodePicture({true, 640, 480, "", ""}));
    ASSERT_TRUE(full) << full.error();
    EXPECT_TRUE(full->full);
}

// An answer starting with status byte 1 holds the error text in its remaining bytes. Each decoder
// hands that text on as its own error, so it stays apart from kMalformedAnswer.
TEST(ParseProtocol, TheWorkersErrorIsTheDocumentsError) {
    auto text = decodeText(encodeError("word/document.xml not found"));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "word/document.xml not found");
    // An endless error text is cut short.
    auto picture = decodePicture(std::string(1, '\1') + std::string(1 << 20, 'x'));
    ASSERT_FALSE(picture);
    // The answer carries 1,048,576 letters of error text. It is still accepted as an error, but
    // exactly kMaxErrorText bytes of it are kept.
    EXPECT_EQ(picture.error().size(), kMaxErrorText);
}

TEST(ParseProtocol, MalformedAnswersAreErrors) {
    // The status byte of a successful answer. It is built from a count and a character because the
    // literal "\0" would convert to an empty string.
    const std::string ok(1, '\0');
    const std::string noGps(1, '\0');
    // The eight bytes of a double as they lie in memory, with no conversion, so a NaN or an
    // out-of-range number can be placed in a frame.
    const auto dbl = [](double v) {
        std::string out(8, '\0');
        std::memcpy(out.data(), &v, 8);
        return out;
    };
    struct Case {
        const char* why;
        std::string answer;
    };
    // A details answer is the status, a count, that many pairs of length-prefixed strings, a
    // position flag and, if the flag is 1, two doubles. Each row breaks one step of this. The
    // count 4294967295 has a single byte behind it, so it must be refused before memory is set
    // aside for it; the key claims 50 bytes where six follow; latitude 91 is past 90.
    const Case details[] = {
        {"empty", ""},
        {"unknown status", "\x07"},
        {"an error with no text", "\x01"},
        {"no count", ok},
        {"a count past the bytes", ok + u32(0xffffffff) + noGps},
        {"a key past the end", ok + u32(1) + u32(50) + "Camera"},
        {"no position flag", ok + u32(0)},
        {"position flag not 0 or 1", ok + u32(0) + "\x02"},
        {"position cut short", ok + u32(0) + "\x01" + dbl(10)},
        {"latitude out of range", ok + u32(0) + "\x01" + dbl(91) + dbl(0)},
        {"longitude not a number", ok + u32(0) + "\x01" + dbl(0) + dbl(NAN)},
        {"bytes after the end", ok + u32(0) + noGps + "x"},
    };
    for (const auto& c : details) {
        auto got = decodeDetails(c.answer);
        ASSERT_FALSE(got) << c.why;
        EXPECT_EQ(got.error(), kMalformedAnswer) << c.why;
    }
    const std::string jpeg = "\xff\xd8";
    // The order is status, full flag, width, height, one byte for the type's length, the type,
    // then the picture. So "\x0a" is the 10 of image/jpeg and "\x09" the 9 of text/html, which is
    // well formed and refused for its type alone. "\xff" claims 255 bytes where ten follow.
    const Case pictures[] = {
        {"empty", ""},
        {"cut in the header", ok + std::string(1, '\0') + u32(10)},
        {"full not 0 or 1", ok + "\x02" + u32(10) + u32(10) + "\x0a" + "image/jpeg" + jpeg},
        {"no width", ok + std::string(1, '\0') + u32(0) + u32(10) + "\x0a" + "image/jpeg" + jpeg},
        {"absurd height", ok + std::string(1, '\0') + u32(10) + u32(0x7fffffff) + "\x0a" + "image/jpeg" + jpeg},
        {"a type the page would run", ok + std::string(1, '\0') + u32(10) + u32(10) + "\x09" + "text/html" + jpeg},
        {"a type past the end", ok + std::string(1, '\0') + u32(10) + u32(10) + "\xff" + "image/jpeg"},
        {"a copy with no bytes", ok + std::string(1, '\0') + u32(10) + u32(10) + "\x0a" + "image/jpeg"},
        {"full with bytes", ok + "\x01" + u32(10) + u32(10) + std::string(1, '\0') + jpeg},
    };
    for (const auto& c : pictures) {
        auto got = decodePicture(c.answer);
        ASSERT_FALSE(got) << c.why;
        EXPECT_EQ(got.error(), kMalformedAnswer) << c.why;
    }
}

// The clipboard's copy: the rows must be exactly what the sides say, and the
// sides may not claim more than the limit whatever bytes follow.
TEST(ParseProtocol, PixelsComeBackAsSentAndLiesAreErrors) {
    // Two pixels of three bytes make the six bytes here. The RGBA picture below has two pixels of
    // four bytes, hence eight.
    auto rgb = decodePixels(encodePixels({2, 1, false, "\x01\x02\x03\x04\x05\x06"}));
    ASSERT_TRUE(rgb) << rgb.error();
    EXPECT_EQ(rgb->width, 2);
    EXPECT_FALSE(rgb->alpha);
    EXPECT_EQ(rgb->rows, "\x01\x02\x03\x04\x05\x06");
    auto rgba = decodePixels(encodePixels({1, 2, true, std::string(8, '\x7f')}));
    ASSERT_TRUE(rgba) << rgba.error();
    EXPECT_TRUE(rgba->alpha);
    auto refused = decodePixels(encodeError("Unrecognized image file format"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Unrecognized image file format");
    const std::string ok(1, '\0');
    struct Case {
        const char* why;
        std::string answer;
    };
    // The rows must be exactly width x height x 3 bytes, or x 4 with alpha. For 2 x 1 without
    // alpha that is 6, so 5 and 7 both fail, and with alpha claimed it is 8, so 6 fails. The huge
    // sides are chosen with care: in 32-bit arithmetic their product wraps to 1 pixel, or 4 bytes,
    // just what follows. The flag and the letters are separate literals because "\x02abcd" would
    // be read as one long escape.
    const Case lies[] = {
        {"empty", ""},
        {"cut in the header", ok + u32(2) + u32(1)},
        {"alpha not 0 or 1", ok + u32(1) + u32(1) + "\x02" + "abcd"},
        {"no width", ok + u32(0) + u32(1) + std::string(1, '\0')},
        {"a row short", ok + u32(2) + u32(1) + std::string(1, '\0') + "abcde"},
        {"a byte over", ok + u32(2) + u32(1) + std::string(1, '\0') + "abcdefg"},
        {"sides past the limit", ok + u32(0xffffffff) + u32(0xffffffff) + std::string(1, '\1') + "abcd"},
        {"alpha claimed for RGB rows", ok + u32(2) + u32(1) + "\x01" + "abcdef"},
    };
    for (const auto& c : lies) {
        auto got = decodePixels(c.answer);
        ASSERT_FALSE(got) << c.why;
        EXPECT_EQ(got.error(), kMalformedAnswer) << c.why;
    }
}

}  // namespace
}  // namespace fq::parse
