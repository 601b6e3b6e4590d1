// A second start's message on arbitrary bytes: a frame or a bare payload is
// read without a crash, and a request read back from its own frame is the
// same request.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/hand_over.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)fq::parseHandOver(bytes);
    const auto request = fq::parseHandOverPayload(bytes);
    if (!request) return 0;
    for (const auto& path : request->paths) {
        if (path.empty() || path.find('\0') != std::string_view::npos) std::abort();
    }
    const auto again = fq::parseHandOver(fq::handOverFrame(*request));
    if (!again || !(*again == *request)) std::abort();
    return 0;
}
