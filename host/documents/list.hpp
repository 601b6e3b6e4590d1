// Listing one folder for the sidebar and the image view.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include <nlohmann/json.hpp>

namespace fq {

// The folder names that listing and search pass over.
bool isSkippedDir(std::string_view name);

Expected<nlohmann::ordered_json> listDir(const std::string& folder, bool allFiles);
Expected<nlohmann::ordered_json> lkList(std::string_view path, bool allFiles);

}  // namespace fq
