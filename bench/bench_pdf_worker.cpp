// The first page of a PDF drawn through the confined helper folioquill-pdf
// against Poppler in this process (the reference): open the file and draw
// page 1 at 1600 pixels, as the view does when a PDF is opened, with the
// helper already running (the program keeps it warm). Then a page of a
// document already open (the helper keeps it open). Medians of alternating
// rounds; goal for the first page: at most 1.1x.
//   bench_pdf_worker [pdf, default: one made here with a photo-like page] [helper]
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.hpp"
#include "pdf/pdf_reader.hpp"
#include "pdfdraw/pdf_document.hpp"

using namespace fq;

namespace {

void report(const char* what, const bench::Rounds& r) {
    const double w = bench::median(r.first) * 1000, p = bench::median(r.second) * 1000;
    std::printf("%-40s helper %9.3f ms   in process %9.3f ms   ratio %.2fx\n", what, w, p, w / p);
}

// Ten A4 pages, each a noisy picture (a scan) under lines of text.
std::string makePdf(const std::string& folder) {
    const std::string path = folder + "/scan.pdf";
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(pdf);
    cairo_surface_t* photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1200, 1600);
    unsigned char* px = cairo_image_surface_get_data(photo);
    const int stride = cairo_image_surface_get_stride(photo);
    uint32_t seed = 12345;
    for (int y = 0; y < 1600; ++y) {
        for (int x = 0; x < 1200 * 4; ++x) {
            seed = seed * 1664525u + 1013904223u;
            px[y * stride + x] = static_cast<unsigned char>((x / 4 + y) / 12 + (seed >> 28));
        }
    }
    cairo_surface_mark_dirty(photo);
    for (int page = 0; page < 10; ++page) {
        cairo_save(cr);
        cairo_scale(cr, 595.0 / 1200, 595.0 / 1200);
        cairo_set_source_surface(cr, photo, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        for (int line = 0; line < 40; ++line) {
            cairo_move_to(cr, 40, 50 + line * 19);
            cairo_show_text(cr, "The quick brown fox jumps over the lazy dog, again and again, page after page.");
        }
        cairo_show_page(cr);
    }
    cairo_surface_destroy(photo);
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    bench::ScratchDir scratch("pdf");
    const std::string pdf = argc > 1 ? argv[1] : makePdf(scratch.path());
    const std::string worker = argc > 2 ? argv[2] : FQ_PDF_WORKER;
    std::printf("PDF: %s, %.1f MB\n", pdf.c_str(), std::filesystem::file_size(pdf) / 1e6);
    constexpr int kWidth = 1600;

    // Each round opens a copy of its own, so neither the reader's cache nor
    // the helper's open documents answer from memory; the helper itself is
    // warm, as the program keeps it.
    const int rounds = 15;
    std::vector<std::string> copies;
    for (int i = 0; i <= 2 * rounds; ++i) {
        copies.push_back(scratch.path() + "/copy" + std::to_string(i) + ".pdf");
        std::filesystem::copy_file(pdf, copies.back(), std::filesystem::copy_options::overwrite_existing);
    }
    int failures = 0;
    const PdfReader reader(worker);
    if (!reader.pageSizes(copies[0])) {
        std::fprintf(stderr, "the helper cannot open %s\n", pdf.c_str());
        return 1;
    }
    size_t next = 1;
    report("open + first page at 1600 px", bench::alternate(
                                               rounds,
                                               [&] {
                                                   if (!reader.render(copies[next++], 0, kWidth)) ++failures;
                                               },
                                               [&] {
                                                   auto doc = PdfDocument::open(copies[next++]);
                                                   if (!doc || !(*doc)->render(0, kWidth)) ++failures;
                                               }));

    const PdfReader warm(worker);
    auto here = PdfDocument::open(pdf);
    if (!here || !warm.pageSizes(pdf)) {
        std::fprintf(stderr, "cannot open %s\n", pdf.c_str());
        return 1;
    }
    // Pages after the first, in turn (the first when there is no other).
    const int count = static_cast<int>((*here)->pages().size());
    const auto later = [count](int i) { return count > 1 ? 1 + i % (count - 1) : 0; };
    int page = 0;
    report("a page of an open document at 1600 px", bench::alternate(
                                                       rounds,
                                                       [&] {
                                                           if (!warm.render(pdf, later(page++), kWidth)) ++failures;
                                                       },
                                                       [&] {
                                                           if (!(*here)->render(later(page), kWidth)) ++failures;
                                                       }));
    if (failures) std::printf("failures: %d\n", failures);
    return failures ? 1 : 0;
}
