// The plain text of a Word document.
#pragma once

#include <string>

#include "common/expected.hpp"

namespace fq {

Expected<std::string> docxText(const std::string& path);

}  // namespace fq
