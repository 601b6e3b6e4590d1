// JPEG files from 32-bit pixels in the B, G, R, X byte order (cairo's RGB24
// and ARGB32 on little-endian machines), with libjpeg-turbo.
#pragma once

#include <string>

#include "common/expected.hpp"

namespace fq {

// quality 1..100; stride in bytes. Fails only when libjpeg reports an error.
Expected<std::string> encodeJpegBgrx(const unsigned char* pixels, int width, int height, int stride, int quality);

}  // namespace fq
