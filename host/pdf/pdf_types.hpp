// What a PDF shows, as the program and the PDF helper both speak of it: page
// sizes, a drawn page, a page's words; the error texts; the limits of a
// drawn page. No Poppler here: the program never parses a PDF itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fq {

// Error texts, followed where noted by the path or the reason.
inline constexpr const char* kPdfNotFound = "file not found: ";          // + path
inline constexpr const char* kPdfNotPdf = "not a PDF file: ";            // + path
inline constexpr const char* kPdfPassword = "this PDF is protected by a password";
inline constexpr const char* kPdfDamaged = "this PDF is damaged and cannot be shown: ";  // + reason
inline constexpr const char* kPdfNoPages = "this PDF has no pages";
inline constexpr const char* kPdfNoSuchPage = "no such page: ";           // + 1-based number

// Pictures are never wider than this, nor larger than kPdfMaxPixels; a
// larger request is drawn smaller (the page scales it up).
inline constexpr int kPdfMaxSide = 8192;
inline constexpr long kPdfMaxPixels = 40L * 1000 * 1000;

struct PdfPageSize {
    double width = 0;   // points, as shown (the page's rotation applied)
    double height = 0;
};

// A drawn page as a JPEG file (quality 90): a full-width page is about
// 0.2 MB instead of 9 MB of raw pixels, which the engine would copy
// between its processes and keep in its cache.
struct PdfPicture {
    int width = 0;
    int height = 0;
    std::string jpeg;
};

// A word and its box in points from the page's top-left corner.
struct PdfWord {
    std::string text;
    double x = 0, y = 0, w = 0, h = 0;
};
using PdfLine = std::vector<PdfWord>;

// The picture's size for a requested width: the page's proportions kept,
// within kPdfMaxSide and kPdfMaxPixels, never below 1 x 1.
std::pair<int, int> pdfPictureSize(PdfPageSize page, int width);

}  // namespace fq
