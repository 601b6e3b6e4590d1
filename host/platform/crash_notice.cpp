/*
 * Builds the notice as an outer box that holds a centred column of icon, heading, text and
 * buttons. Each button owns its callback on the heap, and a click hands a copy to
 * WebViewHost::dispatch instead of running it inside the signal. When the notice is mapped, the
 * default and the focus go to one button.
 */
#include "platform/crash_notice.hpp"

#include "platform/gref.hpp"
#include "platform/web_view_host.hpp"

namespace fq {
namespace {

constexpr const char* kHeading = "The page keeps stopping";
// The 3 times and 30 seconds repeat CrashLoop's default limits; change them together.
constexpr const char* kText =
    "Folioquill's page stopped unexpectedly 3 times within 30 seconds, so it is not reloaded again on its own.\n\n"
    "Your unsaved changes are kept: they come back, marked unsaved, when their documents open again (changes "
    "typed in the last two seconds before a stop may be missing).\n\n"
    "Click Try again, or close Folioquill and start it again. If the page stops every time, start Folioquill with "
    "only the document you need (folioquill FILE), which leaves the other tabs closed.";

// Makes a button that owns its action. An underscore in label marks the letter that works with
// Alt.
GtkWidget* buttonRunning(const char* label, std::function<void()> action) {
    GtkWidget* b = gtk_button_new_with_mnemonic(label);
    // A C signal handler gets one data pointer, so the action moves to the heap; the closure's
    // notify function deletes it when the connection ends.
    auto* heap = new std::function<void()>(std::move(action));
    g_signal_connect_data(
        b, "clicked",
        G_CALLBACK(+[](GtkButton*, gpointer data) {
            // Copied, because the action may remove the notice, and with it the button and the
            // heap original.
            const auto fn = *static_cast<std::function<void()>*>(data);
            WebViewHost::dispatch(fn);
        }),
        heap, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        static_cast<GConnectFlags>(0));
    return b;
}

}  // namespace

GtkWidget* crashNotice(std::function<void()> tryAgain, std::function<void()> close) {
    GtkWidget* outer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(box, TRUE);
    gtk_widget_set_margin_start(box, 32);
    gtk_widget_set_margin_end(box, 32);

    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG);
    GtkWidget* heading = gtk_label_new(nullptr);
    // Escaping keeps a < or & in the heading from being read as markup.
    GText markup(g_markup_printf_escaped("<span size='x-large' weight='bold'>%s</span>", kHeading));
    gtk_label_set_markup(GTK_LABEL(heading), markup.get());
    GtkWidget* text = gtk_label_new(kText);
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 70);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    // A selectable label can take the focus, so without the map handler below it might start here.
    gtk_label_set_selectable(GTK_LABEL(text), TRUE);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    GtkWidget* closeButton = buttonRunning("_Close Folioquill", std::move(close));
    GtkWidget* again = buttonRunning("_Try again", std::move(tryAgain));
    // Needed before the map handler's grab: GTK makes only a widget with this flag the window's
    // default.
    gtk_widget_set_can_default(again, TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(again), GTK_STYLE_CLASS_SUGGESTED_ACTION);
    gtk_box_pack_start(GTK_BOX(buttons), closeButton, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(buttons), again, FALSE, FALSE, 0);

    gtk_box_pack_start(GTK_BOX(box), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), heading, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(outer), box, TRUE, TRUE, 0);
    // focus and Enter go to Try again once the notice is in the window
    g_signal_connect(outer, "map", G_CALLBACK(+[](GtkWidget*, gpointer b) {
                         gtk_widget_grab_default(GTK_WIDGET(b));
                         gtk_widget_grab_focus(GTK_WIDGET(b));
                     }),
                     again);
    return outer;
}

}  // namespace fq
