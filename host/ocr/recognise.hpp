// Recognition of one picture with Tesseract, boxes mapped back to the
// picture's full-size upright pixels, written as the JSON the host reads:
// {"lines": [{"text", "x", "y", "w", "h", "words": [{"text", "x", "y", "w", "h"}]}],
//  "width", "height", "lang"} or {"error": text}.
#pragma once

#include <string>

namespace fq::ocr {

// The longest side the engine is given; larger pictures are reduced first.
// Measured with Tesseract 5.3 on one thread: a 4K screenshot of 15 px text
// reads every line at 3072 px in 6.2 s (11.0 s at full size), but turns to
// garbage at 2048 px; a 6000 x 4000 photo of a sign reads the same at 3072 px
// in 4.8 s as at full size in 8.7 s. Screens up to 1440p keep their size.
inline constexpr int kEngineLimit = 3072;

inline constexpr const char* kNoLanguage =
    "No OCR language is installed. Install Tesseract language data for your language "
    "(for example the package tesseract-ocr-eng).";

// The answer for path as JSON text; every failure is its "error".
std::string recognise(const std::string& path);

}  // namespace fq::ocr
