/*
 * Gives each print operation the fixed A4 page setup and sends it either to the GTK dialog or to a
 * PDF file, depending on whether the target has a path. Requests come from the view's print signal
 * or, with a file target, from Ctrl+P in the window; both file routes meet in printToFile(). There
 * a heap-allocated FileJob carries the paths and the outcome through the asynchronous print, and
 * onJobFinished() settles the file and deletes the job.
 */
#include "platform/printing.hpp"

#include <gtk/gtk.h>

#include "common/sys.hpp"
#include "platform/gref.hpp"

namespace fq {

namespace {

// The paper and margins of every printout; CSS @page does not set the paper here.
GRef<GtkPageSetup> a4Setup() {
    auto setup = GRef<GtkPageSetup>::adopt(gtk_page_setup_new());
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup.get(), a4);
    // The page setup has made its own copy of the size, so this one is freed here.
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup.get(), 18, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), 16, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), 20, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), 16, GTK_UNIT_MM);
    return setup;
}

// One print to a file: the operation stays alive until it has finished.
struct FileJob {
    GRef<WebKitPrintOperation> op;
    std::string part;
    std::string path;
    bool failed = false;
};

// Only marks the job: WebKit emits finished after failed as well, and the clean-up happens there.
void onJobFailed(WebKitPrintOperation*, GError*, gpointer data) { static_cast<FileJob*>(data)->failed = true; }

void onJobFinished(WebKitPrintOperation* op, gpointer data) {
    auto* job = static_cast<FileJob*>(data);
    g_signal_handlers_disconnect_by_data(op, data);
    // After a failure the rename is not tried, so an earlier PDF at path stays as it was. A rename
    // that fails also ends in removing the part file.
    if (job->failed || !sys::rename(job->part, job->path)) (void)sys::unlink(job->part);
    // Drops the job's reference to op as well, which is why the handlers are disconnected first.
    delete job;
}

void printToFile(WebKitPrintOperation* op, const std::string& pdfPath) {
    auto* job = new FileJob{GRef<WebKitPrintOperation>::share(op), pdfPath + ".part", pdfPath};
    auto settings = GRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
    // The file backend's printer; its name is not translated under the C locale the tests use.
    gtk_print_settings_set_printer(settings.get(), "Print to File");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    GText uri(g_filename_to_uri(job->part.c_str(), nullptr, nullptr));
    // g_filename_to_uri() gives null for a path that is not absolute, for one. No signal is
    // connected yet, so the job must be deleted here.
    if (!uri) {
        delete job;
        return;
    }
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    webkit_print_operation_set_print_settings(op, settings.get());
    // From the connections on, the job belongs to onJobFinished(); they must be in place before
    // the print starts.
    g_signal_connect(op, "failed", G_CALLBACK(onJobFailed), job);
    g_signal_connect(op, "finished", G_CALLBACK(onJobFinished), job);
    webkit_print_operation_print(op);
}

gboolean onPrint(WebKitWebView* view, WebKitPrintOperation* op, gpointer data) {
    const auto* target = static_cast<const PrintTarget*>(data);
    const auto setup = a4Setup();
    webkit_print_operation_set_page_setup(op, setup.get());
    if (!target->pdfPath.empty()) {
        printToFile(op, target->pdfPath);
        // TRUE tells WebKit the request is handled, so it does not open a print dialog of its own.
        return TRUE;
    }
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // gtk_widget_get_toplevel() returns the topmost widget even when that is no window, hence the
    // check.
    webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    return TRUE;
}

// A view controlled by automation never hears the page's window.print(), so
// with a file target Ctrl+P starts the same operation from the host.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    const bool ctrl = (event->state & GDK_CONTROL_MASK) != 0 && (event->state & (GDK_SHIFT_MASK | GDK_MOD1_MASK)) == 0;
    // Both cases are accepted because Caps Lock turns the key into P without setting the Shift
    // bit.
    if (!ctrl || (event->keyval != GDK_KEY_p && event->keyval != GDK_KEY_P)) return FALSE;
    if (event->is_modifier) return FALSE;
    const auto* target = static_cast<const PrintTarget*>(g_object_get_data(G_OBJECT(view), "fq-print-target"));
    if (!target) return FALSE;
    auto op = GRef<WebKitPrintOperation>::adopt(webkit_print_operation_new(view));
    const auto setup = a4Setup();
    webkit_print_operation_set_page_setup(op.get(), setup.get());
    // The job takes its own reference, so the operation outlives the local op.
    printToFile(op.get(), target->pdfPath);
    return FALSE;
}

}  // namespace

void installPrinting(WebKitWebView* view, GtkWindow* window, PrintTarget target) {
    const bool toFile = !target.pdfPath.empty();
    auto* owned = new PrintTarget(std::move(target));
    // The closure's destroy function deletes the target when the connection goes; the object data
    // set below only borrows the same pointer.
    g_signal_connect_data(view, "print", G_CALLBACK(onPrint), owned,
                          [](gpointer data, GClosure*) { delete static_cast<PrintTarget*>(data); },
                          GConnectFlags(0));
    if (toFile && window) {
        g_object_set_data(G_OBJECT(view), "fq-print-target", owned);
        g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), view);
    }
}

}  // namespace fq
