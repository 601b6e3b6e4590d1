// Recognition of one picture with Tesseract, boxes mapped back to the
// picture's full-size upright pixels, written as the JSON the host reads:
// {"lines": [{"text", "x", "y", "w", "h", "words": [{"text", "x", "y", "w", "h"}]}],
//  "width", "height", "lang"} or {"error": text}.
#pragma once

#include <string>

namespace fq::ocr {

// The longest side the engine is given; larger pictures are reduced first.
// Screenshots of up to 4K keep their size (small text loses letters when
// reduced); photos beyond it gain little and cost seconds.
inline constexpr int kEngineLimit = 4096;

inline constexpr const char* kNoLanguage =
    "No OCR language is installed. Install Tesseract language data for your language "
    "(for example the package tesseract-ocr-eng).";

// The answer for path as JSON text; every failure is its "error".
std::string recognise(const std::string& path);

}  // namespace fq::ocr
