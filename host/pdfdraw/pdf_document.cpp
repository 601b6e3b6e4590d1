/*
 * Opens a PDF with Poppler and serves its page sizes, drawn pages and words. Opening checks the
 * file's kind and first bytes before Poppler sees it, then stores the size of each page; later
 * calls check their index against that list, and drawing scales by it. A drawn page goes through a
 * cairo surface to the JPEG encoder. Text is built by pairing Poppler's characters with their
 * boxes and gathering them into words and lines.
 */
#include "pdfdraw/pdf_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <cairo.h>
#include <poppler.h>

#include "common/sys.hpp"
#include "pdfdraw/jpeg_encode.hpp"

namespace fq {
namespace {

// Gives the GObject reference back when its owner goes, on early returns too.
template <class T>
struct Unref {
    void operator()(T* p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using Obj = std::unique_ptr<T, Unref<T>>;

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// A PDF header may follow some junk, but within the first kilobyte.
bool looksLikePdf(std::string_view head) { return head.find("%PDF-") != std::string_view::npos; }

}  // namespace

// Defined here rather than in the header, so that users of the class need no Poppler headers.
struct PdfDocument::Impl {
    Obj<PopplerDocument> doc;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl, std::vector<PdfPageSize> pages)
    : impl_(std::move(impl)), pages_(std::move(pages)) {}
// Defaulted where Impl is complete, which unique_ptr needs to delete it.
PdfDocument::~PdfDocument() = default;

Expected<std::unique_ptr<PdfDocument>> PdfDocument::open(const std::string& path) {
    auto fd = sys::open(path, O_RDONLY | O_CLOEXEC);
    // A file that exists but may not be read is also reported as not found.
    if (!fd) return fail(kPdfNotFound + path);
    return open(std::move(*fd), path);
}

Expected<std::unique_ptr<PdfDocument>> PdfDocument::open(UniqueFd fd, const std::string& path) {
    auto st = sys::fstat(fd.get(), path);
    if (!st) return fail(st.error());
    if (!S_ISREG(st->st_mode)) return fail(kPdfNotPdf + path);
    char head[1024];
    // By offset: the program hands the same descriptor again after a restart.
    ssize_t got;
    // A signal can interrupt the read before a byte arrives; it is then tried again. An empty file
    // gives 0 and fails the header test.
    do {
        got = ::pread(fd.get(), head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return fail("read " + path + ": " + std::strerror(errno));
    if (!looksLikePdf(std::string_view(head, static_cast<size_t>(got)))) return fail(kPdfNotPdf + path);

    GError* error = nullptr;
    // Poppler reads through the descriptor by offset and closes it.
    PopplerDocument* raw = poppler_document_new_from_fd(fd.release(), nullptr, &error);
    // A password is told apart by the error's domain and code; other failures carry Poppler's
    // message.
    if (!raw) {
        const bool locked = error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
        const std::string why = error && error->message ? error->message : "unknown reason";
        if (error) g_error_free(error);
        if (locked) return fail(kPdfPassword);
        return fail(kPdfDamaged + why);
    }
    auto impl = std::make_unique<Impl>();
    // From here impl owns the document, so the return for no pages frees it too.
    impl->doc.reset(raw);
    const int count = poppler_document_get_n_pages(raw);
    if (count <= 0) return fail(kPdfNoPages);
    std::vector<PdfPageSize> pages;
    pages.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Obj<PopplerPage> page(poppler_document_get_page(raw, i));
        PdfPageSize size{612, 792};  // a page Poppler cannot read keeps a Letter-sized place
        if (page) poppler_page_get_size(page.get(), &size.width, &size.height);
        // Written as "not greater" so that NaN falls back too. The sizes are divisors later, so
        // none may be zero.
        if (!(size.width > 0) || !(size.height > 0)) size = {612, 792};
        pages.push_back(size);
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl), std::move(pages)));
}

Expected<PdfPicture> PdfDocument::render(int index, int width) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return fail(kPdfNoSuchPage + std::to_string(index + 1));
    Obj<PopplerPage> page(poppler_document_get_page(impl_->doc.get(), index));
    if (!page) return fail(kPdfDamaged + std::string("page ") + std::to_string(index + 1) + " cannot be read");
    const auto [w, h] = pdfPictureSize(pages_[static_cast<size_t>(index)], width);
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // cairo reports a failed creation through the surface's status, not by a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return fail("not enough memory to draw the page");
    {
        std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
        // The surface starts transparent black and the encoder ignores the fourth byte, so without
        // white paper the unpainted parts would come out black.
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        const auto& size = pages_[static_cast<size_t>(index)];
        // Maps points to pixels: a 612 x 792 page at width 1224 becomes 1224 x 1584, a scale of 2
        // each way.
        cairo_scale(cr.get(), w / size.width, h / size.height);
        poppler_page_render(page.get(), cr.get());
    }
    // Drawing must be finished before the pixels are read directly.
    cairo_surface_flush(surface.get());

