// What a second start hands to the running window: its paths and whether
// the File types panel was asked for.
//
// On the wire: the tag as 8 bytes and the payload's length as 4 bytes, both
// little-endian, then the payload. The payload is framed so that a path may
// hold any byte but NUL (line feeds, tabs, bytes that are not UTF-8):
//   byte 0      0x00, which tells it from the line form of older starts
//   byte 1      flags; bit 0 asks for the File types panel, others are ignored
//   then each path as its length (4 bytes, little-endian) and its bytes
// A payload that does not begin with 0x00 is the older line form: paths
// joined by line feeds, a line "::types" asking for the panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.hpp"

namespace fq {

inline constexpr uint64_t kHandOverTag = 0x46513031;  // "FQ01"
inline constexpr size_t kHandOverHeaderBytes = 12;
inline constexpr uint32_t kHandOverMaxPayload = 1024 * 1024;

struct HandOver {
    std::vector<std::string> paths;
    bool types = false;
    bool operator==(const HandOver&) const = default;
};

// The framed payload. Paths are sent as they are; one holding NUL cannot
// name a file and is left out.
std::string handOverPayload(const HandOver& request);

// Header and payload, ready to send.
std::string handOverFrame(const HandOver& request);

struct HandOverHeader {
    uint64_t tag = 0;
    uint32_t length = 0;
};

// header must hold kHandOverHeaderBytes bytes.
HandOverHeader readHandOverHeader(std::string_view header);

// Decodes a whole frame (header and payload). Total over any input: never
// reads outside frame, never throws, and answers either the request or why
// not ("not a hand-over" for another tag or a short header, "hand-over
// length does not match" when the header's length is not what follows,
// "hand-over payload is malformed" for a framed payload that is cut off,
// holds an empty path or a NUL). Paths come back byte for byte, unchecked.
Expected<HandOver> parseHandOver(std::string_view frame);

// The payload alone, under the same contract.
Expected<HandOver> parseHandOverPayload(std::string_view payload);

}  // namespace fq
