/*
 * Turns a PDF page address into a JPEG reply in two stages. The scheme handler parses the address
 * and answers a bad one at once; a pool job then checks the path against the opened documents,
 * tries the picture drawn ahead and otherwise renders. Handler and jobs keep references to the
 * objects passed in, so those must outlive both.
 */
#include "app/pdf_pages.hpp"

#include <optional>

#include "common/trace.hpp"
#include "core/paths.hpp"
#include "pdf/page_request.hpp"

namespace fq {

int pdfPageStatus(const std::string& error) {
    // rfind from position 0 tests only the start, so a text that goes on after the prefix still
    // matches.
    const auto starts = [&error](const char* prefix) { return error.rfind(prefix, 0) == 0; };
    if (error == kPdfForbidden) return 403;
    if (error == kPdfBadAddress) return 400;
    if (starts(kPdfNotFound) || starts(kPdfNoSuchPage)) return 404;
    if (starts(kPdfNotPdf)) return 415;
    return 422;  // password, damage, no pages, no memory
}

void servePdfPages(WebViewHost& view, Background& pool, const PdfReader& pdfs, const std::string& key,
                   const OpenedDocuments& opened, PdfFirstPages* firstPages) {
    view.serveScheme(kPdfScheme, [&pool, &pdfs, &opened, key, firstPages](const SchemeRequest& asked,
                                                                            SchemeReply reply) {
        auto request = parsePdfPageRequest(asked.uri, key);
        if (!request) {
            reply({pdfPageStatus(request.error()), "text/plain; charset=utf-8", request.error()});
            return;
        }
        pool.post([&pdfs, &opened, firstPages, request = std::move(*request), reply = std::move(reply)](bool run) {
            // With run false the job does no work but still replies, so the request is not left
            // unanswered.
            if (!run) {
                reply({503, "text/plain; charset=utf-8", "closing"});
                return;
            }
            if (!opened.readable(request.path)) {
                reply({403, "text/plain; charset=utf-8", kPdfForbidden});
                return;
            }
            if (firstPages && request.index == 0) {
                // Nothing taken, a stored drawing error and a picture of another width all fall
                // through to render() below.
                std::optional<Expected<PdfPicture>> ready;
                if (auto clean = cleanAbs(request.path)) ready = firstPages->take(*clean);
                if (ready && *ready && (*ready)->width == request.width) {
                    traceMark("pdf first page served as drawn ahead");
                    reply({200, "image/jpeg", std::move((*ready)->jpeg)});
                    return;
                }
            }
            auto picture = pdfs.render(request.path, request.index, request.width);
            if (!picture) {
                reply({pdfPageStatus(picture.error()), "text/plain; charset=utf-8", picture.error()});
                return;
            }
            reply({200, "image/jpeg", std::move(picture->jpeg)});
        });
    });
}

}  // namespace fq
