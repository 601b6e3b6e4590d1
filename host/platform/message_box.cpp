#include "platform/message_box.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>

namespace fq {
namespace {

bool quietFlag = false;

void show(GtkMessageType type, const std::string& text) {
    if (!gtk_init_check(nullptr, nullptr)) return;  // no display: the terminal has it
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), "Folioquill");
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // A nested loop only before the main loop runs: inside it, other page
    // calls and answers would run in the middle of whatever asked for the box.
    if (gtk_main_level() > 0) {
        g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        gtk_widget_show(box);
        return;
    }
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

void setQuiet(bool quiet) { quietFlag = quiet; }
bool isQuiet() { return quietFlag; }

void info(const std::string& text) {
    if (quietFlag) return;
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
    show(GTK_MESSAGE_INFO, text);
}

void fatal(const std::string& text) {
    if (!quietFlag) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        if (gtk_main_level() == 0) show(GTK_MESSAGE_ERROR, text);
    }
    std::exit(1);
}

}  // namespace fq
