// The program that opens a MIME type today, asked of GIO, whose rules are
// the desktop's own (mimeapps.list in every place, parent types, the order
// of the data folders).
#pragma once

#include <string>

namespace fq {

// The desktop id ("vim.desktop") of mimeType's default application, "" for none.
std::string gioDefaultApp(const std::string& mimeType);

}  // namespace fq
