// Host functions of the page's start: arguments, information, stored state.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "common/expected.hpp"
#include "shell/app.hpp"

namespace fq {

nlohmann::ordered_json lkArgs(const App& app);
nlohmann::ordered_json lkInfo(const App& app);
nlohmann::ordered_json lkStateGet(const std::string& cfgDir);
Expected<nlohmann::ordered_json> lkStateSet(const std::string& cfgDir, const nlohmann::ordered_json& state);

}  // namespace fq
