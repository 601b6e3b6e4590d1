// The desktop's clipboard. Window's thread only.
#pragma once

#include <string>

#include "common/expected.hpp"

namespace fq {

// Puts a picture on the clipboard from its pixels (rows of width * 3 bytes
// R, G, B, or * 4 with alpha, no padding), offered as image/png among GTK's
// picture types. The pixels come decoded from a helper: nothing here reads a
// picture file. Errors: "the picture's pixels do not match its size".
Status copyPicturePixels(int width, int height, bool alpha, const std::string& rows);

}  // namespace fq
