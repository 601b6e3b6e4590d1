// Texts cross to the page as JSON, which must be UTF-8: every byte that is not
// part of a valid sequence becomes one U+FFFD.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fq {

bool isValidUtf8(std::string_view s);
// Returns s with each invalid byte replaced by U+FFFD (EF BF BD).
std::string toValidUtf8(std::string_view s);
// Applies toValidUtf8 to every string and object key inside v, in place.
void makeValidUtf8(nlohmann::ordered_json& v);

}  // namespace fq
