#pragma once

#include <string>

namespace fq {

// The program's version ("1.5.0"), trimmed of surrounding white space.
const std::string& versionText();

}  // namespace fq
