// The MIME types under which the desktop knows each extension of the table
// of kinds. Most come from the shared MIME database (freedesktop.org.xml of
// shared-mime-info); an extension it does not cover gets a type of our own,
// defined in the MIME package that the desktop export writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct ExtMime {
    std::string_view ext;
    // The shared types for the extension, most specific first; empty when
    // no shared type covers it.
    std::vector<std::string_view> shared;
};

// One row per extension of the table of kinds, in table order.
const std::vector<ExtMime>& extMimeTable();

// The shared types of ext, or {} (also for extensions outside the table).
std::vector<std::string_view> sharedMimeTypes(std::string_view ext);

// Our own type for an uncovered extension: "<top>/x-folioquill-<ext without dot>",
// the top level taken from the row's kind (text for md, text and html).
std::string ownMimeType(std::string_view ext);

// The types that MimeType= lists for ext: its shared types, else its own type.
std::vector<std::string> mimeTypesOf(std::string_view ext);

}  // namespace fq
