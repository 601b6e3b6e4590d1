/*
 * Answers the page's requests about documents and folders with JSON. Each function cleans the path
 * it is given, calls one part of the documents layer or the renderer, and shapes the result; TRY
 * passes a failure straight back to the caller. Unsaved text makes a round trip: lkRecovery stores
 * or drops it under the cleaned path, and lkLoad looks it up under the same cleaned path.
 */
#include "shell/document_functions.hpp"

#include "core/paths.hpp"
#include "documents/list.hpp"
#include "documents/load.hpp"
#include "documents/recovery.hpp"
#include "documents/save.hpp"
#include "documents/search.hpp"
#include "shell/listing_answer.hpp"
#include "shell/page_json.hpp"

namespace fq {
namespace {

using Json = nlohmann::ordered_json;

// Collects what searchDir reports, in the order it arrives, until result assembles the answer.
class JsonSearchSink final : public SearchSink {
public:
    bool file(const std::string& path, const std::string& name) override {
        Json j = Json::object();
        j["path"] = path;
        j["name"] = name;
        files_.push_back(std::move(j));
        return true;
    }
    bool hit(SearchHit hit) override {
        Json j = Json::object();
        j["path"] = hit.path;
        j["name"] = hit.name;
        j["line"] = hit.line;
        j["text"] = std::move(hit.text);
        hits_.push_back(std::move(j));
        return true;
    }
    // Callable only on an rvalue because it moves both arrays out; the sink is spent afterwards.
    Json result(const SearchSummary& summary) && {
        Json j = Json::object();
        j["files"] = std::move(files_);
        j["hits"] = std::move(hits_);
        j["truncated"] = summary.truncated;
        return j;
    }

private:
    // Starting as arrays makes a search without matches answer [] and not null.
    Json files_ = Json::array();
    Json hits_ = Json::array();
};

}  // namespace

Expected<Json> lkLoad(std::string_view path, const MarkdownRenderer& renderer, const std::string& recoveryDir,
                      const DocumentReader& reader) {
    auto clean = TRY(cleanAbs(path));
    auto info = TRY(loadFile(clean, renderer, reader));
    Json j = toJson(info);
    // Kept text is offered only for a document that can be edited, and an empty recoveryDir turns
    // the lookup off.
    if (!recoveryDir.empty() && info.editable) {
        if (auto kept = keptUnsaved(recoveryDir, clean)) {
            j["recovered"] = std::move(kept->text);
            // Text kept without a stamp leaves recoveredMod out, so the page must not expect it
            // with every "recovered".
            if (!kept->mod.empty()) j["recoveredMod"] = std::move(kept->mod);
        }
    }
    return j;
}

Expected<Json> lkRecovery(const std::string& recoveryDir, std::string_view path, const Json& text,
                          std::string_view mod) {
    auto clean = TRY(cleanAbs(path));
    if (text.is_null()) {
        TRY(dropUnsaved(recoveryDir, clean));
    } else if (text.is_string()) {
        TRY(keepUnsaved(recoveryDir, clean, text.get<std::string>(), mod));
    } else {
        return fail("text must be text or null");
    }
    return Json(true);
}

Expected<Json> lkMod(std::string_view path) {
    auto clean = TRY(cleanAbs(path));
    return Json(modOf(clean));
}

Expected<Json> lkRender(std::string_view markdown, std::string_view path, const MarkdownRenderer& renderer) {
    std::string folder;
    // A path that cannot be cleaned is no error here: the text is still rendered, with an empty
    // folder.
    if (Expected<std::string> cleaned = cleanAbs(path)) folder = dirName(*cleaned);
    return Json(TRY(renderer.render(markdown, folder)));
}

Expected<Json> lkSave(const std::string& backupsDir, std::string_view path, std::string_view content,
                      std::string_view mod, bool force, const MarkdownRenderer& renderer) {
    auto clean = TRY(cleanAbs(path));
    auto outcome = TRY(saveDocument(backupsDir, clean, content, mod, force, renderer));
    Json j = Json::object();
    // A conflict is part of a successful answer, so the caller must read this field and not rely
    // on an error.
    j["conflict"] = outcome.conflict;
    j["file"] = toJson(outcome.file);
    return j;
}

Expected<Json> lkList(std::string_view path, bool allFiles) {
    auto clean = TRY(cleanAbs(path));
    return listingAnswer(TRY(listDir(clean, allFiles)));
}

Expected<Json> lkSearch(std::string_view path, std::string_view query) {
    auto clean = TRY(cleanAbs(path));
    JsonSearchSink sink;
    const SearchSummary summary = searchDir(clean, query, sink);
    return std::move(sink).result(summary);
}

}  // namespace fq
