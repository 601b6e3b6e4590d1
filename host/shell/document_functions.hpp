// Host functions of documents and folders: the page's paths are cleaned here,
// the work is done by the documents layer, and its results become JSON.
// Error texts are those of cleanAbs and of the functions called.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "convert/document_reader.hpp"
#include "convert/markdown_worker.hpp"

namespace fq {

// The document's record (see toJson(FileInfo)).
// With recoveryDir, the text kept unsaved for it comes as "recovered", and
// the stamp of the file that text was edited from as "recoveredMod".
Expected<nlohmann::ordered_json> lkLoad(std::string_view path, const MarkdownRenderer& renderer = MarkdownRenderer::inProcess(),
                                        const std::string& recoveryDir = {},
                                        const DocumentReader& reader = DocumentReader::inProcess());
// Keeps text (a JSON string) as the document's unsaved text, edited from the
// file as it was at mod, or forgets it (null). Answers true. Errors:
// cleanAbs's, "text must be text or null", and the write's.
Expected<nlohmann::ordered_json> lkRecovery(const std::string& recoveryDir, std::string_view path,
                                            const nlohmann::ordered_json& text, std::string_view mod = {});
// The modification time, or "" for a file that cannot be read.
Expected<nlohmann::ordered_json> lkMod(std::string_view path);
// The HTML text; path is the document's, for its folder. Errors: the renderer's.
Expected<nlohmann::ordered_json> lkRender(std::string_view markdown, std::string_view path,
                                          const MarkdownRenderer& renderer = MarkdownRenderer::inProcess());
// {"conflict":bool,"file":record}; backupsDir is the application's backups folder.
Expected<nlohmann::ordered_json> lkSave(const std::string& backupsDir, std::string_view path,
                                        std::string_view content, std::string_view mod, bool force,
                                        const MarkdownRenderer& renderer = MarkdownRenderer::inProcess());
// One folder's shown entries (see listingAnswer).
Expected<nlohmann::ordered_json> lkList(std::string_view path, bool allFiles);
// {"files":[{"path","name"}],"hits":[{"path","name","line","text"}],"truncated":bool}
Expected<nlohmann::ordered_json> lkSearch(std::string_view path, std::string_view query);

}  // namespace fq
