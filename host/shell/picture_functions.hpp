// Host functions for pictures: text recognition and copying the picture.
// Paths are checked as every document path is (cleanAbs), then:
//   "file not found: " + the cleaned path  when its details cannot be read.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "common/expected.hpp"
#include "shell/app.hpp"

namespace fq {

// Starts a recognition answered later through window.lk.ocrDone(id, record);
// answers true at once. A rejected call is never answered through ocrDone.
Expected<nlohmann::ordered_json> lkOcr(App& app, std::string_view path, int64_t id);

// Puts the picture on the clipboard; answers true.
Expected<nlohmann::ordered_json> lkCopyImage(App& app, std::string_view path);

}  // namespace fq
