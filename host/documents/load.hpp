// Loading a document into its record, and the modification-time query.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "documents/file_info.hpp"

namespace fq {

inline constexpr int64_t kMaxTextBytes = 8 * 1024 * 1024;

// path must already be cleaned by cleanAbs.
Expected<FileInfo> loadFile(const std::string& path);

// Host functions.
Expected<nlohmann::ordered_json> lkLoad(std::string_view path);
Expected<nlohmann::ordered_json> lkMod(std::string_view path);

}  // namespace fq
