// The plain text of a Word document.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

Expected<std::string> docxText(const std::string& path);
// The same from the document's bytes.
Expected<std::string> docxTextOfBytes(std::string_view bytes);

}  // namespace fq
