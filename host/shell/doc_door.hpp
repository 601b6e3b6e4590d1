// The page's answers as the web process reads them: file addresses become
// document addresses (core/doc_address.hpp), and what the user opens becomes
// readable through the door. Without a door (app.docBase "") addresses stay
// file URLs.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.hpp"

namespace fq {

// A file record ({"path","url"[,"html"]}, of lkLoad or lkSave): the file is opened.
void openThroughDoor(App& app, nlohmann::ordered_json& record);
// A folder listing ({"dir","base",…}): the folder is opened, and base is its address.
void listThroughDoor(App& app, nlohmann::ordered_json& listing);
// Rendered Markdown: its pictures through the door.
std::string htmlThroughDoor(const App& app, std::string html);

}  // namespace fq
