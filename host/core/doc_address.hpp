// The addresses under which the web process reads documents and the files
// they use:  folioquill-doc://KEY/PERCENT-ENCODED-ABSOLUTE-PATH
// KEY is the window's secret (as for PDF pages). The path is encoded as in a
// file URL, so a file URL becomes a document address by its prefix alone.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"

namespace fq {

inline constexpr const char* kDocScheme = "folioquill-doc";
inline constexpr const char* kDocForbidden = "forbidden";
inline constexpr const char* kDocBadAddress = "not a document address";

// "folioquill-doc://KEY"; the path's "/" follows.
std::string docBase(std::string_view key);
// The address of path under base; with base "" the file URL (no door).
std::string docAddress(std::string_view base, std::string_view path);
// The decoded path of uri (query and fragment dropped). kDocForbidden for
// another key, kDocBadAddress for anything malformed (an escaped NUL too).
Expected<std::string> parseDocAddress(std::string_view uri, std::string_view key);
// html with every src="file://…" (as the Markdown link rewrite writes
// pictures) read through base instead; unchanged with base "".
std::string withDocAddresses(std::string html, std::string_view base);

}  // namespace fq
