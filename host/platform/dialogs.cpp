/*
 * Shows file choosers and questions without blocking, tells whether a file looks like a program,
 * and opens things with the desktop's own programs. The three chooser functions differ in their
 * setup and share runChooser, which shows the dialog and returns; the answer reaches done later,
 * from the response signal. What a callback needs waits on the heap and is deleted with the signal
 * connection, or by the callback of the bus call. A cancel is not an error: it gives an empty
 * list, an empty string or false.
 */
#include "platform/dialogs.hpp"

#include <array>
#include <fcntl.h>
#include <memory>

#include "common/sys.hpp"
#include "platform/render_policy.hpp"

namespace fq {
namespace {

// Takes over a GLib string: copies it, frees it, and turns null into an empty string.
std::string takeString(gchar* s) {
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

void addFilters(GtkFileChooser* chooser, const std::vector<FileFilterSpec>& filters) {
    bool first = true;
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        // A file is shown when it matches at least one of the patterns.
        for (const auto& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
        if (first) gtk_file_chooser_set_filter(chooser, filter);
        first = false;
    }
}

// Shows a native chooser; answer reads the choice when it was accepted.
template <class T>
void runChooser(GtkFileChooserNative* native, DialogDone<T> done, std::function<T(GtkFileChooser*)> answer,
                T cancelled) {
    // Outlives runChooser: the response comes from the main loop after it has returned.
    struct Pending {
        DialogDone<T> done;
        std::function<T(GtkFileChooser*)> answer;
        T cancelled;
    };
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    auto* pending = new Pending{std::move(done), std::move(answer), std::move(cancelled)};
    g_signal_connect_data(
        native, "response",
        G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            // Every response but accept, such as closing the dialog, counts as a cancel. The
            // choice is read here, while the dialog still exists.
            T value = response == GTK_RESPONSE_ACCEPT ? p->answer(GTK_FILE_CHOOSER(dialog)) : std::move(p->cancelled);
            auto done = std::move(p->done);
            // A moved-from std::function may hold anything; null makes it plainly empty.
            p->done = nullptr;
            // The dialog's own reference goes after its last signal.
            g_idle_add(+[](gpointer d) -> gboolean {
                // A native chooser is no widget that a window would destroy: the reference from
                // its creation is ours to drop.
                g_object_unref(d);
                return G_SOURCE_REMOVE;
            }, dialog);
            if (done) done(std::move(value));
        }),
        pending, +[](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void showOpenDialog(GtkWindow* parent, const std::string& title, const std::vector<FileFilterSpec>& filters,
                    DialogDone<std::vector<std::string>> done) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    // The answer is read as file names, which only local files are sure to have.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    addFilters(chooser, filters);
    runChooser<std::vector<std::string>>(
        native, std::move(done),
        [](GtkFileChooser* c) {
            std::vector<std::string> out;
            GSList* list = gtk_file_chooser_get_filenames(c);
            for (GSList* l = list; l; l = l->next) out.push_back(takeString(static_cast<gchar*>(l->data)));
            // takeString has freed the names, so only the list's links remain.
            g_slist_free(list);
            return out;
        },
        {});
}

// A chosen folder without a local path gives the same empty string as a cancel.
void showFolderDialog(GtkWindow* parent, const std::string& title, DialogDone<std::string> done) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Open", "_Cancel");
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(native), TRUE);
    runChooser<std::string>(
        native, std::move(done), [](GtkFileChooser* c) { return takeString(gtk_file_chooser_get_filename(c)); },
        std::string());
}

void showSaveDialog(GtkWindow* parent, const std::string& title, const std::string& folder, const std::string& name,
                    const std::vector<FileFilterSpec>& filters, DialogDone<std::string> done) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // GTK asks about replacing an existing file before it accepts the name, so done need not ask
    // again.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    addFilters(chooser, filters);
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    // Fills the name field only; the file need not exist yet.
    if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
    runChooser<std::string>(
        native, std::move(done), [](GtkFileChooser* c) { return takeString(gtk_file_chooser_get_filename(c)); },
        std::string());
}

