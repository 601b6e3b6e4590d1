// The first page of a PDF named on the command line, drawn while the window
// starts, at the width the page will most likely ask for: the page asks only
// once its view is built, and drawing a page with a photo takes 100-200 ms.
// The guess follows the page's layout: the PDF view fills the window beside
// the sidebar, with a gap of 12 CSS pixels on each side of the widest page.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "pdf/pdf_document.hpp"
#include "shell/load_ahead.hpp"

namespace fq {

using PdfFirstPages = Ahead<PdfPicture>;

struct PdfAreaGuess {
    int windowWidth = 0;   // CSS pixels
    int scale = 1;         // device pixels per CSS pixel
    bool sidebar = true;   // the page's saved state, or its defaults
    int sideWidth = 300;
};

// The guess from the page's saved state (sidebar, sideWidth), where it has them.
PdfAreaGuess pdfAreaGuess(const nlohmann::ordered_json& pageState, int windowWidth, int scale);

// The picture width, in device pixels, to draw the first page at (1 to
// 8192, the widest the view asks for). Only a request for exactly this width takes it: a picture of another
// width is scaled on every paint, which costs more than drawing it again.
int firstPageWidth(const PdfAreaGuess& guess);

}  // namespace fq