    auto jpeg = encodeJpegBgrx(cairo_image_surface_get_data(surface.get()), w, h,
                               cairo_image_surface_get_stride(surface.get()), 90);
    if (!jpeg) return fail(jpeg.error());
    PdfPicture out{w, h, std::move(*jpeg)};
    return out;
}

Expected<std::vector<PdfLine>> PdfDocument::text(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return fail(kPdfNoSuchPage + std::to_string(index + 1));
    Obj<PopplerPage> page(poppler_document_get_page(impl_->doc.get(), index));
    std::vector<PdfLine> lines;
    // Unlike drawing, an unreadable page is no error here: it has no lines.
    if (!page) return lines;
    std::unique_ptr<char, decltype(&g_free)> text(poppler_page_get_text(page.get()), g_free);
    PopplerRectangle* rects = nullptr;
    guint count = 0;
    if (!text || !poppler_page_get_text_layout(page.get(), &rects, &count)) {
        g_free(rects);
        return lines;
    }
    std::unique_ptr<PopplerRectangle, decltype(&g_free)> owned(rects, g_free);
    // One box per character of the text, in order.
    PdfLine line;
    // Characters gather in word, words in line; inWord tells whether word's box has been set.
    PdfWord word;
    bool inWord = false;
    auto endWord = [&] {
        if (inWord && !word.text.empty()) line.push_back(word);
        word = {};
        inWord = false;
    };
    auto endLine = [&] {
        endWord();
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
    };
    const char* p = text.get();
    // i counts characters and p moves by bytes: a UTF-8 character may take several bytes but has
    // one box.
    for (guint i = 0; *p; ++i) {
        const char* next = g_utf8_next_char(p);
        const gunichar c = g_utf8_get_char(p);
        if (c == '\n' || c == '\r') {
            // For "\r\n" this runs twice; the second time the line is empty and nothing is added.
            endLine();
        } else if (g_unichar_isspace(c) || i >= count) {
            // Characters beyond the last box end the word too, so rects is not read past count.
            endWord();
        } else {
            const PopplerRectangle& r = rects[i];
            const double x1 = std::min(r.x1, r.x2), x2 = std::max(r.x1, r.x2);
            const double y1 = std::min(r.y1, r.y2), y2 = std::max(r.y1, r.y2);
            if (!inWord) {
                word.x = x1;
                word.y = y1;
                word.w = x2 - x1;
                word.h = y2 - y1;
                inWord = true;
            } else {
                // The far edges are taken before x and y move. A box from 10 to 14 joined by one
                // from 14 to 19 gives x 10 and w 9.
                const double right = std::max(word.x + word.w, x2), bottom = std::max(word.y + word.h, y2);
                word.x = std::min(word.x, x1);
                word.y = std::min(word.y, y1);
                word.w = right - word.x;
                word.h = bottom - word.y;
            }
            word.text.append(p, next);
        }
        p = next;
    }
    // The last line may end without a line break.
    endLine();
    return lines;
}

}  // namespace fq
