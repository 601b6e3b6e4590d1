#include "shell/bridge.hpp"

#include <cmath>
#include <limits>

#include "common/json_text.hpp"
#include "common/utf8.hpp"

namespace fq {
namespace bridge_detail {
namespace {

std::string mismatch(size_t index, const char* want, const Json& v) {
    return "argument " + std::to_string(index + 1) + ": cannot decode " + std::string(v.type_name()) + " as " +
           want;
}

}  // namespace

Expected<std::string> decode(const Json& v, std::string*, size_t index) {
    if (v.is_null()) return std::string();
    if (!v.is_string()) return fail(mismatch(index, "text", v));
    return v.get<std::string>();
}

Expected<int64_t> decode(const Json& v, int64_t*, size_t index) {
    if (v.is_null()) return int64_t{0};
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        return fail("argument " + std::to_string(index + 1) + ": cannot decode number " + v.dump() +
                    " as integer");
    }
    return fail(mismatch(index, "integer", v));
}

Expected<bool> decode(const Json& v, bool*, size_t index) {
    if (v.is_null()) return false;
    if (!v.is_boolean()) return fail(mismatch(index, "boolean", v));
    return v.get<bool>();
}

Expected<std::vector<std::string>> decode(const Json& v, std::vector<std::string>*, size_t index) {
    std::vector<std::string> out;
    if (v.is_null()) return out;
    if (!v.is_array()) return fail(mismatch(index, "list of text", v));
    for (const auto& e : v) {
        if (e.is_null()) {
            out.emplace_back();
        } else if (e.is_string()) {
            out.push_back(e.get<std::string>());
        } else {
            return fail(mismatch(index, "list of text", v));
        }
    }
    return out;
}

Expected<Json> decode(const Json& v, Json*, size_t) { return v; }

}  // namespace bridge_detail

std::vector<std::string> HostFunctions::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
}

std::optional<Expected<std::string>> HostFunctions::call(std::string_view message) const {
    Json msg = Json::parse(message, nullptr, false);
    if (msg.is_discarded() || !msg.is_object()) return std::nullopt;
    const auto name = msg.find("name");
    const auto args = msg.find("args");
    if (name == msg.end() || !name->is_string() || args == msg.end() || !args->is_array()) return std::nullopt;
    for (const auto& e : entries_) {
        if (e.name != name->get_ref<const std::string&>()) continue;
        Expected<Json> answer = e.invoke(*args);
        if (!answer) return Expected<std::string>(fail(answer.error()));
        return encodeAnswer(std::move(*answer));
    }
    return Expected<std::string>(std::string("null"));
}

Expected<std::string> encodeAnswer(Json value) {
    makeValidUtf8(value);
    try {
        return jsonText(value);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace fq
