// Page picture addresses from the page: any text is refused or gives an
// absolute path, a page index of 0 or more and a width in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/page_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    for (const std::string& uri : {std::string(raw), fq::pdfPageBase(key) + std::string(raw)}) {
        const auto request = fq::parsePdfPageRequest(uri, key);
        if (!request) {
            if (request.error() != fq::kPdfForbidden && request.error() != fq::kPdfBadAddress) std::abort();
            continue;
        }
        if (request->path.empty() || request->path[0] != '/') std::abort();
        if (request->path.find('\0') != std::string::npos) std::abort();
        if (request->index < 0 || request->width < 1) std::abort();
    }
    return 0;
}
