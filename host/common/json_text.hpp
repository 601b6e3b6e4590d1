// Writing JSON text fast: answers can carry 8 MB documents, and the general
// writer checks every byte's UTF-8 again, which costs more than the rest of a load.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace fq {

// The JSON text of v; its strings must already be valid UTF-8 (makeValidUtf8).
std::string jsonText(const nlohmann::ordered_json& v);

}  // namespace fq
