// Recognition of one picture with Tesseract, boxes mapped back to the
// picture's full-size upright pixels, written as the JSON the host reads:
// {"lines": [{"text", "x", "y", "w", "h", "words": [{"text", "x", "y", "w", "h"}]}],
//  "width", "height", "lang"} or {"error": text}.
#pragma once

#include <string>
#include <string_view>

namespace fq::ocr {

// The longest side the engine is given; larger pictures are reduced first.
// Measured with Tesseract 5.3 on one thread: a real 3840 x 2160 screenshot
// of the program's own window (13.5 px text) gave 69 lines at full size in
// 7.4 s but 38 at 3072 px in 5.0 s, so 4K screens keep their size; an
// 18-megapixel camera photo takes 2.7 s at 4096 px (3.9 s at full size).
// Photos of signs read the same reduced as at full size.
inline constexpr int kEngineLimit = 4096;

inline constexpr const char* kNoLanguage =
    "No OCR language is installed. Install Tesseract language data for your language "
    "(for example the package tesseract-ocr-eng).";

// The answer for a picture's bytes as JSON text; every failure is its "error".
std::string recognise(std::string_view bytes);

}  // namespace fq::ocr
