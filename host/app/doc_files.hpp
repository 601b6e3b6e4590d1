// Serves the documents and the files they use to the web process over the
// folioquill-doc scheme (addresses: core/doc_address.hpp): only what the user
// opened and what lies in its trees (shell/opened_documents.hpp), anything
// else 403; one byte range at a time for media. Opened and read on the
// worker pool, so the window keeps painting.
#pragma once

#include <string>

#include "platform/web_view_host.hpp"
#include "shell/bridge.hpp"
#include "shell/opened_documents.hpp"

namespace fq {

// The longest part one range request is answered with; media ask on.
inline constexpr uint64_t kDocMaxPart = uint64_t(8) << 20;

void serveDocuments(WebViewHost& view, Background& pool, const OpenedDocuments& opened, const std::string& key);

}  // namespace fq
