// Writes real PDFs with cairo for tests: pages of given sizes, each with
// lines of text at known places and an optional filled square.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>
#include <vector>

namespace fq::testing {

struct PdfText {
    double x, y;  // baseline start, points from the top-left corner
    std::string text;
};

struct PdfPageSpec {
    double width = 595, height = 842;
    std::vector<PdfText> texts;
    bool redSquare = false;  // 100 x 100 points at (50, 50)
};

inline void writePdf(const std::string& path, const std::vector<PdfPageSpec>& pages) {
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), pages.at(0).width, pages.at(0).height);
    cairo_t* cr = cairo_create(s);
    for (const auto& p : pages) {
        cairo_pdf_surface_set_size(s, p.width, p.height);
        if (p.redSquare) {
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_rectangle(cr, 50, 50, 100, 100);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 20);
        for (const auto& t : p.texts) {
            cairo_move_to(cr, t.x, t.y);
            cairo_show_text(cr, t.text.c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
}

}  // namespace fq::testing
