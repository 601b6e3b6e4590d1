// Printing the page: the web view's print requests become a print operation
// on A4 with the documents' margins (18, 16, 20 and 16 mm from the top,
// clockwise), shown in the GTK print dialog.
//
// With a pdfPath, every request prints straight to that PDF file through the
// same operation, without the dialog: the file is written as pdfPath + ".part"
// and renamed to pdfPath once the operation has finished, so the path never
// names a half-written file. A failed print removes the ".part" file. A view
// controlled by automation drops the page's own print requests, so with a
// pdfPath Ctrl+P in window starts the operation from the host as well.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace fq {

struct PrintTarget {
    std::string pdfPath;  // empty: the print dialog
};

// Connects to view's "print" signal (and window's keys with a pdfPath); the
// target lives with the connection.
void installPrinting(WebKitWebView* view, GtkWindow* window, PrintTarget target);

}  // namespace fq
