// How the page reads the host's records: the JSON forms of the typed results.
#pragma once

#include <nlohmann/json.hpp>

#include "core/file_info.hpp"
#include "core/kinds.hpp"

namespace fq {

// Keys in record order; content/html/text/exif/gps left out when empty.
nlohmann::ordered_json toJson(const FileInfo& info);

// {"ext","kind","label","category"[,"lang"]}
nlohmann::ordered_json toJson(const FileType& t);

}  // namespace fq
