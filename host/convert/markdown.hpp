// Markdown to HTML with heading ids, active content removed and local links
// rewritten to file URLs.
#pragma once

#include <string>
#include <string_view>


namespace fq {

// folder: the document's folder, against which relative addresses are joined ("" for none).
std::string renderMarkdown(std::string_view markdown, std::string_view folder);

}  // namespace fq
