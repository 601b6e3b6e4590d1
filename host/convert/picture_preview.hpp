// A stage-sized stand-in for a large picture, decoded while the page's engine
// still decodes the full one. The decoder reads JPEGs at a reduced scale, so
// this costs a fraction of a full decode.
//
// makePicturePreview(path, boxWidth, boxHeight):
//   a picture that fits 1.5 times the box (or that the decoder cannot read at
//   a scale) answers full = true and no data: the page shows the file itself.
//   Otherwise data is a JPEG (a PNG when the picture has
//   transparency) of at most the box, in the picture's shown
//   orientation (EXIF applied), and width/height are the full picture's
//   shown size.
// Errors:
//   "the box must be between 16 and 8192 pixels wide and high"
//   "not a picture: " + path      when the decoder does not know the file
//   "could not read the picture: " + path + ": " + the decoder's reason
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

struct PicturePreview {
    bool full = false;
    int width = 0;   // the full picture, as shown
    int height = 0;
    std::string type;  // "image/jpeg", or "image/png" for a picture with transparency
    std::string data;
};

// Pictures larger than this are not read for a stand-in.
inline constexpr size_t kMaxPictureBytes = size_t{512} << 20;

// "the box must be ..." for a box out of range.
Status checkPictureBox(int boxWidth, int boxHeight);
Expected<PicturePreview> makePicturePreview(const std::string& path, int boxWidth, int boxHeight);
// The same from the picture's bytes; path only names it in errors.
Expected<PicturePreview> makePicturePreviewOfBytes(std::string_view bytes, const std::string& path, int boxWidth,
                                                   int boxHeight);

}  // namespace fq
