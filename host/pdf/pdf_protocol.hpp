// The frames between the program and folioquill-pdf, the helper that opens
// PDFs with Poppler (frames travel as HelperProcess frames).
//
// Request: kind (1 byte), the document's number (8 bytes: the program's
// name for one version of one file), then for Sizes the label (the path,
// only for error texts: the helper opens nothing), for Page the page index
// and width (4 bytes each), for Text the page index. The file itself comes
// as a read-only descriptor with a request; the helper keeps a few open
// documents by number, so a descriptor is needed only when it has not got
// the document (it then answers kNotOpen).
// Answer: a status (1 byte): 0 and the kind's answer, 1 and an error text,
// 2 alone (kNotOpen). Sizes: a count (4 bytes), then width and height of
// each page (8-byte doubles). Page: width and height (4 bytes each), then
// the JPEG. Text: a count of lines (4 bytes), each a count of words (4
// bytes), each x, y, w, h (doubles) and its text (length in 4 bytes).
// Numbers are little-endian.
//
// An answer comes from a process that may have been taken over: every count
// and length is checked against what is there, and one that does not fit is
// kMalformedPdfAnswer for that document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"
#include "pdf/pdf_types.hpp"

namespace fq::pdfwire {

enum class Kind : uint8_t { Sizes = 1, Page = 2, Text = 3 };

struct Request {
    Kind kind = Kind::Sizes;
    uint64_t document = 0;
    std::string label;  // Sizes
    uint32_t index = 0;  // Page, Text
    uint32_t width = 0;  // Page
};

std::string encodeSizesRequest(uint64_t document, std::string_view label);
std::string encodePageRequest(uint64_t document, uint32_t index, uint32_t width);
std::string encodeTextRequest(uint64_t document, uint32_t index);
// Errors: "malformed request"
Expected<Request> decodeRequest(std::string_view frame);

std::string encodeError(std::string_view text);
std::string encodeNotOpen();
std::string encodeSizes(const std::vector<PdfPageSize>& pages);
std::string encodePage(const PdfPicture& picture);
std::string encodeText(const std::vector<PdfLine>& lines);

// An answer's status before its body is read.
bool isNotOpen(std::string_view answer);

// The helper's own error comes back as it is (cut to kMaxPdfErrorText).
// Sizes: at least one page, each side finite and above 0. Page: sides of
// 1..kPdfMaxSide within kPdfMaxPixels, bytes that start like a JPEG.
Expected<std::vector<PdfPageSize>> decodeSizes(std::string_view answer);
Expected<PdfPicture> decodePage(std::string_view answer);
Expected<std::vector<PdfLine>> decodeText(std::string_view answer);

inline constexpr const char* kMalformedPdfAnswer = "the PDF reader gave a malformed answer";
inline constexpr size_t kMaxPdfErrorText = 4096;

}  // namespace fq::pdfwire
