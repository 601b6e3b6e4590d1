#include "update/installed_copy.hpp"

#include "common/ascii.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/file_io.hpp"
#include "core/paths.hpp"

namespace fq {
namespace {

using Json = nlohmann::json;

const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    for (const auto& [key, value] : object.items()) {
        if (equalsIgnoringAsciiCase(key, name)) return &value;
    }
    return nullptr;
}

}  // namespace

bool installedCopy(const std::string& exePath, const std::optional<std::string>& installFolder,
                   const std::string& localBase) {
    if (exePath.empty() || exePath.front() != '/') return false;
    const std::string exeDir = cleanPath(dirName(cleanPath(exePath)));
    // The executable's path has its links resolved; a folder named through a
    // link (a linked home, say) is the same folder.
    const auto same = [&exeDir](const std::string& folder) {
        if (folder.empty() || folder.front() != '/') return false;
        if (cleanPath(folder) == exeDir) return true;
        std::error_code ec;
        const auto resolved = std::filesystem::weakly_canonical(folder, ec);
        return !ec && cleanPath(resolved.string()) == exeDir;
    };
    if (installFolder && same(*installFolder)) return true;
    return !localBase.empty() && same(localBase + "/Programs/Folioquill");
}

std::optional<std::string> recordedInstallFolder(const std::string& keyStorePath) {
    auto text = readSmallFile(keyStorePath, 4 * 1024 * 1024);
    if (!text) return std::nullopt;
    const Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    // Keys either at the top or under "keys"; values either in the key's
    // object or under its "values".
    const Json* keys = member(doc, "keys");
    const Json* key = member(keys ? *keys : doc, "Software\\Folioquill");
    if (!key) return std::nullopt;
    const Json* values = member(*key, "values");
    const Json* value = member(values ? *values : *key, "InstallFolder");
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

}  // namespace fq
