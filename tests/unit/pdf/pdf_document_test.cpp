/*
 * Writes small PDFs into a temporary folder, opens them and compares page sizes, drawn pictures,
 * words and error texts with known values. Each document is opened first, and the test stops there
 * if that fails, since the later calls go through the opened object. Drawn pages come back as JPEG
 * bytes, which a small decoder here turns into RGB so that single pixels can be compared. The last
 * test needs no file: it checks only the arithmetic that turns a page size and a wished width into
 * pixels.
 */
#include "pdfdraw/pdf_document.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <cstring>
#include <fstream>
#include <thread>

#include "support/make_pdf.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

using testing::PdfPageSpec;
using testing::TempFolder;
using testing::writePdf;

// The picture decoded to RGB rows, with its size.
struct Rgb {
    int width = 0, height = 0;
    std::vector<unsigned char> data;
    // Rows follow each other from the top, three bytes a pixel: in a picture 800 wide, (10, 10)
    // starts at byte (10 * 800 + 10) * 3 = 24030. Nothing checks the range, so x and y must lie
    // inside the picture.
    std::array<int, 3> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {data[i], data[i + 1], data[i + 2]};
    }
};

// Decodes in the order libjpeg demands: create, source, header, start, rows, finish, destroy. The
// source only points into the string, which must therefore outlive the decoding.
Rgb decodeJpeg(const std::string& jpeg) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    // The standard handler exits the process on a fatal decoding error, which is why there is no
    // failure to return.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // This must come after the header is read, which sets a default, and before decompression
    // starts, which fixes the output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Rgb out{static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
    out.data.resize(static_cast<size_t>(out.width) * out.height * 3);
    // jpeg_read_scanlines moves output_scanline forward itself, so the loop needs no counter and
    // each row lands at its own offset.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data.data() + static_cast<size_t>(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// JPEG is lossy, so colours are compared with a tolerance of 12 for each channel: 255 may come
// back as 243, but not as 242.
bool near(std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(got[i] - want[i]) > 12) return false;
    }
    return true;
}

TEST(PdfDocument, KnowsEveryPageSizeWithoutDrawing) {
    TempFolder dir;
    const auto path = dir.path("sizes.pdf");
    writePdf(path, {{595, 842, {}, false}, {842, 595, {}, false}, {200, 100, {}, false}});
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc) << doc.error();
    const auto& pages = (*doc)->pages();
    ASSERT_EQ(pages.size(), 3u);
    const double want[3][2] = {{595, 842}, {842, 595}, {200, 100}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pages[i].width, want[i][0], 0.01) << "page " << i + 1;
        EXPECT_NEAR(pages[i].height, want[i][1], 0.01) << "page " << i + 1;
    }
}

TEST(PdfDocument, DrawsThePageAtTheAskedWidthAsAJpeg) {
    TempFolder dir;
    const auto path = dir.path("square.pdf");
    writePdf(path, {{400, 200, {}, true}});
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc) << doc.error();
    auto pic = (*doc)->render(0, 800);  // 2 pixels per point
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_EQ(pic->width, 800);
    EXPECT_EQ(pic->height, 400);
    ASSERT_GT(pic->jpeg.size(), 4u);
    EXPECT_EQ(pic->jpeg.substr(0, 3), "\xFF\xD8\xFF");
    const Rgb rgb = decodeJpeg(pic->jpeg);
    // The pixel checks below index by this size, so a wrong one must stop the test first.
    ASSERT_EQ(rgb.width, 800);
    ASSERT_EQ(rgb.height, 400);
    // the square covers points 50..150, pixels 100..300, from the top; the rest is white
    EXPECT_TRUE(near(rgb.at(200, 200), {255, 0, 0}));
    EXPECT_TRUE(near(rgb.at(10, 10), {255, 255, 255}));
    EXPECT_TRUE(near(rgb.at(200, 390), {255, 255, 255})) << "the page's bottom is not mirrored up";
    EXPECT_TRUE(near(rgb.at(700, 350), {255, 255, 255}));
}

TEST(PdfDocument, GivesTheTextLineByLineWithWordBoxes) {
    TempFolder dir;
    const auto path = dir.path("text.pdf");
    writePdf(path, {{595, 842, {{72, 100, "Hello PDF world"}, {72, 200, "Second line"}}, false}});
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc) << doc.error();
    auto lines = (*doc)->text(0);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), 2u);
    std::vector<std::vector<std::string>> words;
    for (const auto& l : *lines) {
        // One inner list for each line keeps the line breaks in the comparison, not just the order
        // of the words.
        words.emplace_back();
        for (const auto& w : l) words.back().push_back(w.text);
    }
    EXPECT_EQ(words, (std::vector<std::vector<std::string>>{{"Hello", "PDF", "world"}, {"Second", "line"}}));
    // boxes from the top-left: the first word starts at x 72, above its baseline at 100
    const auto& hello = (*lines)[0][0];
    EXPECT_NEAR(hello.x, 72, 2);
    EXPECT_LT(hello.y, 100);
    EXPECT_GT(hello.y + hello.h, 95);
    EXPECT_GT(hello.h, 10);
    EXPECT_LT(hello.h, 30);
    EXPECT_LT(hello.x + hello.w, (*lines)[0][1].x) << "words in order, apart";
    EXPECT_GT((*lines)[1][0].y, hello.y + hello.h) << "the second line lies below";
}

