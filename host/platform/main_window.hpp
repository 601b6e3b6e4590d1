// What the main window does beyond showing the page: the close guard, the
// two tab-closing shortcuts the page never sees, its placement on the
// screen, coming to the front, and ending on a termination signal.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

namespace fq {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class MainWindowHooks {
public:
    struct Callbacks {
        std::function<bool()> mayClose;        // false keeps the window open
        std::function<void()> closing;         // the window is about to go: save what must be saved
        std::function<void()> closeActiveTab;  // Ctrl+W, Ctrl+F4 (with or without Shift)
        std::function<void()> activated;       // the window became the active one
    };

    MainWindowHooks(GtkWindow* window, Callbacks callbacks);
    ~MainWindowHooks();
    MainWindowHooks(const MainWindowHooks&) = delete;
    MainWindowHooks& operator=(const MainWindowHooks&) = delete;

    // Wayland lets no program choose where its window goes.
    bool canPosition() const;
    std::vector<ScreenRect> monitors() const;
    // Before the window is shown: moves (where allowed), sizes, maximises.
    void place(const ScreenRect& rect, bool maximized);

    struct State {
        ScreenRect rect;
        bool maximized = false;
        bool minimized = false;
        std::optional<ScreenRect> lastNormal;  // the last rectangle seen while neither maximised nor minimised
    };
    std::optional<State> state() const;

    // De-minimises the window and asks for it to come to the front.
    void present();

private:
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void onActive(GObject*, GParamSpec*, gpointer self);
    static void onDestroy(GtkWidget*, gpointer self);

    GtkWindow* window_;
    Callbacks callbacks_;
    std::vector<gulong> handlers_;
    std::vector<guint> keysDown_;  // shortcut keys held, so auto-repeats close nothing more
    GdkWindowState windowState_ = GdkWindowState(0);
    std::optional<ScreenRect> lastNormal_;
};

// "There are unsaved changes.\n\nClose Folioquill anyway?" with "Close
// anyway" (default) and "Keep editing"; Esc and the close box keep editing.
bool askCloseAnyway(GtkWindow* parent);
// Ends an open close question as "Keep editing" (a termination signal must
// not wait for the user, nor give the unsaved edits up).
void dismissCloseQuestion();

// SIGTERM, SIGINT and SIGHUP run handler on the window's thread.
void onTerminationSignals(std::function<void()> handler);

}  // namespace fq
