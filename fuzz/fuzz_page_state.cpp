// The page's saved state as the host reads it at start, on arbitrary bytes:
// the guess of the first PDF page's width never fails or crashes.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/pdf_first_page.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto state =
        nlohmann::ordered_json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (state.is_discarded()) return 0;
    const auto guess = fq::pdfAreaGuess(state, 1280, 1);
    if (guess.sideWidth < 0) std::abort();
    return 0;
}
