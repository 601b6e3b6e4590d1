// Folder search by file name and content, within fixed limits.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include <nlohmann/json.hpp>

namespace fq {

nlohmann::ordered_json searchDir(const std::string& folder, std::string_view query);
Expected<nlohmann::ordered_json> lkSearch(std::string_view path, std::string_view query);

}  // namespace fq
