// Host functions of the "Open with" registration.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "registration/registration.hpp"

namespace fq {

// The user's own places: the data and configuration bases of the XDG rules,
// with GIO telling which program opens a type.
RegistrationPlaces userRegistrationPlaces(const std::string& cfgDir, const std::string& exe);

// {"types": [one row per kind with "associated"], "registered": bool}.
nlohmann::ordered_json typesResult(const std::string& cfgDir);

// applyRegistration, then the message for the count of strings as sent.
Expected<nlohmann::ordered_json> lkAssociate(const RegistrationPlaces& places, const std::vector<std::string>& extensions);

}  // namespace fq
