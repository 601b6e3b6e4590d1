// Answers the page asks for first, sent with its document instead: the
// start's own questions (lkTypes, lkArgs, lkInfo, lkStateGet) and the loads
// of the documents named on the command line. The page takes each answer once,
// for exactly the call it was made for (ui/src/core/start_answers.js), so its
// first frame can show the documents instead of waiting for a round trip
// behind that frame; any other call still reaches the host.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/expected.hpp"
#include "shell/app.hpp"

namespace fq {

// lkLoad's answer for path, read now; a PDF's carries lkPdfInfo's as "pdf"
// when the window draws PDF pages (app.pdfBase).
Expected<nlohmann::ordered_json> loadForPage(App& app, const std::string& path);

// Scripts for the start of the page's document (WebViewHost::addStartScript)
// that keep the answers for the page, in the page's own world. Empty when the
// answer cannot be written as text for the page (a path or file name that is
// not UTF-8): the page then asks the host.
// pageState: lkStateGet's answer, read once at start.
std::string startQuestionsScript(const App& app, const nlohmann::ordered_json& pageState);
std::string startLoadScript(const std::string& path, const nlohmann::ordered_json& answer);

}  // namespace fq
