#include "shell/hand_over.hpp"

namespace fq {
namespace {

constexpr std::string_view kTypesLine = "::types";

void putLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t getLittleEndian(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

}  // namespace

std::string handOverPayload(const HandOver& request) {
    std::string out;
    bool first = true;
    auto line = [&](std::string_view s) {
        if (!first) out.push_back('\n');
        out += s;
        first = false;
    };
    for (const auto& p : request.paths) line(p);
    if (request.types) line(kTypesLine);
    return out;
}

std::string handOverFrame(const HandOver& request) {
    const std::string payload = handOverPayload(request);
    std::string out;
    out.reserve(kHandOverHeaderBytes + payload.size());
    putLittleEndian(out, kHandOverTag, 8);
    putLittleEndian(out, payload.size(), 4);
    out += payload;
    return out;
}

HandOverHeader readHandOverHeader(std::string_view header) {
    return {getLittleEndian(header, 0, 8), static_cast<uint32_t>(getLittleEndian(header, 8, 4))};
}

HandOver readHandOverPayload(std::string_view payload) {
    HandOver out;
    size_t start = 0;
    while (start <= payload.size()) {
        size_t end = payload.find('\n', start);
        if (end == std::string_view::npos) end = payload.size();
        const std::string_view piece = payload.substr(start, end - start);
        if (piece == kTypesLine) {
            out.types = true;
        } else if (!piece.empty()) {
            out.paths.emplace_back(piece);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace fq
