/*
 * Fits a page into the picture limits by width, then height, then area, shrinking both sides
 * alike.
 */
#include "pdf/pdf_types.hpp"

#include <algorithm>
#include <cmath>

namespace fq {

std::pair<int, int> pdfPictureSize(PdfPageSize page, int width) {
    double w = std::clamp(width, 1, kPdfMaxSide);
    double h = w * page.height / page.width;
    // A 100 x 1000 page at width 1000 gives h 10000, so w drops to 819.2.
    if (h > kPdfMaxSide) {
        w *= kPdfMaxSide / h;
        h = kPdfMaxSide;
    }
    if (w * h > static_cast<double>(kPdfMaxPixels)) {
        const double f = std::sqrt(static_cast<double>(kPdfMaxPixels) / (w * h));
        w *= f;
        h *= f;
    }
    return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

}  // namespace fq
