// What the page hands over as the program ends: the unsaved text of every
// dirty document and the state record, kept before the process goes so that
// no way out (a termination signal, an update's restart, closing the window)
// loses a keystroke typed just before it.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "shell/opened_documents.hpp"

namespace fq {

// Evaluated in the page; answers the page's hand-over as JSON text, or
// null when the page has no window.lk yet (still starting).
std::string leavingScript();

// Keeps the page's answer to leavingScript:
//   {"unsaved":[{"path","text","mod"}...], "saved":[path...], "state":{...}|null}
// Each unsaved text goes to the recovery folder with the stamp it was edited
// from; a saved (clean) document's kept text is forgotten; the state record
// is written when there is one, keeping only the paths the user opened
// (shell/state_grants.hpp). keepUnsaved false ("Close anyway") forgets
// every kept text instead. Every part is tried; the answer is the first
// failure, with its cause.
Status keepLeaving(const std::string& cfgDir, const std::string& recoveryDir, std::string_view answer,
                   bool keepUnsaved, const OpenedDocuments& opened);

}  // namespace fq
