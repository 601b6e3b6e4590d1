// The content type the web process is told for a file it reads through the
// document door, by the file's extension: pictures, media, fonts and the
// files of HTML documents need theirs to be shown at all.
#pragma once

#include <string_view>

namespace fq {

// "application/octet-stream" for an extension not in the table.
std::string_view contentTypeOf(std::string_view path);

}  // namespace fq
