// The document record answered to the page when a file is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fq {

// One line of picture details.
struct KV {
    std::string k;
    std::string v;
};

struct FileInfo {
    std::string path;
    std::string name;
    std::string dir;
    std::string kind;
    int64_t size = 0;
    std::string mod;
    std::string url;
    bool editable = false;
    std::string content;  // md, text, html
    std::string html;     // md
    std::string notice;   // md that could not be rendered: why it shows as plain text
    std::string text;     // docx
    std::vector<KV> exif;                   // image
    std::optional<std::array<double, 2>> gps;  // image: latitude, longitude
};

// RFC 3339 UTC with trailing zeros of the fraction removed: 2024-03-05T13:07:09.5Z
std::string modString(const struct timespec& mtime);
std::string modString(const struct stat& st);

}  // namespace fq
