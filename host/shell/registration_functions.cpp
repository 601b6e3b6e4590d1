/*
 * Joins the known file kinds with the stored registration for the page, and applies a new choice
 * of extensions. typesResult reads the state once and marks each row from it.
 */
#include "shell/registration_functions.hpp"

#include "core/kinds.hpp"
#include "registration/gio_default_app.hpp"
#include "shell/app_folders.hpp"
#include "shell/page_json.hpp"

namespace fq {

using Json = nlohmann::ordered_json;

RegistrationPlaces userRegistrationPlaces(const std::string& cfgDir, const std::string& exe) {
    return {cfgDir, localBase(), exe, configBase(), gioDefaultApp};
}

Json typesResult(const std::string& cfgDir) {
    const RegistrationState state = registrationState(cfgDir);
    Json types = Json::array();
    for (const auto& row : fileTypes()) {
        Json t = toJson(row);
        t["associated"] = state.associated.count(std::string(row.ext)) > 0;
        types.push_back(std::move(t));
    }
    Json out = Json::object();
    out["types"] = std::move(types);
    out["registered"] = state.registered;
    return out;
}

Expected<Json> lkAssociate(const RegistrationPlaces& places, const std::vector<std::string>& extensions) {
    // An error returns here, so the message below is built only after success; its count is the
    // vector's size, so a repeated extension counts twice.
    TRY(applyRegistration(places, extensions));
    return Json(associateMessage(extensions.size()));
}

}  // namespace fq
