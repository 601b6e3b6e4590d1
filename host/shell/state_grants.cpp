/*
 * Moves paths between the page's stored state and the set of opened documents. grantStoredState
 * turns stored paths into grants after checking what is on disk; keptState goes the other way and
 * filters a state against the grants, without looking at the disk itself. Both take a state that
 * is not an object and leave it without effect.
 */
#include "shell/state_grants.hpp"

#include "common/sys.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

bool isKind(const Json& item, mode_t kind) {
    if (!item.is_string()) return false;
    auto st = sys::stat(item.get<std::string>());
    return st && (st->st_mode & S_IFMT) == kind;
}

// Returns a pointer into state, or null when the key is missing; it is good only while state lives
// unchanged.
const Json* field(const Json& state, const char* key) {
    const auto it = state.find(key);
    return it == state.end() ? nullptr : &*it;
}

}  // namespace

void grantStoredState(OpenedDocuments& opened, const Json& state) {
    if (!state.is_object()) return;
    for (const char* key : {"tabs", "recent"}) {
        const Json* list = field(state, key);
        if (!list || !list->is_array()) continue;
        for (const auto& p : *list) {
            if (isKind(p, S_IFREG)) opened.addDocument(p.get<std::string>());
        }
    }
    if (const Json* folder = field(state, "folder"); folder && isKind(*folder, S_IFDIR)) {
        opened.addFolder(folder->get<std::string>());
    }
}

Json keptState(const OpenedDocuments& opened, Json state) {
    if (!state.is_object()) return state;
    const auto file = [&opened](const Json& p) { return p.is_string() && static_cast<bool>(opened.mayRead(p.get<std::string>())); };
    if (auto it = state.find("tabs"); it != state.end() && it->is_array()) {
        for (auto& p : *it) {
            // Emptied in place to keep positions: if the second of three tabs is refused, the
            // third is still at index 2.
            if (p.is_string() && !file(p)) p = "";
        }
    }
    if (auto it = state.find("recent"); it != state.end() && it->is_array()) {
        Json kept = Json::array();
        for (auto& p : *it) {
            // Entries that are not strings are kept as they are; the check runs before the move
            // empties p.
            if (!p.is_string() || file(p)) kept.push_back(std::move(p));
        }
        *it = std::move(kept);
    }
    if (auto it = state.find("folder"); it != state.end() && it->is_string()) {
        const std::string folder = it->get<std::string>();
        if (!folder.empty() && !opened.mayList(folder)) *it = "";
    }
    return state;
}

}  // namespace fq
