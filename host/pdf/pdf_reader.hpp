// The PDFs open for showing, read through the confined helper folioquill-pdf
// (see pdf_protocol.hpp): this process opens the file read-only and hands
// the helper its descriptor; the helper parses it with Poppler, keeps it
// open, and answers page sizes, drawn pages and a page's words. A document
// is opened once and reused while its file stays the same (size and
// modification time); the least recently used one goes when more than the
// capacity are open. Helpers stay running between calls; one that crashes,
// is killed or misses the deadline gives that call kPdfDamaged with
// kPdfReaderStopped or kPdfReaderTooSlow, and the next call starts a new one
// and hands it the file again. Safe from any thread; copies share their
// documents and helpers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "pdf/pdf_types.hpp"

namespace fq {

inline constexpr int kPdfDeadlineMs = 20000;
inline constexpr const char* kPdfReaderStopped = "the PDF reader stopped on it";
inline constexpr const char* kPdfReaderTooSlow = "reading it took too long";

class PdfReader {
public:
    // worker: the helper's path; empty, every call fails with "could not
    // start the PDF reader: ..." (the program names it at start).
    explicit PdfReader(std::string worker = {}, int deadlineMs = kPdfDeadlineMs, size_t capacity = 4);

    // Errors of every call: kPdfNotFound + path, kPdfNotPdf + path,
    // kPdfPassword, kPdfDamaged + reason, kPdfNoPages, "could not start the
    // PDF reader: " + reason (missingHelperText when it is not there).
    Expected<std::vector<PdfPageSize>> pageSizes(const std::string& path) const;
    // index 0-based; also kPdfNoSuchPage + the 1-based number.
    Expected<PdfPicture> render(const std::string& path, int index, int width) const;
    Expected<std::vector<PdfLine>> text(const std::string& path, int index) const;

    size_t openCount() const;
    // The helpers waiting for work (for their memory, and the tests).
    std::vector<pid_t> idleHelpers() const;
    const std::string& worker() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace fq
