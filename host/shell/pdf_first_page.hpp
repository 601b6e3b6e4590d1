// The first page of a PDF named on the command line, drawn while the window
// starts, at the width the page will most likely ask for: the page asks only
// once its view is built, and drawing a page with a photo takes 100-200 ms.
// The guess follows the page's layout: the PDF view fills the window beside
// the sidebar, with a gap of 12 CSS pixels on each side of the widest page.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pdf/pdf_types.hpp"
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

// The picture width, in device pixels, the view asks for page 1 at: its
// zoom fits the widest page (sizes in points, as lkPdfInfo reports them,
// to 1/100) into the area less the gaps, within its zoom range; 1 to 8192.
// Only a request for exactly this width takes the picture drawn ahead: a
// picture of another width is scaled on every paint, which costs more than
// drawing it again.
int firstPageWidth(const PdfAreaGuess& guess, const std::vector<PdfPageSize>& pages);

// The address the page's PDF view gives page 1 of path at width pixels:
// base ("folioquill-pdf://KEY/"), then n, w, m (stamp, the file's
// modification time as the load reports it) and path, percent-encoded.
std::string firstPageAddress(const std::string& base, const std::string& path, int width, const std::string& stamp);

// A script for the start of the page's document: it starts loading the
// picture at address while the page's own script is read, and keeps it as
// window.lkFirstPicture for the PDF view to take (or the page to let go),
// marked data-start.
std::string firstPictureScript(const std::string& address);

}  // namespace fq
