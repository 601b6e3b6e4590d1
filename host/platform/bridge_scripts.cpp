#include "platform/bridge_scripts.hpp"

#include <nlohmann/json.hpp>

namespace fq {

// Arguments are written as JSON, so no name or address can change the script.
std::string pageWorldScript(const std::vector<std::string>& names) {
    std::string out(pageWorldSource());
    out += "(window, document, " + nlohmann::json(names).dump() + ");";
    return out;
}

std::string relayWorldScript(const std::string& handlerName, const std::string& pageURL) {
    std::string out(relayWorldSource());
    out += "(window, document, " + nlohmann::json(handlerName).dump() + ", " + nlohmann::json(pageURL).dump() + ");";
    return out;
}

}  // namespace fq
