// A second start's message on arbitrary bytes: the header and the payload
// are read without a crash, and a request read back from its own frame is
// the same request.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/hand_over.hpp"

namespace {

// The one place that knows the framing; the rest checks requests.
fq::HandOver decodeFrame(std::string_view frame) {
    if (frame.size() < fq::kHandOverHeaderBytes) return {};
    const auto header = fq::readHandOverHeader(frame.substr(0, fq::kHandOverHeaderBytes));
    const auto payload = frame.substr(fq::kHandOverHeaderBytes);
    if (header.tag != fq::kHandOverTag || header.length > payload.size()) return {};
    return fq::readHandOverPayload(payload.substr(0, header.length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fq::HandOver request = fq::readHandOverPayload(bytes);
    (void)decodeFrame(bytes);
    for (const auto& path : request.paths) {
        if (path.empty() || path.find('\n') != std::string::npos) std::abort();
    }
    if (!(decodeFrame(fq::handOverFrame(request)) == request)) std::abort();
    return 0;
}
