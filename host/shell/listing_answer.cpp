/*
 * Turns a Listing into parallel columns in two passes, the first only measuring so that the
 * strings can be reserved at once. Folders must already come first, since only their count is
 * sent. Folder "a" with files "b.md" and "c.png" of kinds md and png gives folders 1, names
 * "a/b.md/c.png" and kindOf "01".
 */
#include "shell/listing_answer.hpp"

#include <algorithm>

#include "core/doc_address.hpp"

namespace fq {

nlohmann::ordered_json listingAnswer(const Listing& listing) {
    size_t folders = 0;
    size_t nameBytes = 0;
    for (const ListEntry& e : listing.entries) {
        folders += e.dir ? 1 : 0;
        nameBytes += e.name.size() + 1;
    }
    std::string names;
    names.reserve(nameBytes);
    // Views into listing's entries, which outlive this call; assigning them to j copies the text.
    std::vector<std::string_view> kinds;
    std::string kindOf;
    kindOf.reserve(listing.entries.size() - folders);
    nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
    for (const ListEntry& e : listing.entries) {
        if (&e != listing.entries.data()) names += '/';
        names += e.name;
        if (e.dir) continue;
        auto at = std::find(kinds.begin(), kinds.end(), e.kind);
        if (at == kinds.end()) at = kinds.insert(kinds.end(), e.kind);
        // The kinds table is far smaller than the 43 steps from '0' to '\\'.
        kindOf += static_cast<char>('0' + (at - kinds.begin()));
        sizes.push_back(e.size);
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["dir"] = listing.dir;
    j["parent"] = listing.parent;
    j["base"] = docAddress("", listing.dir);
    j["folders"] = folders;
    j["names"] = std::move(names);
    j["kinds"] = kinds;
    j["kindOf"] = std::move(kindOf);
    j["sizes"] = std::move(sizes);
    return j;
}

}  // namespace fq
