/*
 * Prepares JSON answers for the page by granting the path or folder they name in app.opened and
 * then replacing their file addresses, in place, with document addresses.
 */
#include "shell/doc_door.hpp"

#include "core/doc_address.hpp"

namespace fq {

void openThroughDoor(App& app, nlohmann::ordered_json& record) {
    // A value of another shape is left as it is and grants nothing.
    if (!record.is_object() || !record.contains("path") || !record["path"].is_string()) return;
    const std::string path = record["path"].get<std::string>();
    app.opened.addDocument(path);
    // Only a url already there is replaced; none is added.
    if (record.contains("url")) record["url"] = docAddress(app.docBase, path);
    if (record.contains("html") && record["html"].is_string()) {
        record["html"] = htmlThroughDoor(app, record["html"].get<std::string>());
    }
}

void listThroughDoor(App& app, nlohmann::ordered_json& listing) {
    if (!listing.is_object() || !listing.contains("dir") || !listing["dir"].is_string()) return;
    const std::string dir = listing["dir"].get<std::string>();
    app.opened.addFolder(dir);
    if (listing.contains("base")) listing["base"] = docAddress(app.docBase, dir);
}

std::string htmlThroughDoor(const App& app, std::string html) { return withDocAddresses(std::move(html), app.docBase); }

}  // namespace fq
