/*
 * Works out which picture of a PDF's first page the view will request, and builds the script that
 * starts loading it. pdfAreaGuess reads the saved layout, firstPageWidth turns that and the page
 * sizes into a width, firstPageAddress puts the width into an address, and firstPictureScript
 * loads that address.
 */
#include "shell/pdf_first_page.hpp"

#include <algorithm>
#include <cmath>

#include "core/paths.hpp"

namespace fq {

namespace {
constexpr int kPageGap = 12;        // CSS pixels on each side of the page
constexpr int kWidestPicture = 8192;  // the view asks for nothing wider
constexpr double kSmallestZoom = 0.25;  // the view's zoom range
constexpr double kLargestZoom = 5;
}  // namespace

PdfAreaGuess pdfAreaGuess(const nlohmann::ordered_json& pageState, int windowWidth, int scale) {
    PdfAreaGuess guess;
    guess.windowWidth = windowWidth;
    guess.scale = std::max(1, scale);
    // A missing member or one of the wrong type leaves the default of PdfAreaGuess.
    if (pageState.is_object()) {
        const auto side = pageState.find("sidebar");
        if (side != pageState.end() && side->is_boolean()) guess.sidebar = side->get<bool>();
        const auto width = pageState.find("sideWidth");
        if (width != pageState.end() && width->is_number()) {
            // Clamped as a double: a stored 1e20 does not fit an int.
            const double w = std::clamp(width->get<double>(), 0.0, double(std::max(0, windowWidth)));
            guess.sideWidth = static_cast<int>(w);
        }
    }
    return guess;
}

int firstPageWidth(const PdfAreaGuess& guess, const std::vector<PdfPageSize>& pages) {
    // The view's arithmetic, step for step in doubles, so the widths agree to the pixel.
    const auto asReported = [](double v) { return std::round(v * 100) / 100; };
    const double pxPerPt = 96.0 / 72.0;
    double widest = 0;
    // Rounded as lkPdfInfo rounds the sizes it sends, so 595.276 counts as 595.28 on both sides.
    for (const auto& p : pages) widest = std::max(widest, asReported(p.width));
    if (pages.empty() || !(widest > 0)) return 1;
    const int area = guess.windowWidth - (guess.sidebar ? guess.sideWidth : 0);
    double zoom = 1;
    // A 1200 pixel window with a 300 pixel sidebar leaves 900, less the gaps 876; a page 612
    // points wide is 816 pixels, so the zoom is about 1.07 and the width 876, or 1752 at scale 2.
    // With no area left the zoom stays 1.
    if (area > 0) zoom = std::clamp((area - 2 * kPageGap) / (widest * pxPerPt), kSmallestZoom, kLargestZoom);
    const double px = std::floor(asReported(pages.front().width) * zoom * pxPerPt * std::max(1, guess.scale) + 0.5);
    return static_cast<int>(std::clamp(px, 1.0, static_cast<double>(kWidestPicture)));
}

// Both values are encoded so that a "&" in a file name does not start another parameter.
std::string firstPageAddress(const std::string& base, const std::string& path, int width, const std::string& stamp) {
    return base + "page?n=1&w=" + std::to_string(width) + "&m=" + percentEncodeComponent(stamp) +
           "&path=" + percentEncodeComponent(path);
}

// dump() quotes and escapes the address as a string literal. The empty catch keeps a failed decode
// from becoming an unhandled rejection.
std::string firstPictureScript(const std::string& address) {
    return "(function (url) {\n"
           "  if (window.top !== window) return;\n"
           "  const img = new Image();\n"
           "  img.dataset.start = \"\";\n"
           "  img.src = url;\n"
           "  img.decode().catch(() => {});\n"
           "  window.lkFirstPicture = img;\n"
           "})(" +
           nlohmann::ordered_json(address).dump() + ");\n";
}

}  // namespace fq
