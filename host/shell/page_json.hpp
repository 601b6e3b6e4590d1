// How the page reads the host's records: the JSON forms of the typed results.
#pragma once

#include <nlohmann/json.hpp>

#include "core/file_info.hpp"
#include "core/kinds.hpp"
#include "documents/list.hpp"

namespace fq {

// Keys in record order; content/html/text/exif/gps left out when empty.
nlohmann::ordered_json toJson(const FileInfo& info);

// {"ext","kind","label","category"[,"lang"]}
nlohmann::ordered_json toJson(const FileType& t);

// {"dir","parent","entries":[{"name","path","dir"[,"kind","size","mod","url"]}]};
// a file's size and mod are left out when 0 or "".
nlohmann::ordered_json toJson(const Listing& listing);

}  // namespace fq
