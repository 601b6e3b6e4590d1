/*
 * Supplies what the page needs at its start: the command line sorted into files and a folder,
 * facts about the program, and the stored state. lkStateGet and lkStateSet share state.json in the
 * configuration folder.
 */
#include "shell/start_functions.hpp"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "documents/save.hpp"
#include "shell/version.hpp"

namespace fq {

using Json = nlohmann::ordered_json;

Json lkArgs(const App& app) {
    Json files = Json::array();
    std::string folder;
    for (const auto& p : app.args) {
        struct stat st;
        // A path that cannot be examined is left out without an error.
        if (::stat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // The first folder wins; later ones are dropped.
            if (folder.empty()) folder = p;
        } else {
            files.push_back(p);
        }
    }
    Json out = Json::object();
    out["files"] = std::move(files);
    out["folder"] = folder;
    out["types"] = app.showTypes;
    return out;
}

Json lkInfo(const App& app) {
    Json out = Json::object();
    out["version"] = versionText();
    out["exe"] = app.exe;
    out["backups"] = app.folders.backupsDir();
    out["config"] = app.folders.cfgDir;
    return out;
}

Json lkStateGet(const std::string& cfgDir) {
    std::ifstream in(cfgDir + "/state.json", std::ios::binary);
    if (!in) return Json::object();
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, answered below as an empty object.
    // Valid text that is not an object is returned unchanged.
    Json state = Json::parse(buf.str(), nullptr, false);
    if (state.is_discarded()) return Json::object();
    return state;
}

Expected<Json> lkStateSet(const std::string& cfgDir, const Json& state) {
    if (state.is_discarded()) return fail("invalid state");
    std::string text;
    try {
        // dump throws on strings that are not UTF-8.
        text = state.dump();
    } catch (const std::exception&) {
        return fail("invalid state");
    }
    if (auto st = atomicWrite(cfgDir + "/state.json", text); !st) return fail(st.error());
    return Json(true);
}

}  // namespace fq
