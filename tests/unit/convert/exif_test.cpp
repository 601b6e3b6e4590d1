/*
 * Checks how photo metadata becomes labelled lines and an optional position. The first half calls
 * the formatting rules directly with numbers and strings, then detailsFrom, which puts a set of
 * readings into ordered lines. The second half writes real pictures with Exiv2 and reads them back
 * through readExif. Those tests start from cameraData, whose expected result is kCameraLines, so
 * the two have to be changed together; the tag cases alter one part of that set and expect the
 * other lines to stay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "convert/exif.hpp"
#include "convert/exif_format.hpp"
#include "support/temp_folder.hpp"

namespace fq {

// Printed by value in failure messages.
inline std::ostream& operator<<(std::ostream& os, const KV& kv) { return os << kv.k << "=" << kv.v; }
// Lets whole vectors of lines be compared. It stands outside the unnamed namespace because the
// comparison inside std::vector finds it by argument-dependent lookup, which does not look in
// there.
inline bool operator==(const KV& a, const KV& b) { return a.k == b.k && a.v == b.v; }

namespace {

using testing::TempFolder;
using Lines = std::vector<KV>;
// Every ordered comparison with NaN is false, so a rule that only rejected x <= 0 would let it
// through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- The formatting rules ----

struct NumberCase {
    double in;
    // No value means that the reading is refused and gets no line.
    std::optional<std::string> out;
};

// Uses EXPECT, so one wrong case does not hide the others; the rule's name and the input identify
// it in the message.
void checkAll(const char* rule, std::function<std::optional<std::string>(double)> format,
              const std::vector<NumberCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(format(c.in), c.out) << rule << "(" << c.in << ")";
}

TEST(ExifFormat, Exposure) {
    // Below one second the result is 1 over the rounded reciprocal: 0.3 gives 3.33 and so "1/3 s",
    // and 0.8 gives 1.25 and so "1/1 s". From one second up the value itself is shown with at most
    // one decimal. The last input is the smallest positive double, whose reciprocal overflows to
    // infinity.
    checkAll("exposure", exif::formatExposure,
             {{1.0 / 250, "1/250 s"},
              {0.3, "1/3 s"},
              {0.8, "1/1 s"},  // under a second it is always a fraction
              {0.4, "1/3 s"},  // 2.5 rounds away from zero
              {1.0 / 3, "1/3 s"},
              {0.0004, "1/2500 s"},
              {1, "1 s"},
              {2.5, "2.5 s"},
              {30, "30 s"},
              {1.25, "1.2 s"},  // an exact tie goes to the even digit
              {0, std::nullopt},
              {-2, std::nullopt},
              {kNaN, std::nullopt},
              {kInf, std::nullopt},
              {4.9e-324, std::nullopt}});  // its reciprocal is no number
}

TEST(ExifFormat, ApertureIsoFocalLength) {
    checkAll("aperture", exif::formatAperture, {{2.8, "f/2.8"}, {8, "f/8"}, {1.4, "f/1.4"}, {0, std::nullopt}});
    // The ISO value is cut, not rounded: 99.9 gives "99".
    checkAll("iso", exif::formatIso, {{400, "400"}, {6400, "6400"}, {99.9, "99"}, {0, std::nullopt}});
    // 4.25 is exact in binary and a true tie, so it goes to the even digit. 4.35 is stored
    // slightly below its decimal value and therefore rounds down to 4.3.
    checkAll("focal length", exif::formatFocalLength,
             {{50, "50 mm"}, {4.25, "4.2 mm"}, {4.35, "4.3 mm"}, {12.0, "12 mm"}, {0, std::nullopt}});
}

TEST(ExifFormat, OneDecimalDropsOnlyABareTrailingPointZero) {
    // Rounding comes first and a resulting ".0" is dropped afterwards: 99.96 becomes "100.0" and
    // then "100", with the zeros of the whole number kept. Of the exact ties, 10.25 goes down to
    // 10.2 and 3.75 up to 3.8, each to the even digit.
    const std::pair<double, const char*> cases[] = {
        {2.0, "2"}, {12.0, "12"}, {2.04, "2"}, {0.96, "1"}, {99.96, "100"}, {10.25, "10.2"}, {10.35, "10.3"},
        {2.5, "2.5"}, {100.05, "100"}, {3.75, "3.8"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(exif::oneDecimal(x), text) << x;
}

TEST(ExifFormat, Orientation) {
    // Fractions are cut, so 6.7 counts as 6 and 1.9 as 1, which is upright and needs no label. 8.5
    // is refused although cutting would give 8, so the range has to be checked before the cut.
    checkAll("orientation", exif::orientationLabel,
             {{1, std::nullopt},
              {2, "mirrored"},
              {3, "rotated 180°"},
              {4, "flipped"},
              {5, "rotated 90° and mirrored"},
              {6, "rotated 90° clockwise"},
              {6.7, "rotated 90° clockwise"},
              {7, "rotated 90° and flipped"},
              {8, "rotated 90° anticlockwise"},
              {8.5, std::nullopt},
              {1.9, std::nullopt},
              {0, std::nullopt},
              {9, std::nullopt},
              {kNaN, std::nullopt}});
}

TEST(ExifFormat, CameraName) {
    // The make is left out when the model already begins with it. The second case shows that the
    // first word of the make is enough for that. Otherwise the two are joined with a space, and an
    // empty half leaves no stray space.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Canon", "Canon EOS R5", "Canon EOS R5"},
        {"NIKON CORPORATION", "NIKON Z 6", "NIKON Z 6"},
        {"Apple", "iPhone 13", "Apple iPhone 13"},
        {"SONY", "ILCE-7M3", "SONY ILCE-7M3"},
        {"samsung", "SAMSUNG Galaxy", "SAMSUNG Galaxy"},  // compared without case
        {"OLYMPUS IMAGING CORP.", "E-M10", "OLYMPUS IMAGING CORP. E-M10"},
        {"", "X100V", "X100V"},
        {"FUJIFILM", "", "FUJIFILM"},
        {"", "", ""},
    };
    for (const auto& [make, model, name] : cases) EXPECT_EQ(exif::cameraName(make, model), name) << make << "|" << model;
}

TEST(ExifFormat, Taken) {
    // The layout is strict: other separators, missing seconds or even one trailing space refuse
    // the whole value. Days are checked against the calendar, with century years leap only when
    // divisible by 400, so 29 February passes in 2000 but not in 1900. The day loses its leading
    // zero, the time keeps its own.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2024:03:05 14:07:09", "5 Mar 2024, 14:07:09"},
        {"2024:12:31 23:59:59", "31 Dec 2024, 23:59:59"},
        {"2024:02:29 00:00:00", "29 Feb 2024, 00:00:00"},
        {"2000:02:29 08:05:00", "29 Feb 2000, 08:05:00"},
        {"0000:00:00 00:00:00", std::nullopt},
        {"2023:02:29 12:00:00", std::nullopt},
        {"1900:02:29 12:00:00", std::nullopt},
        {"2024:04:31 12:00:00", std::nullopt},
        {"2024:13:01 12:00:00", std::nullopt},
        {"2024:03:05 24:00:00", std::nullopt},
        {"2024:03:05 14:60:00", std::nullopt},
        {"2024-03-05 14:07:09", std::nullopt},
        {"2024:03:05 14:07", std::nullopt},
        {"2024:03:05 14:07:09 ", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(exif::formatTaken(in), out) << "'" << in << "'";
}

TEST(ExifFormat, TextTrimming) {
    // The lengths are given explicitly because a string built from a bare literal would end at the
    // first NUL.
    EXPECT_EQ(exif::trimText(std::string("Canon \0\0", 8)), "Canon");
    EXPECT_EQ(exif::trimText(std::string("\0 Canon\t\0", 9)), "Canon");
    // Padding after a NUL goes with it; white space is trimmed after the cut.
    EXPECT_EQ(exif::trimText(std::string("WWL ION230\0F", 12)), "WWL ION230");
    // Leading NULs are skipped before the text is cut at the next one; cutting first would leave
    // nothing.
    EXPECT_EQ(exif::trimText(std::string("\0\0Nikon \0\0junk\0", 16)), "Nikon");
    // Only NULs are skipped ahead of the cut, not white space. The cut therefore leaves a single
    // space, which is trimmed to nothing, and the "x" behind the NUL does not come back.
    EXPECT_EQ(exif::trimText(std::string(" \0 x", 4)), "");
    EXPECT_EQ(exif::trimText(std::string("\0\0", 2)), "");
    // All quotes at both ends go, however many there are, while the one inside stays.
    EXPECT_EQ(exif::trimQuotes("\"\"quoted\" text\""), "quoted\" text");
}

TEST(ExifFormat, LinesInTheirOrderOnlyWithValues) {
    exif::Readings r;
    r.make = "Canon";
    r.model = "Canon EOS R5";
    r.lens = "RF24-105mm F4 L IS USM";
    r.taken = "2024:03:05 14:07:09";
    r.exposureTime = 1.0 / 250;
    r.fNumber = 2.8;
    r.iso = 400;
    r.focalLength = 50;
    r.orientation = 6;
    r.software = "Firmware 1.8.1";
    r.position = std::array<double, 2>{48.85837, 2.294481};
    // Make and model share one line, and the lines follow a fixed order that does not depend on
    // the order of assignment above.
    const ImageDetails full = exif::detailsFrom(r);
    EXPECT_EQ(full.exif, (Lines{{"Camera", "Canon EOS R5"},
                                {"Lens", "RF24-105mm F4 L IS USM"},
                                {"Taken", "5 Mar 2024, 14:07:09"},
                                {"Exposure", "1/250 s"},
                                {"Aperture", "f/2.8"},
                                {"ISO", "400"},
                                {"Focal length", "50 mm"},
                                {"Orientation", "rotated 90° clockwise"},
                                {"Software", "Firmware 1.8.1"},
                                {"Location", "48.858370, 2.294481"}}));
    ASSERT_TRUE(full.gps);
    // The position is handed on as the exact doubles; only the Location line is rounded to six
    // decimals.
    EXPECT_EQ((*full.gps)[0], 48.85837);
    EXPECT_EQ((*full.gps)[1], 2.294481);

    // Out-of-range values drop their own line only.
    r.taken = "0000:00:00 00:00:00";
    r.iso = 0;
    r.orientation = 1;
    r.lens.clear();
    // Zero on both axes counts as no position, and the negative zero must not get past that test.
    // It compares equal to 0.0.
    r.position = std::array<double, 2>{0.0, -0.0};
    const ImageDetails some = exif::detailsFrom(r);
    EXPECT_EQ(some.exif, (Lines{{"Camera", "Canon EOS R5"},
                                {"Exposure", "1/250 s"},
                                {"Aperture", "f/2.8"},
                                {"Focal length", "50 mm"},
                                {"Software", "Firmware 1.8.1"}}));
    EXPECT_FALSE(some.gps);

    // Readings left at their defaults count as absent, so nothing is printed for them.
    EXPECT_TRUE(exif::detailsFrom({}).exif.empty());
}

TEST(ExifFormat, PositionOnOneAxisOnlyIsStillShown) {
    exif::Readings r;
    // One axis other than zero is enough to make a position. The latitude is a negative zero that
    // should print as "0.000000", without a minus sign.
    r.position = std::array<double, 2>{-0.0, -0.5};  // on the equator, west of Greenwich
    const ImageDetails d = exif::detailsFrom(r);
    EXPECT_EQ(d.exif, (Lines{{"Location", "0.000000, -0.500000"}}));
    ASSERT_TRUE(d.gps);
    // Checked by its sign bit, because -0.0 == 0.0 would hide a sign that was left in.
    EXPECT_FALSE(std::signbit((*d.gps)[0]));
}

// ---- Reading real files ----

// A 1x1 grey TIFF: header, one directory of eight entries, one pixel.
std::string tinyTiff() {
    // The header says little-endian, the TIFF mark 42, and a directory starting at offset 8. The
    // length is explicit because of the NULs.
    std::string t("II*\0\x08\0\0\0", 8);
    // Appends the low byte first, to match the byte order declared in the header; u32 likewise
    // writes its low half first.
    auto u16 = [&](uint16_t v) { t += static_cast<char>(v & 0xFF), t += static_cast<char>(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // Every entry takes 12 bytes: tag, type, a count of one and a value field of four bytes. A
    // short (type 3) fills the first two bytes of that field and needs two zero bytes after it; a
    // long (type 4) fills it all.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag), u16(type), u32(1);
        type == 3 ? (u16(static_cast<uint16_t>(value)), u16(0)) : u32(value);
    };
    // Header 8, entry count 2, eight entries of 12 and the 4-byte link to a next directory make
    // 110. Adding an entry changes this sum as well as the count written below.
    const uint32_t pixelAt = 8 + 2 + 8 * 12 + 4;
    u16(8);
    entry(0x100, 3, 1);        // width
    entry(0x101, 3, 1);        // height
    entry(0x102, 3, 8);        // bits per sample
    entry(0x103, 3, 1);        // no compression
    entry(0x106, 3, 1);        // black is zero
    entry(0x111, 4, pixelAt);  // strip offset
    entry(0x116, 3, 1);        // rows per strip
    entry(0x117, 4, 1);        // strip byte count
    // A zero link ends the chain of directories, and the pixel then lands exactly at pixelAt.
    u32(0);
    t += '\x80';
    return t;
}

// Makes a bare picture of the given type first and adds the metadata in a second pass. Exiv2
// reports errors by exception, which would end the calling test as a failure.
void writePicture(const std::string& path, int type, const Exiv2::ExifData& data) {
    if (type == Exiv2::ImageType::tiff) {
        std::ofstream(path, std::ios::binary) << tinyTiff();
    } else {
        Exiv2::ImageFactory::create(type, path);  // a blank picture of that type
    }
    // The type is recognised from the file's content, so a path without an extension works too.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->setExifData(data);
    // setExifData changes only the object in memory; this call puts the tags into the file.
    image->writeMetadata();
}

// Takes a std::string so that NULs inside the value reach the tag, as the padding cases need.
Exiv2::AsciiValue ascii(const std::string& raw) {
    Exiv2::AsciiValue v;
    v.read(raw);
    return v;
}

// Builds a value of an exact Exiv2 type from its text form, with components separated by spaces:
// "51/1 30/1 2646/100" gives three rationals.
template <class V>
V parsed(const std::string& text) {
    V v;
    v.read(text);
    return v;
}

// The full set that the file tests start from. Assigning through operator[] adds a missing key,
// and the C++ type of the value picks the EXIF type, such as uint16_t for a short.
Exiv2::ExifData cameraData() {
    Exiv2::ExifData d;
    // The trailing space and NULs test the trimming: left in, they would spoil the comparison with
    // the model's beginning and the make would appear twice.
    d["Exif.Image.Make"] = ascii(std::string("Canon \0\0", 8));
    d["Exif.Image.Model"] = ascii("Canon EOS R5");
    d["Exif.Photo.LensModel"] = ascii("RF50mm F1.8 STM");
    d["Exif.Photo.DateTimeOriginal"] = ascii("2024:03:05 14:07:09");
    // Differs from the original date on purpose, so the Taken line shows which of the two was
    // used.
    d["Exif.Image.DateTime"] = ascii("2024:03:06 09:00:00");
    d["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    d["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    d["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    d["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    d["Exif.Image.Orientation"] = uint16_t(6);
    d["Exif.Image.Software"] = ascii("Firmware 1.8.1");
    d["Exif.GPSInfo.GPSLatitudeRef"] = ascii("N");
    // 51 degrees, 30 minutes and 26.46 seconds: 51 + 0.5 + 0.00735 = 51.50735.
    d["Exif.GPSInfo.GPSLatitude"] = parsed<Exiv2::URationalValue>("51/1 30/1 2646/100");
    // West makes the longitude negative: 7/60 + 39.93/3600 is 0.127758 when rounded, shown as
    // -0.127758.
    d["Exif.GPSInfo.GPSLongitudeRef"] = ascii("W");
    d["Exif.GPSInfo.GPSLongitude"] = parsed<Exiv2::URationalValue>("0/1 7/1 3993/100");
    return d;
}

// What readExif gives for cameraData. The tag cases count their unaffected lines from here, which
// relies on each label occurring once.
const Lines kCameraLines = {{"Camera", "Canon EOS R5"},
                            {"Lens", "RF50mm F1.8 STM"},
                            {"Taken", "5 Mar 2024, 14:07:09"},
                            {"Exposure", "1/250 s"},
                            {"Aperture", "f/2.8"},
                            {"ISO", "400"},
                            {"Focal length", "50 mm"},
                            {"Orientation", "rotated 90° clockwise"},
                            {"Software", "Firmware 1.8.1"},
                            {"Location", "51.507350, -0.127758"}};

class ReadExifFile : public ::testing::TestWithParam<int> {};

TEST_P(ReadExifFile, GivesEveryLineAndThePositionUnrounded) {
    TempFolder dir;
    const std::string path = dir.path("photo");
    writePicture(path, GetParam(), cameraData());
    const ImageDetails d = readExif(path);
    EXPECT_EQ(d.exif, kCameraLines);
    ASSERT_TRUE(d.gps);
    // EXPECT_EQ compares doubles exactly. The sum is therefore written out as degrees, then
    // minutes over 60, then seconds over 3600, since another order of operations could differ in
    // the last bit.
    EXPECT_EQ((*d.gps)[0], 51.0 + 30.0 / 60 + (2646.0 / 100) / 3600);
    EXPECT_EQ((*d.gps)[1], -(0.0 + 7.0 / 60 + (3993.0 / 100) / 3600));
}

INSTANTIATE_TEST_SUITE_P(JpegAndTiff, ReadExifFile, ::testing::Values(Exiv2::ImageType::jpeg, Exiv2::ImageType::tiff),
                         [](const auto& info) { return info.param == Exiv2::ImageType::jpeg ? "Jpeg" : "Tiff"; });

// One tag changed from the full set, and the line it gives (nullopt: no line).
struct TagCase {
    const char* name;
    // Works on a fresh cameraData. The cases that erase a tag rely on it being there, because
    // erasing the end iterator that findKey returns for a missing key is undefined.
    std::function<void(Exiv2::ExifData&)> change;
    // The one line that the change may affect.
    const char* label;
    std::optional<std::string> line;
};

class ReadExifTag : public ::testing::TestWithParam<TagCase> {};

// Looks at two things: the line under the label has the expected text or is absent, and the number
// of the remaining lines is unchanged. A change that removed an unrelated line would fail the
// second check.
TEST_P(ReadExifTag, ReadsByTheTypeRules) {
    TempFolder dir;
    const std::string path = dir.path("photo.jpg");
    Exiv2::ExifData data = cameraData();
    GetParam().change(data);
    writePicture(path, Exiv2::ImageType::jpeg, data);
    const ImageDetails d = readExif(path);
    std::optional<std::string> got;
    size_t others = 0;
    for (const auto& kv : d.exif) {
        if (kv.k == GetParam().label) {
            got = kv.v;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(got, GetParam().line);
    size_t expectedOthers = 0;
    // Adds 0 or 1 per line. With ten lines and one matching label this gives 9.
    for (const auto& kv : kCameraLines) expectedOthers += kv.k != GetParam().label;
    EXPECT_EQ(others, expectedOthers) << "the other lines stay";
}

// The stored type decides as much as the value. An exposure of "1/250" as text gives no line,
// while signed rationals, floats and doubles are read as numbers. Zero denominators give no line.
// An orientation stored as undefined bytes is not taken as a number, and a lens name stored as
// bytes shows Exiv2's listing "65 66", not the letters. An original date that is present but
// invalid blocks the fallback to the other date; only a missing one allows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadExifTag,
    ::testing::Values(
        TagCase{"ExposureAsDecimalRational", [](auto& d) { d["Exif.Photo.ExposureTime"] = Exiv2::URational(3, 10); },
                "Exposure", "1/3 s"},
        TagCase{"ExposureAboveOneSecond", [](auto& d) { d["Exif.Photo.ExposureTime"] = Exiv2::URational(5, 2); },
                "Exposure", "2.5 s"},
        TagCase{"ExposureZeroDenominator", [](auto& d) { d["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 0); },
                "Exposure", std::nullopt},
        TagCase{"ExposureAsText", [](auto& d) { d["Exif.Photo.ExposureTime"] = ascii("1/250"); }, "Exposure",
                std::nullopt},
        TagCase{"ExposureAsSignedRational",
                [](auto& d) { d["Exif.Photo.ExposureTime"] = parsed<Exiv2::RationalValue>("1/60"); }, "Exposure",
                "1/60 s"},
        TagCase{"ApertureWhole", [](auto& d) { d["Exif.Photo.FNumber"] = Exiv2::URational(8, 1); }, "Aperture",
                "f/8"},
        TagCase{"FocalLengthTie", [](auto& d) { d["Exif.Photo.FocalLength"] = Exiv2::URational(17, 4); },
                "Focal length", "4.2 mm"},
        TagCase{"FocalLengthAsDouble",
                [](auto& d) { d["Exif.Photo.FocalLength"] = parsed<Exiv2::DoubleValue>("4.25"); }, "Focal length",
                "4.2 mm"},
        TagCase{"FocalLengthAsFloat",
                [](auto& d) { d["Exif.Photo.FocalLength"] = parsed<Exiv2::FloatValue>("35"); }, "Focal length",
                "35 mm"},
        TagCase{"IsoZero", [](auto& d) { d["Exif.Photo.ISOSpeedRatings"] = uint16_t(0); }, "ISO", std::nullopt},
        TagCase{"IsoAsLong", [](auto& d) { d["Exif.Photo.ISOSpeedRatings"] = uint32_t(102400); }, "ISO", "102400"},
        TagCase{"IsoFirstOfSeveral",
                [](auto& d) { d["Exif.Photo.ISOSpeedRatings"] = parsed<Exiv2::UShortValue>("800 1600"); }, "ISO",
                "800"},
        TagCase{"OrientationUpright", [](auto& d) { d["Exif.Image.Orientation"] = uint16_t(1); }, "Orientation",
                std::nullopt},
        TagCase{"OrientationUndefinedBytes",
                [](auto& d) { d["Exif.Image.Orientation"] = parsed<Exiv2::DataValue>("6"); }, "Orientation",
                std::nullopt},
        TagCase{"DateOfZeros", [](auto& d) { d["Exif.Photo.DateTimeOriginal"] = ascii("0000:00:00 00:00:00"); },
                "Taken", std::nullopt},  // the other date is not consulted when this one is there
        TagCase{"DateFallsBackWhenMissing",
                [](auto& d) { d.erase(d.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"))); }, "Taken",
                "6 Mar 2024, 09:00:00"},
        TagCase{"DateWithNulPadding",
                [](auto& d) { d["Exif.Photo.DateTimeOriginal"] = ascii(std::string("2024:03:05 14:07:09\0\0", 21)); },
                "Taken", "5 Mar 2024, 14:07:09"},
        TagCase{"MakeOnly", [](auto& d) { d.erase(d.findKey(Exiv2::ExifKey("Exif.Image.Model"))); }, "Camera",
                "Canon"},
        TagCase{"ModelWithAnInnerNul",
                [](auto& d) { d["Exif.Image.Model"] = ascii(std::string("WWL ION230\0F", 12)); }, "Camera",
                "Canon WWL ION230"},
        TagCase{"SoftwareWithPaddingAfterANul",
                [](auto& d) { d["Exif.Image.Software"] = ascii(std::string("Ver.1.00 \0\x01\x02 garbage", 22)); },
                "Software", "Ver.1.00"},
        TagCase{"MakeAndModelDiffer", [](auto& d) { d["Exif.Image.Make"] = ascii("Apple"), d["Exif.Image.Model"] = ascii("iPhone 13"); },
                "Camera", "Apple iPhone 13"},
        TagCase{"LensAsBytesGivesTheReadersText",
                [](auto& d) { d["Exif.Photo.LensModel"] = parsed<Exiv2::DataValue>("65 66"); }, "Lens", "65 66"},
        TagCase{"SoftwareBlank", [](auto& d) { d["Exif.Image.Software"] = ascii(std::string("  \0", 3)); },
                "Software", std::nullopt},
        TagCase{"PositionOfZeros",
                [](auto& d) {
                    // The references N and W stay from the full set, so a negated longitude of
                    // zero must still count as zero.
                    d["Exif.GPSInfo.GPSLatitude"] = parsed<Exiv2::URationalValue>("0/1 0/1 0/1");
                    d["Exif.GPSInfo.GPSLongitude"] = parsed<Exiv2::URationalValue>("0/1 0/1 0/1");
                },
                "Location", std::nullopt},
        TagCase{"PositionSouthEast",
                [](auto& d) {
                    // South turns the latitude negative: 33 + 51/60 + 35.40/3600 = 33.859833. East
                    // leaves the longitude positive: 151 + 12/60 + 34.20/3600 = 151.2095.
                    d["Exif.GPSInfo.GPSLatitudeRef"] = ascii("S");
                    d["Exif.GPSInfo.GPSLatitude"] = parsed<Exiv2::URationalValue>("33/1 51/1 3540/100");
                    d["Exif.GPSInfo.GPSLongitudeRef"] = ascii("E");
                    d["Exif.GPSInfo.GPSLongitude"] = parsed<Exiv2::URationalValue>("151/1 12/1 3420/100");
                },
                "Location", "-33.859833, 151.209500"},
        TagCase{"PositionWithTwoValues",
                [](auto& d) { d["Exif.GPSInfo.GPSLatitude"] = parsed<Exiv2::URationalValue>("51/1 30/1"); },
                "Location", std::nullopt},
        TagCase{"PositionZeroDenominator",
                [](auto& d) { d["Exif.GPSInfo.GPSLongitude"] = parsed<Exiv2::URationalValue>("0/1 7/0 3993/100"); },
                "Location", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The tag cases look only at the lines, so the missing gps value for a position of zeros is
// checked here.
TEST(ReadExif, PositionOfZerosLeavesNoPosition) {
    TempFolder dir;
    const std::string path = dir.path("zero.jpg");
    Exiv2::ExifData data = cameraData();
    data["Exif.GPSInfo.GPSLatitude"] = parsed<Exiv2::URationalValue>("0/1 0/1 0/1");
    data["Exif.GPSInfo.GPSLongitude"] = parsed<Exiv2::URationalValue>("0/1 0/1 0/1");
    writePicture(path, Exiv2::ImageType::jpeg, data);
    EXPECT_FALSE(readExif(path).gps);
}

TEST(ReadExif, NothingFromOtherPicturesOrBrokenOnes) {
    TempFolder dir;
    const std::string png = dir.path("screenshot.png");
    // Carries the same tags as the working pictures, so an empty result comes from the type of the
    // file and not from a lack of data.
    writePicture(png, Exiv2::ImageType::png, cameraData());  // exiv2 could read it back, we do not look

    const std::string plainJpeg = dir.path("plain.jpg");
    // A blank picture with no EXIF segment at all, as opposed to the damaged ones below.
    Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, plainJpeg);

    const std::string full = dir.path("full.jpg");
    writePicture(full, Exiv2::ImageType::jpeg, cameraData());
    std::ifstream in(full, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Finds the identifier at the start of the EXIF segment; the cut and the overwriting below are
    // both measured from it.
    const size_t app1 = bytes.find("Exif");
    ASSERT_NE(app1, std::string::npos);
    const std::string cut = dir.write("cut.jpg", bytes.substr(0, app1 + 40));  // ends inside its EXIF segment
    std::string scrambled = bytes;
    // "Exif" and two NULs take 6 bytes, and the next 8 are the TIFF header with byte order, mark
    // and directory offset. Without them the tags behind cannot be located.
    for (size_t i = app1 + 6; i < app1 + 14; ++i) scrambled[i] = 'x';  // no TIFF header any more
    const std::string garbled = dir.write("garbled.jpg", scrambled);

    // Text, an empty file, a missing file and a folder join the damaged pictures. readExif has no
    // error result, so each must come back as empty details and not as an exception.
    const std::string paths[] = {png,
                                 plainJpeg,
                                 cut,
                                 garbled,
                                 dir.write("text.jpg", "not a picture\n"),
                                 dir.write("empty.jpg", ""),
                                 dir.path("missing.jpg"),
                                 dir.root() + "/"};
    for (const auto& p : paths) {
        const ImageDetails d = readExif(p);
        // d.exif[0] is evaluated only when the check fails, and then there is at least one line.
        EXPECT_TRUE(d.exif.empty()) << p << " gave " << d.exif.size() << " lines, the first " << d.exif[0];
        EXPECT_FALSE(d.gps) << p;
    }
    // The control: without it the loop would also pass if writePicture stored nothing or readExif
    // always returned empty details.
    ASSERT_FALSE(readExif(full).exif.empty()) << "the unbroken picture does give details";
}

}  // namespace
}  // namespace fq
