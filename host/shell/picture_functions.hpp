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

// A stand-in for a large picture sized to the stage (see
// convert/picture_preview.hpp): {"full": true, "width", "height"} when the
// file itself is small enough, else {"full": false, "width", "height", "url"}
// with a data: URL of the stand-in. Runs on the worker pool.
Expected<nlohmann::ordered_json> lkPicturePreview(const DocumentReader& reader, std::string_view path, int64_t width,
                                                  int64_t height);

// Puts the picture on the clipboard; answers true.
Expected<nlohmann::ordered_json> lkCopyImage(App& app, std::string_view path);

}  // namespace fq
