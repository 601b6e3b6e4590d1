// The addresses of page pictures that the page asks for:
//   folioquill-pdf://KEY/page?n=PAGE&w=WIDTH&path=PERCENT-ENCODED-PATH
// KEY is the window's secret, known only to the page's own document, so a
// frame inside the page cannot read PDFs through this door. PAGE is 1-based;
// other parameters (a modification stamp that keeps the engine's cache
// honest) are ignored.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

inline constexpr const char* kPdfScheme = "folioquill-pdf";
inline constexpr const char* kPdfForbidden = "forbidden";
inline constexpr const char* kPdfBadAddress = "not a page address";

struct PdfPageRequest {
    std::string path;  // absolute
    int index = 0;     // 0-based
    int width = 0;     // pixels, 1..kPdfMaxSide
};

// The start of every page address for key: "folioquill-pdf://KEY/".
std::string pdfPageBase(const std::string& key);
// kPdfForbidden when the key is not key; kPdfBadAddress for anything malformed.
Expected<PdfPageRequest> parsePdfPageRequest(std::string_view uri, const std::string& key);
// A fresh secret of 32 hexadecimal digits from the system's random source.
Expected<std::string> newPdfKey();

}  // namespace fq
