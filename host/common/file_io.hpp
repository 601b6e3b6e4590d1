// Small file-system steps shared by the host's writers.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

// Creates path with its missing parents (0755); the error names the folder that failed.
Status makeDirs(const std::string& path);

// Writes all of bytes to fd, resuming after interruptions; name goes into the error.
Status writeAll(int fd, std::string_view bytes, const std::string& name);

}  // namespace fq
