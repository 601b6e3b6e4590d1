/*
 * Puts name and value pairs into the process environment where the name is absent, and keeps the
 * added names in one list that lives as long as the process.
 */
#include "platform/engine_variables.hpp"

#include <cstdlib>

namespace fq {

namespace {
std::vector<std::string>& setHere() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

void setEngineVariables(const EngineVariables& vars) {
    for (const auto& [name, value] : vars) {
        // A name present with an empty value counts as set and is left alone.
        if (std::getenv(name.c_str())) continue;
        if (::setenv(name.c_str(), value.c_str(), 0) == 0) setHere().push_back(name);
    }
}

const std::vector<std::string>& engineVariablesSetHere() { return setHere(); }

EngineVariables accessibilityVariables(std::string_view noAtBridge) {
    if (noAtBridge != "1") return {};
    return {{"WEBKIT_A11Y_BUS_ADDRESS", ""}};
}

}  // namespace fq
