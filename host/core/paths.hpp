// Path rules shared by every host function that takes a path from the page,
// and the conversion between local paths and file URLs.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

// Lexical POSIX cleaning: repeated "/" fold, "." goes, ".." climbs but never
// above "/", no trailing "/" except on "/" itself. "" stays "" .
std::string cleanPath(std::string_view path);

// Trims Unicode white space, cleans, and insists on an absolute path.
// Errors: "empty path", "not an absolute path: " + cleaned path.
Expected<std::string> cleanAbs(std::string_view path);

// Last element of a cleaned path ("" for "/").
std::string baseName(std::string_view path);
// Folder of a cleaned absolute path ("/" for "/a.md").
std::string dirName(std::string_view path);
// A helper program of ours (folioquill-render, ...), found beside the
// program exe: the one place that decides where helpers live.
std::string helperProgram(std::string_view exe, std::string_view name);
// Joins a folder and a name with one "/".
std::string joinPath(std::string_view dir, std::string_view name);

enum class EscapedNul { keep, reject };
// Decodes every %XX escape. Errors: "invalid URL escape \"%…\"", and with
// EscapedNul::reject "escaped NUL byte in path" (a NUL would cut a path short
// at the system call).
Expected<std::string> percentDecode(std::string_view s, EscapedNul nul = EscapedNul::keep);

// "file://" + percent-encoded absolute path.
std::string fileURL(std::string_view path);
// s with every byte but A-Z a-z 0-9 - _ . ! ~ * ' ( ) percent-encoded, as the
// page's encodeURIComponent does: a query value the page compares as text.
std::string percentEncodeComponent(std::string_view s);
// Errors: the parser's text, "not a file URL", "not a local file URL: " + url.
Expected<std::string> fileURLToPath(std::string_view url);

}  // namespace fq
