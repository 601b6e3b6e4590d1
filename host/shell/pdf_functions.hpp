// Host functions of the PDF view. Paths are checked as every document path
// is (cleanAbs); then the errors of PdfReader (host/pdf/pdf_reader.hpp):
// "not a PDF file: ", "this PDF is protected by a password", "this PDF is
// damaged and cannot be shown: ", "this PDF has no pages", "no such page: ".
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "pdf/pdf_reader.hpp"

namespace fq {

// {"base": the start of page-picture addresses, "pages": [[width, height], ...]}
// in points; only the sizes are read, no page is drawn.
Expected<nlohmann::ordered_json> lkPdfInfo(const PdfReader& pdfs, const std::string& base, std::string_view path);

// {"lines": [[[x, y, w, h, "word"], ...], ...]}: the text of page (1-based)
// in reading order, boxes in points from the page's top-left corner.
Expected<nlohmann::ordered_json> lkPdfText(const PdfReader& pdfs, std::string_view path, int64_t page);

}  // namespace fq
