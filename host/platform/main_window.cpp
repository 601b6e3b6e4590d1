/*
 * Turns the GTK signals of one window into callbacks and remembered state. A delete request passes
 * through mayClose and then closing, key events drive closeActiveTab, and configure and
 * window-state events together keep the rectangle that state() reports as lastNormal. The window
 * may go before the object or after it: onDestroy clears window_, otherwise the destructor
 * disconnects the handlers. The close question runs a nested loop and is kept in openQuestion
 * meanwhile, so that code run from that loop, such as a termination handler, can end it through
 * dismissCloseQuestion().
 */
#include "platform/main_window.hpp"

#include <algorithm>
#include <glib-unix.h>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace fq {
namespace {

GtkDialog* openQuestion = nullptr;  // the close question while it runs its loop

bool isCloseTabKey(guint keyval) {
    // Lowering folds W into w, so Shift and Caps Lock make no difference; F4 has no case and
    // passes through unchanged.
    const guint k = gdk_keyval_to_lower(keyval);
    return k == GDK_KEY_w || k == GDK_KEY_F4;
}

}  // namespace

// Every handler receives this as its data, so the object must keep its address while connected;
// the deleted copy operations rule out moves too.
MainWindowHooks::MainWindowHooks(GtkWindow* window, Callbacks callbacks)
    : window_(window), callbacks_(std::move(callbacks)) {
    gtk_widget_add_events(GTK_WIDGET(window_), GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_STRUCTURE_MASK);
    handlers_.push_back(g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this));
    handlers_.push_back(g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this));
    handlers_.push_back(g_signal_connect(window_, "key-release-event", G_CALLBACK(onKeyRelease), this));
    handlers_.push_back(g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this));
    handlers_.push_back(g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this));
    handlers_.push_back(g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActive), this));
    handlers_.push_back(g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this));
}

MainWindowHooks::~MainWindowHooks() {
    if (!window_) return;
    for (gulong h : handlers_) g_signal_handler_disconnect(window_, h);
}

void MainWindowHooks::onDestroy(GtkWidget*, gpointer self) {
    auto* hooks = static_cast<MainWindowHooks*>(self);
    // From here present() does nothing, state() answers nullopt and the destructor leaves the dead
    // window alone.
    hooks->window_ = nullptr;
    hooks->handlers_.clear();
}

gboolean MainWindowHooks::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* hooks = static_cast<MainWindowHooks*>(self);
    // TRUE stops GTK's default handling, which would destroy the window. An unset mayClose counts
    // as consent, and closing runs only after consent.
    if (hooks->callbacks_.mayClose && !hooks->callbacks_.mayClose()) return TRUE;
    if (hooks->callbacks_.closing) hooks->callbacks_.closing();
    return FALSE;
}

// Runs before the web view sees the key. Shift is not looked at; Ctrl+Alt
// is left to the view.
gboolean MainWindowHooks::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* hooks = static_cast<MainWindowHooks*>(self);
    if (!isCloseTabKey(event->keyval)) return FALSE;
    const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
    if (!(mods & GDK_CONTROL_MASK) || (mods & GDK_MOD1_MASK)) return FALSE;
    // Kept in lower case so that press and release match: Ctrl+Shift+W may arrive as W and, with
    // Shift let go first, be released as w.
    const guint key = gdk_keyval_to_lower(event->keyval);
    auto& down = hooks->keysDown_;
    // A held key repeats its presses; the page must not close a tab per repeat.
    if (std::find(down.begin(), down.end(), key) != down.end()) return TRUE;
    // Recorded before the callback runs, so a repeat delivered during the callback is already
    // swallowed.
    down.push_back(key);
    if (hooks->callbacks_.closeActiveTab) hooks->callbacks_.closeActiveTab();
    return TRUE;
}

gboolean MainWindowHooks::onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto& down = static_cast<MainWindowHooks*>(self)->keysDown_;
    // Modifiers are not checked, because Ctrl may be released before the letter. A key that was
    // not recorded changes nothing.
    down.erase(std::remove(down.begin(), down.end(), gdk_keyval_to_lower(event->keyval)), down.end());
    return FALSE;
}

gboolean MainWindowHooks::onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* hooks = static_cast<MainWindowHooks*>(self);
    const auto busy = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN;
    // Relies on the flags onWindowState stored last. If an 800x600 window is maximised and its
    // state event has arrived, the configure event with the large size is skipped and lastNormal_
    // stays 800x600.
    if (hooks->windowState_ & busy) return FALSE;
    ScreenRect r;
    gtk_window_get_position(hooks->window_, &r.x, &r.y);
    gtk_window_get_size(hooks->window_, &r.width, &r.height);
    hooks->lastNormal_ = r;
    return FALSE;
}

