// Reading a picture for recognition from its bytes: decoded by GdkPixbuf (which applies the
// EXIF orientation), else by Leptonica; reduced to fit the engine's limit.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/expected.hpp"

struct Pix;

namespace fq::ocr {

struct PixDeleter {
    void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct Picture {
    PixPtr pix;           // 32-bit, upright, transparency laid on white
    double width = 0;     // full size after orientation
    double height = 0;
    double scale = 1.0;   // pix pixels per full-size pixel, at most 1
};

// The picture in bytes (a file's whole content), no side longer than limit,
// whatever its size: formats that can decode reduced (JPEG) do so. Errors
// are the decoders' own texts, "the picture is empty", "unknown picture format".
Expected<Picture> readPicture(std::string_view bytes, int limit);

// The scale that brings the longer side of w × h down to limit, else 1.
double reductionFor(double w, double h, int limit);

}  // namespace fq::ocr
