#include "shell/start_answers.hpp"

#include "shell/doc_door.hpp"
#include "shell/document_functions.hpp"
#include "shell/pdf_functions.hpp"
#include "shell/registration_functions.hpp"
#include "shell/start_functions.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

struct Kept {
    const char* name;
    Json args;
    const Json& answer;
};

// Each answer travels as its JSON text inside a string, so the page parses it
// as it parses the host's replies (a stored key "__proto__" stays data).
std::string keepScript(std::initializer_list<Kept> answers) {
    Json list = Json::array();
    try {
        for (const auto& a : answers) {
            list.push_back(Json{{"name", a.name}, {"args", a.args}, {"json", a.answer.dump()}});
        }
        return "(function (list) {\n"
               "  if (window.top !== window) return;\n"
               "  const kept = window.lkStartAnswers || (window.lkStartAnswers = []);\n"
               "  for (const a of list) kept.push(a);\n"
               "})(" +
               list.dump() + ");\n";
    } catch (const Json::exception&) {
        return {};  // text that is not UTF-8
    }
}

}  // namespace

Expected<Json> loadForPage(App& app, const std::string& path) {
    Expected<Json> answer = lkLoad(path, app.renderer, app.folders.recoveryDir(), app.reader);
    if (answer) openThroughDoor(app, *answer);
    // A PDF's page sizes come with it: its view asks for the first page's
    // picture as it is made, not a round trip and a frame later.
    if (answer && !app.pdfBase.empty() && answer->value("kind", "") == "pdf") {
        if (auto info = lkPdfInfo(app.pdfs, app.pdfBase, path)) (*answer)["pdf"] = std::move(*info);
    }
    return answer;
}

std::string startQuestionsScript(const App& app, const Json& pageState) {
    const Json none = Json::array();
    const Json types = typesResult(app.folders.cfgDir);
    const Json args = lkArgs(app);
    const Json info = lkInfo(app);
    return keepScript(
        {{"lkTypes", none, types}, {"lkArgs", none, args}, {"lkInfo", none, info}, {"lkStateGet", none, pageState}});
}

std::string startLoadScript(const std::string& path, const Json& answer) {
    return keepScript({{"lkLoad", Json::array({path}), answer}});
}

}  // namespace fq