gboolean MainWindowHooks::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    // The event carries the full set of flags, so it replaces the old value instead of being
    // merged into it.
    static_cast<MainWindowHooks*>(self)->windowState_ = event->new_window_state;
    return FALSE;
}

void MainWindowHooks::onActive(GObject*, GParamSpec*, gpointer self) {
    auto* hooks = static_cast<MainWindowHooks*>(self);
    // A window that loses focus keeps no key held.
    hooks->keysDown_.clear();
    // The property notifies on losing focus as well as on gaining it, so the current value decides
    // whether to call activated.
    if (gtk_window_is_active(hooks->window_) && hooks->callbacks_.activated) hooks->callbacks_.activated();
}

bool MainWindowHooks::canPosition() const {
#ifdef GDK_WINDOWING_WAYLAND
    // Asked at run time, since a build with Wayland support can also run on an X11 display.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return false;
#endif
    return true;
}

std::vector<ScreenRect> MainWindowHooks::monitors() const {
    std::vector<ScreenRect> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle geo;
        // GDK reports application pixels, not device pixels: a 3840x2160 monitor at scale 2 gives
        // 1920x1080.
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &geo);
        out.push_back({geo.x, geo.y, geo.width, geo.height});
    }
    return out;
}

void MainWindowHooks::place(const ScreenRect& rect, bool maximized) {
    if (canPosition()) {
        gtk_window_set_position(window_, GTK_WIN_POS_NONE);
        gtk_window_move(window_, rect.x, rect.y);
    }
    gtk_window_resize(window_, rect.width, rect.height);
    gtk_window_set_default_size(window_, rect.width, rect.height);
    // Stored by hand because a maximised start may bring no configure event that onConfigure
    // accepts; state() still has a normal rectangle to report.
    lastNormal_ = rect;
    // Comes after the move and the resize, so that leaving the maximised state has rect to return
    // to.
    if (maximized) gtk_window_maximize(window_);
}

std::optional<MainWindowHooks::State> MainWindowHooks::state() const {
    // There is no state to report before the window is realized or after it has been destroyed.
    if (!window_ || !gtk_widget_get_realized(GTK_WIDGET(window_))) return std::nullopt;
    State s;
    gtk_window_get_position(window_, &s.rect.x, &s.rect.y);
    gtk_window_get_size(window_, &s.rect.width, &s.rect.height);
    s.maximized = gtk_window_is_maximized(window_);
    // GTK 3 has no getter for minimised to match gtk_window_is_maximized(), so this comes from the
    // last window-state event.
    s.minimized = (windowState_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
    s.lastNormal = lastNormal_;
    return s;
}

void MainWindowHooks::present() {
    if (!window_) return;
    gtk_window_deiconify(window_);
    // No user event's timestamp is at hand here, so the window manager may decline to raise the
    // window.
    gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
}

bool askCloseAnyway(GtkWindow* parent) {
    GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                            "There are unsaved changes.\n\nClose Folioquill anyway?");
    if (!box) return false;
    gtk_window_set_title(GTK_WINDOW(box), "Folioquill");
    gtk_dialog_add_button(GTK_DIALOG(box), "Keep editing", GTK_RESPONSE_CANCEL);
    GtkWidget* close = gtk_dialog_add_button(GTK_DIALOG(box), "Close anyway", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    // Enter answers the default, not whichever button took the focus first.
    gtk_widget_grab_focus(close);
    openQuestion = GTK_DIALOG(box);
    const int answer = gtk_dialog_run(GTK_DIALOG(box));
    // Cleared before the destroy, so dismissCloseQuestion() cannot reach a dialog that is gone.
    openQuestion = nullptr;
    gtk_widget_destroy(box);
    // Esc and the close box give GTK_RESPONSE_DELETE_EVENT and a dismissal gives
    // GTK_RESPONSE_CANCEL; both differ from OK and so mean keep editing.
    return answer == GTK_RESPONSE_OK;
}

void dismissCloseQuestion() {
    // The response makes gtk_dialog_run() return inside askCloseAnyway(), which then cleans up as
    // for a click. Without an open question this does nothing.
    if (openQuestion) gtk_dialog_response(openQuestion, GTK_RESPONSE_CANCEL);
}

void onTerminationSignals(std::function<void()> handler) {
    auto* shared = new std::function<void()>(std::move(handler));  // lives as long as the process
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // GLib calls this from the main loop and not in signal context, so handler is free to
        // allocate, take locks and use GTK.
        g_unix_signal_add(
            sig,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                // Keeps the source installed, so a second signal runs handler again instead of
                // meeting the default action.
                return G_SOURCE_CONTINUE;
            },
            shared);
    }
}

}  // namespace fq
