// Camera details and position of a JPEG or TIFF picture.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_info.hpp"

namespace fq {

struct ImageDetails {
    std::vector<KV> exif;
    std::optional<std::array<double, 2>> gps;
};

// Never fails: a picture without readable details gives empty details.
ImageDetails readExif(const std::string& path);
// The same from the picture's bytes.
ImageDetails readExifOfBytes(std::string_view bytes);

}  // namespace fq
