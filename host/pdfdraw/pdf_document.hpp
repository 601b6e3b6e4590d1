// A PDF opened with Poppler for showing: the page sizes (known at once, even
// for thousands of pages), one page drawn at a chosen width, and a page's text
// with the boxes of its words. Read only; no GTK. One caller at a time per
// document (Poppler's documents are not thread-safe). Only the PDF helper
// links this.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/expected.hpp"
#include "common/unique_fd.hpp"
#include "pdf/pdf_types.hpp"

namespace fq {

class PdfDocument {
public:
    // Opens path read-only after checking that it starts like a PDF.
    static Expected<std::unique_ptr<PdfDocument>> open(const std::string& path);
    // The same for a file already open for reading (read by offset: the
    // descriptor's own position is neither used nor moved). label names the
    // file in errors.
    static Expected<std::unique_ptr<PdfDocument>> open(UniqueFd file, const std::string& label);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const std::vector<PdfPageSize>& pages() const { return pages_; }
    // Page index is 0-based; width in pixels, at least 1.
    Expected<PdfPicture> render(int index, int width) const;
    // The page's text in reading order, line by line.
    Expected<std::vector<PdfLine>> text(int index) const;

    struct Impl;

private:
    explicit PdfDocument(std::unique_ptr<Impl> impl, std::vector<PdfPageSize> pages);
    std::unique_ptr<Impl> impl_;
    std::vector<PdfPageSize> pages_;
};

}  // namespace fq
