// Markdown to HTML with heading ids, active content removed and local links
// rewritten to file URLs.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include <nlohmann/json.hpp>

namespace fq {

// folder: the document's folder, against which relative addresses are joined ("" for none).
std::string renderMarkdown(std::string_view markdown, std::string_view folder);

// Host function: always answers the HTML text.
Expected<nlohmann::ordered_json> lkRender(std::string_view markdown, std::string_view path);

}  // namespace fq
