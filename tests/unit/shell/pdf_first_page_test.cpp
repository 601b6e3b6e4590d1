// The first page of a command-line PDF: the width it is drawn at before the
// page asks, and the address the page is given to start loading it.
#include <gtest/gtest.h>

#include "pdf/page_request.hpp"
#include "shell/pdf_first_page.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;
using Sizes = std::vector<PdfPageSize>;

// Sizes in points, 72 to the inch. At 100 % and 96 pixels to the inch, 612 points are 816 pixels.
const Sizes kLetter{{612, 792}, {612, 792}};

TEST(PdfFirstPage, TheWidthIsTheOneTheViewAsksFor) {
    struct Case {
        const char* state;
        int window;
        int scale;
        Sizes pages;
        // The expected width in device pixels, after the scale is applied.
        int width;
        const char* why;
    };
    // By default 1360 - 300 - 24 leaves 1036. With a page of 792 points further on, the zoom fits
    // that one, and the first gets 612 × 1036 / 792, about 801. A window of 424 leaves 100, less
    // than the smallest zoom, so 25 % of 816 gives 204. At 5120 the zoom stops at 500 %, which is
    // 4080, doubled by the scale to 8160.
    const Case cases[] = {
        {"{}", 1360, 1, kLetter, 1036, "defaults: a 300-pixel sidebar, 12 pixels each side of the page"},
        {"null", 1360, 1, kLetter, 1036, "no saved state"},
        {R"({"sidebar": false, "sideWidth": 420})", 1360, 1, kLetter, 1336, "the sidebar hidden"},
        {R"({"sidebar": true, "sideWidth": 420})", 1360, 1, kLetter, 916, "a wider sidebar"},
        {R"({"sideWidth": 250.6})", 1000, 1, kLetter, 726, "a fractional width as the page stores it"},
        {"{}", 1360, 2, kLetter, 2072, "a screen scaled twice: device pixels"},
        {"{}", 1360, 0, kLetter, 1036, "a scale below one counts as one"},
        {R"({"sidebar": "no", "sideWidth": "wide"})", 1360, 1, kLetter, 1036, "values of the wrong type are ignored"},
        {R"([1, 2])", 1360, 1, kLetter, 1036, "a state that is no object"},
        {R"({"sideWidth": -50})", 1360, 1, kLetter, 1336, "a negative width counts as none"},
        {"{}", 1360, 1, {{595.276, 841.89}}, 1036, "A4, its width reported to 1/100 of a point"},
        {"{}", 1360, 1, {{612, 792}, {792, 612}, {300, 300}}, 801, "a wider page further on: the zoom fits that one"},
        {"{}", 424, 1, kLetter, 204, "a narrow window: the smallest zoom, 25 %"},
        {R"({"sideWidth": 5000})", 400, 1, kLetter, 816, "no room beside the sidebar: the view stays at 100 %"},
        {R"({"sideWidth": 1e20})", 400, 1, kLetter, 816, "a width beyond any int is as wide as the window"},
        {R"({"sideWidth": -1e20})", 1360, 1, kLetter, 1336, "and beyond any negative int, none"},
        {R"({"sidebar": false})", 5120, 2, kLetter, 8160, "a wide screen: the largest zoom, 500 %"},
        {R"({"sidebar": false})", 5120, 2, {{14400, 14400}}, 8192, "never wider than the view asks for"},
        {"{}", 1360, 1, {}, 1, "no pages"},
    };
    for (const auto& c : cases) {
        // pdfAreaGuess works out the room from the saved state, the window and the scale, and
        // firstPageWidth fits the pages into it.
        EXPECT_EQ(firstPageWidth(pdfAreaGuess(Json::parse(c.state), c.window, c.scale), c.pages), c.width) << c.why;
    }
}

TEST(PdfFirstPage, TheAddressIsTheViewsAndTheServerReadsIt) {
    // the page's own pageAddress gives this text for the same values
    EXPECT_EQ(firstPageAddress("folioquill-pdf://k/", "/home/u/a b/#1 & 100%.pdf", 900, "2024-05-01 10:00"),
              "folioquill-pdf://k/page?n=1&w=900&m=2024-05-01%2010%3A00&path=%2Fhome%2Fu%2Fa%20b%2F%231%20%26%20100%25.pdf");
    const std::string key(32, 'a');
    const std::string path = "/home/u/Caf\xC3\xA9 (draft)/notes?!*~'.pdf";
    const auto address = firstPageAddress(pdfPageBase(key), path, 1036, "2026-12-16T11:55:48.801317678Z");
    // The é is encoded as its two UTF-8 bytes, and "?" as %3F. The characters ( ) ! * ~ ' stay as
    // they are, as in JavaScript's encodeURIComponent.
    EXPECT_NE(address.find("Caf%C3%A9%20(draft)%2Fnotes%3F!*~'.pdf"), std::string::npos) << address;
    // Reads the address back with the key it was built with, so both sides are held to one format.
    const auto request = parsePdfPageRequest(address, key);
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->path, path);
    // The address counts pages from 1 and the request from 0, so n=1 becomes index 0.
    EXPECT_EQ(request->index, 0);
    EXPECT_EQ(request->width, 1036);
}

TEST(PdfFirstPage, TheStartScriptCarriesTheAddressAsAStringLiteral) {
    const auto script = firstPictureScript("folioquill-pdf://k/page?n=1&w=9&path=%22%3C%2Fscript%3E\"\\");
    EXPECT_NE(script.find(R"(("folioquill-pdf://k/page?n=1&w=9&path=%22%3C%2Fscript%3E\"\\"))"), std::string::npos)
        << script;
    // Kept on window, the image stays referenced after the script has run and can be found by that
    // name.
    EXPECT_NE(script.find("window.lkFirstPicture = img"), std::string::npos);
}

}  // namespace
}  // namespace fq
