// The frames between the program and folioquill-parse, the worker that
// parses document bytes (frames travel as HelperProcess frames).
//
// Request: kind (1 byte), the label's length (4 bytes) and the label (the
// document's path, used only in error texts; the worker opens nothing), two
// numbers of 4 bytes (a picture copy's box; 0 otherwise), then the
// document's bytes to the end. Numbers are little-endian.
// Answer: 0 and the kind's answer, or 1 and an error text. A picture copy:
// full (1 byte), width and height (4 bytes each), the type's length (1 byte)
// and type, then the copy's bytes. Details: their count (4 bytes), each key
// and value as length (4 bytes) and text, then 1 and two 8-byte doubles for a
// position, or 0. Word text: the text. Pixels: width and height (4 bytes
// each), alpha (1 byte), then the rows (width * 3 or 4 bytes each).
//
// An answer is data from a process that may have been taken over: every
// length is checked, and one that does not fit is an error for that document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "convert/exif.hpp"
#include "convert/picture_pixels.hpp"
#include "convert/picture_preview.hpp"

namespace fq::parse {

enum class Kind : uint8_t { Details = 1, WordText = 2, PictureCopy = 3, Pixels = 4 };

struct Request {
    Kind kind = Kind::Details;
    std::string label;
    uint32_t boxWidth = 0;
    uint32_t boxHeight = 0;
    std::string_view bytes;  // views the frame it was read from
};

std::string encodeRequest(Kind kind, std::string_view label, std::string_view bytes, uint32_t boxWidth = 0,
                          uint32_t boxHeight = 0);
// Errors: "malformed request"
Expected<Request> decodeRequest(std::string_view frame);

std::string encodeError(std::string_view text);
std::string encodeDetails(const ImageDetails& details);
std::string encodeText(std::string_view text);
std::string encodePicture(const PicturePreview& picture);
std::string encodePixels(const PicturePixels& pixels);

// The worker's own error comes back as it is (cut to a sane length); an
// answer that breaks the frame gives kMalformedAnswer.
Expected<ImageDetails> decodeDetails(std::string_view answer);
Expected<std::string> decodeText(std::string_view answer);
Expected<PicturePreview> decodePicture(std::string_view answer);
// The rows must be exactly as many bytes as the sides say, within kMaxPixelBytes.
Expected<PicturePixels> decodePixels(std::string_view answer);

inline constexpr const char* kMalformedAnswer = "the document reader gave a malformed answer";
inline constexpr size_t kMaxErrorText = 4096;

}  // namespace fq::parse
