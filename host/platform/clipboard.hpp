// The desktop's clipboard. Window's thread only.
#pragma once

#include <string>

#include "common/expected.hpp"

namespace fq {

// Puts the picture at path on the clipboard as the page shows it unturned:
// upright by its EXIF orientation, at its natural size; offered as
// image/png among GTK's picture types. Errors are the decoder's texts.
Status copyPictureFile(const std::string& path);

}  // namespace fq
