// Listing one folder for the sidebar and the image view.
#pragma once

#include <string>
#include <string_view>

#include <cstdint>
#include <vector>

#include "common/expected.hpp"

namespace fq {

// The folder names that listing and search pass over.
bool isSkippedDir(std::string_view name);

// One shown entry; folders carry only name and dir.
struct ListEntry {
    std::string name;
    bool dir = false;
    std::string_view kind;  // from the kinds table, which lives for the program
    int64_t size = 0;  // of a picture; 0 for any other entry
};

struct Listing {
    std::string dir;
    std::string parent;
    std::vector<ListEntry> entries;  // folders first, then by lower-cased name
};

// Hidden entries, links and skipped folders are left out, and documents of
// kind "other" unless allFiles. Errors: "open DIR: ...", "readdir DIR: ...".
Expected<Listing> listDir(const std::string& folder, bool allFiles);

}  // namespace fq
