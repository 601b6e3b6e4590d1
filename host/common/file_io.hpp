// Small file-system steps shared by the host's writers.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

// Creates path with its missing parents (0755); the error names the folder
// that failed, and a file in the way is "mkdir PATH: Not a directory".
Status makeDirs(const std::string& path);

// The whole content of a small file (settings, state); larger than maxBytes
// is "read PATH: File too large".
Expected<std::string> readSmallFile(const std::string& path, size_t maxBytes = 16 * 1024 * 1024);

// Creates or truncates path (mode 0644 when created) and writes bytes.
Status writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace fq
