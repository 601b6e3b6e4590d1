// What a second start hands to the running window: its paths and whether
// the File types panel was asked for. On the wire: the tag as 8 bytes and
// the payload's length as 4 bytes, both little-endian, then the payload:
// the paths joined by line feeds, with a last line "::types" for the panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

inline constexpr uint64_t kHandOverTag = 0x46513031;  // "FQ01"
inline constexpr size_t kHandOverHeaderBytes = 12;
inline constexpr uint32_t kHandOverMaxPayload = 1024 * 1024;

struct HandOver {
    std::vector<std::string> paths;
    bool types = false;
    bool operator==(const HandOver&) const = default;
};

std::string handOverPayload(const HandOver& request);

// Header and payload, ready to send.
std::string handOverFrame(const HandOver& request);

struct HandOverHeader {
    uint64_t tag = 0;
    uint32_t length = 0;
};

// header must hold kHandOverHeaderBytes bytes.
HandOverHeader readHandOverHeader(std::string_view header);

// Lines in order; empty ones skipped; "::types" anywhere asks for the panel.
HandOver readHandOverPayload(std::string_view payload);

}  // namespace fq
