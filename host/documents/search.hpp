// Folder search by file name and content, within fixed limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include <nlohmann/json.hpp>

namespace fq {

// The limits of one search.
inline constexpr size_t kSearchMinNeedleBytes = 2;
inline constexpr size_t kSearchMaxFiles = 20000;
inline constexpr size_t kSearchMaxHits = 300;
inline constexpr int64_t kSearchMaxFileBytes = 2 * 1024 * 1024;
inline constexpr size_t kSearchMaxLineBytes = 1024 * 1024;  // line break included

// The piece of a line around the first match of needle (already lower-cased):
// the trimmed line from 60 bytes before the match to 80 bytes after it, cut on
// character boundaries, with "…" on each side that was cut.
std::string snippet(std::string_view line, std::string_view needle);

nlohmann::ordered_json searchDir(const std::string& folder, std::string_view query);
Expected<nlohmann::ordered_json> lkSearch(std::string_view path, std::string_view query);

}  // namespace fq
