// A picture decoded to its pixels, turned upright by its EXIF orientation,
// for the clipboard: the helper decodes, the program only wraps the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

struct PicturePixels {
    int width = 0;
    int height = 0;
    bool alpha = false;  // 4 bytes a pixel (R, G, B, A), else 3 (R, G, B)
    std::string rows;    // top to bottom, width * (3 or 4) bytes each, no padding
};

// Larger pictures are refused: the copy travels between processes.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{512} << 20;

// Errors: the decoder's text, or "this picture is too large to copy: PATH".
Expected<PicturePixels> decodePicturePixels(std::string_view bytes, const std::string& path);

}  // namespace fq
