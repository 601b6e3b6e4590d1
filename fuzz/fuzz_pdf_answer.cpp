// Answers of the PDF helper, which a document may have taken over: any bytes
// are refused or give sizes, a picture and words within their limits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pdf/pdf_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    if (auto sizes = fq::pdfwire::decodeSizes(answer)) {
        if (sizes->empty()) std::abort();
        for (const auto& p : *sizes) {
            if (!(p.width > 0) || !(p.height > 0) || !std::isfinite(p.width) || !std::isfinite(p.height)) std::abort();
        }
    }
    if (auto page = fq::pdfwire::decodePage(answer)) {
        if (page->width < 1 || page->width > fq::kPdfMaxSide || page->height < 1 || page->height > fq::kPdfMaxSide) {
            std::abort();
        }
    }
    if (auto lines = fq::pdfwire::decodeText(answer)) {
        size_t words = 0;
        for (const auto& line : *lines) words += line.size();
        if (words * 36 > size) std::abort();  // each word takes at least 36 bytes of the answer
    }
    (void)fq::pdfwire::decodeRequest(answer);
    return 0;
}
