// The paths of the page's stored state (state.json: "tabs", "recent",
// "folder") are the user's: the host grants them as it reads the state at
// start, and, since the page could write any path there for the next start to
// grant, keeps in what it writes only paths the user opened (or, when gone,
// that were opened by that name).
#pragma once

#include <nlohmann/json.hpp>

#include "shell/opened_documents.hpp"

namespace fq {

// Existing files of "tabs" and "recent" become documents, an existing
// "folder" an opened folder; anything else grants nothing.
void grantStoredState(OpenedDocuments& opened, const nlohmann::ordered_json& state);

// state with each tab the user did not open emptied (the page skips empty
// tabs, and the active tab's index still counts them), each such recent
// entry dropped, and such a folder emptied. Other fields stay.
nlohmann::ordered_json keptState(const OpenedDocuments& opened, nlohmann::ordered_json state);

}  // namespace fq