TEST(PdfDocument, APageWithoutTextHasNoLines) {
    TempFolder dir;
    const auto path = dir.path("blank.pdf");
    writePdf(path, {{300, 300, {}, true}});
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc) << doc.error();
    auto lines = (*doc)->text(0);
    ASSERT_TRUE(lines) << lines.error();
    EXPECT_TRUE(lines->empty());
}

TEST(PdfDocument, ThousandsOfPagesOpenWithTheirSizes) {
    TempFolder dir;
    const auto path = dir.path("long.pdf");
    std::vector<PdfPageSpec> pages(3000, PdfPageSpec{300, 400, {}, false});
    // Only the last page differs in size and has text, so an answer taken from another page would
    // show.
    pages[2999] = {500, 100, {{10, 50, "last"}}, false};
    writePdf(path, pages);
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ((*doc)->pages().size(), 3000u);
    EXPECT_NEAR((*doc)->pages()[2999].width, 500, 0.01);
    auto lines = (*doc)->text(2999);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0][0].text, "last");
}

// Files that are not PDFs, or not readable ones, each with its error.
TEST(PdfDocument, RefusesWhatItCannotShowWithItsReason) {
    TempFolder dir;
    const auto good = dir.path("good.pdf");
    writePdf(good, {{595, 842, {{72, 100, "secret text"}}, false}});
    std::ifstream in(good, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dir.write("text.pdf", "just some words, no PDF at all\n");
    dir.write("damaged.pdf", "%PDF-1.5\n" + std::string(2000, 'x') + "\n%%EOF\n");
    dir.write("empty.pdf", "");
    // Twenty bytes keep the start of a real PDF but none of its pages, so this counts as damaged,
    // while the empty file is no PDF at all.
    dir.write("cut.pdf", bytes.substr(0, 20));
    const std::string locked = dir.path("locked.pdf");
    // The shell returns 0 only if it finds qpdf; without it there is no locked file and its case
    // is left out.
    const bool haveQpdf = std::system("command -v qpdf >/dev/null") == 0;
    if (haveQpdf) {
        const std::string cmd = "qpdf --encrypt user owner 256 -- '" + good + "' '" + locked + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    struct Case {
        std::string path;
        std::string error;  // the start of the error text
    };
    std::vector<Case> cases = {
        {dir.path("missing.pdf"), "file not found: " + dir.path("missing.pdf")},
        {dir.path("text.pdf"), "not a PDF file: " + dir.path("text.pdf")},
        {dir.path("empty.pdf"), "not a PDF file: "},
        {dir.root(), "not a PDF file: "},
        {dir.path("damaged.pdf"), "this PDF is damaged and cannot be shown: "},
        {dir.path("cut.pdf"), "this PDF is damaged and cannot be shown: "},
    };
    if (haveQpdf) cases.push_back({locked, "this PDF is protected by a password"});
    for (const auto& c : cases) {
        auto doc = PdfDocument::open(c.path);
        ASSERT_FALSE(doc) << c.path;
        // rfind from position 0 can match only at the start, so this asks whether the error begins
        // with the expected text; what follows may vary.
        EXPECT_EQ(doc.error().rfind(c.error, 0), 0u) << c.path << ": " << doc.error();
    }
    // Skipping comes last, so that the other cases have run by then.
    if (!haveQpdf) GTEST_SKIP() << "qpdf is not installed: the password case was not run";
}

TEST(PdfDocument, PagesOutsideTheDocumentAreErrors) {
    TempFolder dir;
    const auto path = dir.path("two.pdf");
    writePdf(path, {{300, 300, {}, false}, {300, 300, {}, false}});
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc) << doc.error();
    for (int index : {-1, 2, 1000}) {
        auto pic = (*doc)->render(index, 100);
        ASSERT_FALSE(pic) << index;
        // The message counts pages from one as a reader does: index 2 is reported as page 3, and
        // -1 as page 0.
        EXPECT_EQ(pic.error(), "no such page: " + std::to_string(index + 1));
        EXPECT_FALSE((*doc)->text(index)) << index;
    }
}

TEST(PdfPictureSize, KeepsProportionsWithinTheLimits) {
    struct Case {
        PdfPageSize page;
        int width;
        std::pair<int, int> want;
    };
    // The limits scale both sides together. For 100x10000 at width 1000 the height would be
    // 100000; cut to 8192, it leaves a width of 81.92, rounded to 82. For the square, the root of
    // 40 million is about 6324.6, hence 6325.
    const Case cases[] = {
        {{595, 842}, 595, {595, 842}},
        {{600, 300}, 1200, {1200, 600}},
        {{100, 100}, 0, {1, 1}},                       // never below one pixel
        {{100, 100}, 100000, {6325, 6325}},            // 40 megapixels at most
        {{100, 10000}, 1000, {82, 8192}},              // a strip: its long side at most 8192
        {{10000, 100}, 9000, {8192, 82}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdfPictureSize(c.page, c.width), c.want) << c.page.width << "x" << c.page.height << " @ " << c.width;
    }
}

}  // namespace
}  // namespace fq
