// folioquill-pdf: opens PDFs with Poppler for the program and answers page
// sizes, drawn pages and a page's words, one request after another until its
// input ends (see pdf/pdf_protocol.hpp). It confines itself before reading a
// request and opens no file: each PDF comes as a read-only descriptor.
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "common/helper_process.hpp"
#include "pdf/pdf_protocol.hpp"
#include "pdfdraw/pdf_document.hpp"
#include "sandbox/confine.hpp"

namespace {

// Processor time for one request; the program's deadline is shorter, this
// holds should the program itself be stopped.
constexpr unsigned kCpuSecondsPerRequest = 60;
// Documents kept open: the program's own cache holds as many.
constexpr size_t kOpenDocuments = 4;
constexpr uint64_t kMaxRequest = 1 << 20;

using Document = std::pair<uint64_t, std::unique_ptr<fq::PdfDocument>>;
std::list<Document> documents;  // most recently used first

const fq::PdfDocument* find(uint64_t number) {
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        if (it->first != number) continue;
        documents.splice(documents.begin(), documents, it);
        return documents.front().second.get();
    }
    return nullptr;
}

std::string answer(const fq::pdfwire::Request& request, fq::UniqueFd file) {
    namespace wire = fq::pdfwire;
    // A number names one version of one file: a document held needs no file.
    const fq::PdfDocument* doc = find(request.document);
    if (!doc && !file) return wire::encodeNotOpen();
    if (!doc) {
        // The program's path names the file in errors; the helper never opens it.
        auto opened = fq::PdfDocument::open(std::move(file), request.label.empty() ? "the PDF" : request.label);
        if (!opened) return wire::encodeError(opened.error());
        documents.emplace_front(request.document, std::move(*opened));
        while (documents.size() > kOpenDocuments) documents.pop_back();
        doc = documents.front().second.get();
    }
    switch (request.kind) {
        case wire::Kind::Sizes:
            return wire::encodeSizes(doc->pages());
        case wire::Kind::Page: {
            auto picture = doc->render(static_cast<int>(request.index), static_cast<int>(request.width));
            return picture ? wire::encodePage(*picture) : wire::encodeError(picture.error());
        }
        case wire::Kind::Text: {
            auto lines = doc->text(static_cast<int>(request.index));
            return lines ? wire::encodeText(*lines) : wire::encodeError(lines.error());
        }
    }
    return wire::encodeError("unknown request");
}

}  // namespace

int main() {
    auto confined = fq::sandbox::confine();
    if (!confined) {
        std::fprintf(stderr, "folioquill-pdf: could not confine itself: %s\n", confined.error().c_str());
        return 4;
    }
    if (!confined->landlock) std::fprintf(stderr, "folioquill-pdf: %s\n", confined->landlockMissing.c_str());
    return fq::serveRequestsWithDescriptors(kMaxRequest, [](std::string_view frame, fq::UniqueFd file) {
        auto request = fq::pdfwire::decodeRequest(frame);
        if (!request) return std::optional<std::string>(fq::pdfwire::encodeError(request.error()));
        if (auto limited = fq::sandbox::limitNextCpu(kCpuSecondsPerRequest); !limited) {
            return std::optional<std::string>(fq::pdfwire::encodeError(limited.error()));
        }
        return std::optional<std::string>(answer(*request, std::move(file)));
    });
}
