// Serves the pictures of PDF pages to the page over the folioquill-pdf scheme
// (addresses: pdf/page_request.hpp), drawn on the worker pool so the window
// keeps painting. Read only: it opens nothing but PDFs the user opened (or
// that lie in their trees, as opened allows).
#pragma once

#include <string>

#include "pdf/pdf_reader.hpp"
#include "platform/web_view_host.hpp"
#include "shell/bridge.hpp"
#include "shell/opened_documents.hpp"
#include "shell/pdf_first_page.hpp"

namespace fq {

// The HTTP status for a failure text of a page request.
int pdfPageStatus(const std::string& error);

// firstPages, when given, answers the first request for a first page drawn
// ahead (if its width serves the request).
void servePdfPages(WebViewHost& view, Background& pool, const PdfReader& pdfs, const std::string& key,
                   const OpenedDocuments& opened, PdfFirstPages* firstPages = nullptr);

}  // namespace fq
