/*
 * Packs a list of paths and a types flag into bytes and reads them back. A frame is an 8-byte tag,
 * a 4-byte payload length and the payload, with numbers in little-endian order. The payload's
 * first byte picks the reader: NUL means length-prefixed paths, anything else means lines of text.
 * Lengths let a framed path hold a newline or equal "::types", which the line form cannot carry.
 */
#include "shell/hand_over.hpp"

namespace fq {
namespace {

constexpr std::string_view kTypesLine = "::types";
constexpr char kFramedMark = '\0';
constexpr unsigned char kTypesFlag = 1;
constexpr size_t kLengthBytes = 4;

void putLittleEndian(std::string& out, uint64_t value, int bytes) {
    // Lowest byte first: 258 in four bytes is 02 01 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads without a bounds check, so the caller must make sure that at + bytes lies within in.
uint64_t getLittleEndian(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

// What starts of earlier versions send. A NUL cannot be part of a file's
// name: a path holding one would name another file once passed to the system.
Expected<HandOver> readLines(std::string_view payload) {
    if (payload.find('\0') != std::string_view::npos) return fail("hand-over payload is malformed");
    HandOver out;
    size_t start = 0;
    // After a final newline start equals the size; that last round sees an empty piece and then
    // ends the loop.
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

Expected<HandOver> readFramed(std::string_view payload) {
    const auto malformed = [] { return fail("hand-over payload is malformed"); };
    if (payload.size() < 2) return malformed();
    HandOver out;
    out.types = (static_cast<unsigned char>(payload[1]) & kTypesFlag) != 0;
    size_t at = 2;
    while (at < payload.size()) {
        if (payload.size() - at < kLengthBytes) return malformed();
        const uint64_t length = getLittleEndian(payload, at, kLengthBytes);
        at += kLengthBytes;
        // Comparing with the bytes left, instead of adding length to at, cannot overflow. Zero is
        // refused because handOverPayload writes no empty path.
        if (length == 0 || length > payload.size() - at) return malformed();
        const std::string_view path = payload.substr(at, length);
        if (path.find('\0') != std::string_view::npos) return malformed();
        out.paths.emplace_back(path);
        at += length;
    }
    return out;
}

}  // namespace

// Without types, the one path "/a" gives 00 00, then 02 00 00 00, then its two characters: eight
// bytes.
std::string handOverPayload(const HandOver& request) {
    std::string out;
    out.push_back(kFramedMark);
    out.push_back(static_cast<char>(request.types ? kTypesFlag : 0));
    for (const auto& p : request.paths) {
        // Such a path is left out because readFramed would reject the whole payload over it.
        if (p.empty() || p.find('\0') != std::string::npos) continue;
        putLittleEndian(out, p.size(), kLengthBytes);
        out += p;
    }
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

// Needs at least 12 bytes in header; parseHandOver checks the size first.
HandOverHeader readHandOverHeader(std::string_view header) {
    return {getLittleEndian(header, 0, 8), static_cast<uint32_t>(getLittleEndian(header, 8, 4))};
}

Expected<HandOver> parseHandOverPayload(std::string_view payload) {
    // Also keeps payload[0] below from reading an empty view.
    if (payload.empty()) return HandOver{};
    if (payload[0] == kFramedMark) return readFramed(payload);
    return readLines(payload);
}

Expected<HandOver> parseHandOver(std::string_view frame) {
    if (frame.size() < kHandOverHeaderBytes) return fail("not a hand-over");
    const HandOverHeader h = readHandOverHeader(frame);
    if (h.tag != kHandOverTag) return fail("not a hand-over");
    // The length must match exactly, so both a cut frame and one with extra bytes fail.
    if (h.length != frame.size() - kHandOverHeaderBytes) return fail("hand-over length does not match");
    return parseHandOverPayload(frame.substr(kHandOverHeaderBytes));
}

}  // namespace fq
