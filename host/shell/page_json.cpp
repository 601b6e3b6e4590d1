/*
 * Turns the host's file records into JSON objects for the page, with keys in the order they are
 * assigned.
 */
#include "shell/page_json.hpp"

#include "core/paths.hpp"

namespace fq {

nlohmann::ordered_json toJson(const FileInfo& info) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["path"] = info.path;
    j["name"] = info.name;
    j["dir"] = info.dir;
    j["kind"] = info.kind;
    j["size"] = info.size;
    j["mod"] = info.mod;
    j["url"] = info.url;
    j["editable"] = info.editable;
    if (!info.content.empty()) j["content"] = info.content;
    if (!info.html.empty()) j["html"] = info.html;
    if (!info.notice.empty()) j["notice"] = info.notice;
    if (!info.text.empty()) j["text"] = info.text;
    if (!info.exif.empty()) {
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        // Each inner pair starts with a string, so the library builds an object, {"k": ..., "v":
        // ...}, and not nested arrays.
        for (const KV& kv : info.exif) lines.push_back({{"k", kv.k}, {"v", kv.v}});
        j["exif"] = std::move(lines);
    }
    // Two bare numbers make an array. The test is for presence, not value, so a position of 0, 0
    // is kept.
    if (info.gps) j["gps"] = {(*info.gps)[0], (*info.gps)[1]};
    return j;
}

nlohmann::ordered_json toJson(const FileType& t) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["ext"] = t.ext;
    j["kind"] = t.kind;
    j["label"] = t.label;
    j["category"] = t.category;
    if (!t.lang.empty()) j["lang"] = t.lang;
    return j;
}

}  // namespace fq