void askQuestion(GtkWindow* parent, const std::string& message, const std::string& ok, const std::string& cancel,
                 DialogDone<bool> done) {
    // The message is passed through "%s", so a percent sign in it is shown as it is.
    GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", message.c_str());
    if (!box) return done(fail("could not show the question box"));
    gtk_window_set_title(GTK_WINDOW(box), "Folioquill");
    GtkWidget* first = gtk_dialog_add_button(GTK_DIALOG(box), ok.c_str(), GTK_RESPONSE_ACCEPT);
    // the cancel response makes it the button Escape presses
    gtk_dialog_add_button(GTK_DIALOG(box), cancel.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
    // The box answers after this function has returned, so done moves to the heap until then.
    auto* pending = new DialogDone<bool>(std::move(done));
    g_signal_connect_data(
        box, "response",
        G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
            auto* d = static_cast<DialogDone<bool>*>(data);
            // Moved out first, as destroying the dialog ends the connection that owns the function
            // behind data.
            auto answer = std::move(*d);
            *d = nullptr;
            // The box goes before the answer is given, so the callback can open another dialog
            // without this one in the way.
            gtk_widget_destroy(GTK_WIDGET(dialog));
            if (answer) answer(response == GTK_RESPONSE_ACCEPT);
        }),
        pending, +[](gpointer data, GClosure*) { delete static_cast<DialogDone<bool>*>(data); }, GConnectFlags(0));
    gtk_widget_show_all(box);
    // Enter answers the default, not whichever button took the focus first.
    gtk_widget_grab_focus(first);
}

// True when the content type is one of those listed or derived from one. A file that cannot be
// read is judged by its name alone.
bool contentTypeIsProgram(const std::string& path) {
    static constexpr std::array kPrograms = {
        "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
        "application/x-shellscript", "application/x-desktop", "application/x-ms-dos-executable",
        "application/x-msdownload", "application/x-msi", "application/x-ms-shortcut", "application/x-bat",
        "application/x-csh", "application/x-perl", "text/x-python", "text/x-python3", "application/x-ruby",
        "application/x-java-archive", "application/x-appimage", "application/vnd.appimage",
        "application/vnd.flatpak.ref", "application/vnd.flatpak", "application/x-elf",
    };
    std::array<char, 4096> head{};
    size_t size = 0;
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; O_NOCTTY keeps a terminal
    // from becoming this process's controlling one.
    if (auto fd = sys::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        if (auto n = sys::read(fd->get(), head.data(), head.size(), path)) size = *n;
    }
    gboolean uncertain = FALSE;
    // By name and bytes, and by bytes alone: a script is one whatever its name.
    for (const char* name : {path.c_str(), static_cast<const char*>(nullptr)}) {
        // With no bytes, the round without a name has nothing to go by.
        if (!name && size == 0) break;
        gchar* type = g_content_type_guess(name, reinterpret_cast<const guchar*>(head.data()), size, &uncertain);
        bool program = false;
        // A shell script named notes.txt may pass the first round as plain text; the second,
        // without the name, can still find it.
        for (const char* p : kPrograms) program = program || g_content_type_is_a(type, p);
        g_free(type);
        if (program) return true;
    }
    return false;
}

// Opens uri with the desktop's default program. Without a display there is no launch context, and
// the launch is tried without one.
Status launchDefault(const std::string& uri) {
    GError* error = nullptr;
    GdkDisplay* display = gdk_display_get_default();
    GdkAppLaunchContext* context = display ? gdk_display_get_app_launch_context(display) : nullptr;
    if (context) {
        // The started program would inherit these variables from this process; they are removed
        // for it alone and stay set here.
        for (const auto& name : paintVariablesSetHere()) g_app_launch_context_unsetenv(G_APP_LAUNCH_CONTEXT(context), name.c_str());
    }
    const gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context) : nullptr,
                                                          &error);
    if (context) g_object_unref(context);
    if (ok) return {};
    std::string text = error ? error->message : "could not open " + uri;
    if (error) g_error_free(error);
    return fail(text);
}

// Asks the file manager on the session bus to show path selected in its folder, and opens the
// folder itself when that fails. done is called once in either case; without a bus that happens
// before this function returns.
void showInFileManager(const std::string& path, DialogDone<bool> done) {
    // path must be absolute: GLib makes no URI from a relative one, which would leave an empty
    // string here.
    const std::string uri = takeString(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    gchar* folderPath = g_path_get_dirname(path.c_str());
    std::string folderUri = takeString(g_filename_to_uri(folderPath, nullptr, nullptr));
    g_free(folderPath);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        auto st = launchDefault(folderUri);
        return st ? done(true) : done(fail(st.error()));
    }
    struct Pending {
        DialogDone<bool> done;
        std::string folderUri;
    };
    // The list ends with null, as "^as" expects; the variant copies the strings, so they need not
    // outlive this call.
    const char* uris[] = {uri.c_str(), nullptr};
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Owns the record from here, so it is freed on both ways out.
            std::unique_ptr<Pending> p(static_cast<Pending*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (reply) {
                g_variant_unref(reply);
                return p->done(true);
            }
            // Without a reply the error is set; a file manager that takes longer than 5000 ms ends
            // here too.
            g_error_free(error);
            // No file manager answers on the bus: its folder, without the selection.
            auto st = launchDefault(p->folderUri);
            st ? p->done(true) : p->done(fail(st.error()));
        },
        new Pending{std::move(done), std::move(folderUri)});
    // The call in progress keeps its own reference to the connection.
    g_object_unref(bus);
}

}  // namespace fq
