/*
 * Shows one page in a WebKit view inside a GTK window and lets it talk to the host. create()
 * builds context, view and window and connects their signals to static callbacks that receive the
 * Impl; bind(), serveScheme() and addStartScript() belong between create() and navigate(). Calls
 * from the page reach onCall() and scheme requests reach onSchemeRequest(); their answers may come
 * from another thread and return through dispatch(). Policy, resource and commit callbacks hold
 * the main frame to pageURL. A crash ends in a reload or in the notice, and run() lasts until the
 * window is destroyed or quit() is called.
 */
#include "platform/web_view_host.hpp"

#include <map>
#include <memory>

#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/trace.hpp"
#include "platform/bridge_scripts.hpp"
#include "platform/crash_loop.hpp"
#include "platform/crash_notice.hpp"
#include "platform/gref.hpp"
#include "platform/printing.hpp"
#include "platform/render_policy.hpp"

namespace fq {
namespace {

// The same name goes into the handler's registration, the signal detail and the relay script in
// bind(); if they differ, calls from the page do not arrive.
constexpr const char* kHandlerName = "folioquillHost";
constexpr const char* kRelayWorld = "folioquill-bridge";

// Cuts at the first '#', so "page#crashed" and "page" compare equal; a null address becomes an
// empty string.
std::string withoutFragment(const char* uri) {
    std::string s = uri ? uri : "";
    const auto hash = s.find('#');
    return hash == std::string::npos ? s : s.substr(0, hash);
}

// The stream reads png in place without copying it, so the bytes must stay valid during this call.
// Bytes that do not decode, an empty image among them, leave icon null and lead to the themed
// icon.
void setWindowIcon(GtkWindow* window, std::string_view png) {
    auto in = GRef<GInputStream>::adopt(
        g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr));
    auto icon = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_stream(in.get(), nullptr, nullptr));
    if (icon) {
        gtk_window_set_icon(window, icon.get());
    } else {
        gtk_window_set_icon_name(window, "folioquill");
    }
}

}  // namespace

// State behind the host, also passed to the GTK and WebKit callbacks as plain user data. It lives
// on the heap under a unique_ptr, so its address stays the same when create() hands it to the
// WebViewHost.
struct WebViewHost::Impl {
    // Null once the window has been destroyed (see onDestroy()); methods test it before they touch
    // the window.
    GtkWidget* window = nullptr;
    // Not an owning pointer: the window's container holds the view, and parkedView does while the
    // notice is up.
    WebKitWebView* view = nullptr;
    GRef<WebKitWebContext> context;
    GRef<WebKitUserContentManager> content;
    CallHandler handler;
    // Compared with addresses whose fragment has been cut, so it must carry no fragment itself:
    // otherwise the page's own load would be stopped as a foreign document.
    std::string pageURL;
    bool running = false;
    CrashLoop crashes;
    GRef<GtkWidget> parkedView;  // the view while the crash notice takes its place
    GtkWidget* notice = nullptr;
    // Replaces the plain closing of the window when the notice is left; empty means
    // gtk_window_close().
    std::function<void()> noticeClose;
    std::map<std::string, SchemeHandler> schemes;
    std::vector<std::string> navigableSchemes;
    int drawsTraced = 0;
    // The first document's start scripts, removed once it has loaded.
    std::vector<GOwned<WebKitUserScript, webkit_user_script_unref>> startScripts;
    // Turns true at the first commit or when the web process ends, and never back; from then on
    // addStartScript() refuses.
    bool firstDocumentBegun = false;

    // Removal needs the same script objects that were added, which is why they are kept. A second
    // call finds the list empty and does nothing, so both the end of a load and a crash may call
    // it.
    void dropStartScripts() {
        for (const auto& s : startScripts) webkit_user_content_manager_remove_script(content.get(), s.get());
        startScripts.clear();
    }

    // Builds the response from an open file or from the text in body, and completes the request
    // with it. Must run on the window's thread, and once per request.
    static void finishScheme(WebKitURISchemeRequest* request, SchemeAnswer answer) {
        GRef<GInputStream> stream;
        gint64 length = 0;
        // The descriptor leaves the answer through release() and the stream closes it (TRUE), so
        // it has one owner throughout. The length must come with the answer, as a descriptor alone
        // does not tell it.
        if (answer.file && *answer.file) {
            // the engine reads it off the window's thread
            stream = GRef<GInputStream>::adopt(g_unix_input_stream_new(answer.file->release(), TRUE));
            length = answer.length;
        } else {
            // The engine may read the stream after this function has returned, so the text moves
            // to the heap and is deleted when the last reference to the bytes goes. That saves a
            // copy; for the body "forbidden" the length is 9.
            auto* body = new std::string(std::move(answer.body));
            const GOwned<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
                body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
            stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
            length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
        }
        const auto response = GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
        webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
        webkit_uri_scheme_response_set_content_type(response.get(), answer.type.c_str());
        // Every address is drawn for one view at one size: the engine's memory
        // cache would only hold decoded pages that left the view.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        for (const auto& [name, value] : answer.headers) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    // Refuses what it must not serve, then passes the address and the Range header to the scheme's
    // handler, which may answer later and from another thread.
    static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        const char* scheme = webkit_uri_scheme_request_get_scheme(request);
        const auto found = impl->schemes.find(scheme ? scheme : "");
        // A scheme that was registered in create() but got no handler from serveScheme() ends here
        // with 403, as does a request from a view other than this one.
        if (found == impl->schemes.end() || webkit_uri_scheme_request_get_web_view(request) != impl->view) {
            finishScheme(request, {403, "text/plain", "forbidden"});
            return;
        }
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        // HEAD and POST get 405; a missing method counts as GET.
        if (method && std::string_view(method) != "GET") {
            finishScheme(request, {405, "text/plain", "only GET"});
            return;
        }
        SchemeRequest asked;
        asked.uri = webkit_uri_scheme_request_get_uri(request);
        if (SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request)) {
            if (const char* range = soup_message_headers_get_one(in, "Range")) asked.range = range;
        }
        // The request is borrowed for the length of the signal, while the answer may come much
        // later, so a reference of our own keeps it alive.
        auto held = GRef<WebKitURISchemeRequest>::share(request);
        auto* shared = new GRef<WebKitURISchemeRequest>(std::move(held));
        // The handler must call back exactly once: the queued closure takes over the heap
        // reference and deletes it, so a second answer would use freed memory, and without an
        // answer the request stays open.
        found->second(asked, [shared](SchemeAnswer answer) {
            // WebKit takes the answer on the window's thread only.
            dispatch([shared, answer = std::move(answer)]() mutable {
                std::unique_ptr<GRef<WebKitURISchemeRequest>> own(shared);
                finishScheme(own->get(), std::move(answer));
            });
        });
    }

    static gboolean onCall(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // With no handler bound, or with a message that is not a string, FALSE leaves the call
        // unhandled.
        if (!impl->handler || !jsc_value_is_string(message)) return FALSE;
        // The handler sees a view into this buffer, which is freed when onCall() returns; what it
        // needs for a later answer it has to copy.
        const GText text(jsc_value_to_string(message));
        const std::string_view view(text.get());
        // Reply and context are needed until the queued answer has run, after the signal's own
        // references may be gone. One reference is taken on each here, and one of each is dropped
        // on either path below.
        webkit_script_message_reply_ref(reply);
        // The answer may come from any thread; it always goes out on the
        // window's thread, after this event has ended.
        auto* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)));
        // True from the handler promises one later answer, which releases both references. After
        // false it must not answer at all, because they are released right here.
        const bool taken = impl->handler(view, [reply, context](bool ok, std::string answer) {
            dispatch([reply, context, ok, answer = std::move(answer)]() {
                Impl::reply(reply, context, ok, answer);
                webkit_script_message_reply_unref(reply);
                g_object_unref(context);
            });
        });
        if (taken) return TRUE;
        // A malformed message is dropped: the page's promise never settles.
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
        return FALSE;
    }

    static void reply(WebKitScriptMessageReply* r, JSCContext* context, bool ok, const std::string& answer) {
        // The error return rejects the page's promise with the answer as its message; the other
        // path resolves it with a string.
        if (!ok) {
            webkit_script_message_reply_return_error_message(r, answer.c_str());
            return;
        }
        // JSON stays text so that object key order survives the crossing.
        const GOwned<GBytes, g_bytes_unref> bytes(g_bytes_new_static(answer.data(), answer.size()));
        // The bytes point into answer without a copy; the value gets its own string before answer
        // goes away. Passing the size spares a search for a terminating zero.
        const auto value = GRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(context, bytes.get()));
        webkit_script_message_reply_return_value(r, value.get());
    }

    // The web process crashed or was ended for memory: the window stays and
    // shows the page again, which restores its tabs from the stored state;
    // a page that keeps crashing gives way to the crash notice instead.
    static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // The page is loaded again after a crash, and its start scripts were meant for the first
        // document alone, so they must be gone before that load begins.
        impl->firstDocumentBegun = true;
        impl->dropStartScripts();
        // An end that the program asked for is no crash, and without a window there is nothing to
        // show the page in.
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !impl->window) return;
        const bool reload = impl->crashes.reloadAfterCrash(CrashLoop::Clock::now());
        g_warning("the page's web process ended (%s); %s",
                  reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "exceeded its memory limit",
                  reload ? "reloading the page" : "it keeps ending, so the page is not reloaded again");
        if (reload) {
            // The fragment tells the page that it comes back after a crash. The main-frame checks
            // cut it off, so the address still counts as pageURL.
            webkit_web_view_load_uri(view, (impl->pageURL + "#crashed").c_str());
            return;
        }
        impl->showCrashNotice();
    }

    // Swaps the view for the notice in the same window. A second call while the notice is up does
    // nothing, so the view is not parked twice.
    void showCrashNotice() {
        if (notice || !window) return;
        // Taken before the removal: the container's reference may be the last one, and dropping it
        // would destroy the view that tryAgain() puts back.
        parkedView = GRef<GtkWidget>::share(GTK_WIDGET(view));
        gtk_container_remove(GTK_CONTAINER(window), GTK_WIDGET(view));
        notice = crashNotice([this] { tryAgain(); },
                             [this] {
                                 // noticeClose is looked up at the click, so a function given to
                                 // onNoticeClose() after the notice appeared still counts.
                                 if (noticeClose) {
                                     noticeClose();
                                 } else if (window) {
                                     gtk_window_close(GTK_WINDOW(window));
                                 }
                             });
        gtk_container_add(GTK_CONTAINER(window), notice);
        gtk_widget_show_all(notice);
        gtk_window_set_title(GTK_WINDOW(window), kCrashNoticeTitle);
    }

    // Undoes showCrashNotice() and loads the page again. The notice has to leave first, since a
    // GtkWindow holds a single child.
    void tryAgain() {
        if (!notice || !window) return;
        crashes.reset();
        gtk_widget_destroy(notice);
        notice = nullptr;
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        // Let go only after the window has taken its own reference, so the view is never without
        // an owner.
        parkedView.reset();
        gtk_widget_grab_focus(GTK_WIDGET(view));
        webkit_web_view_load_uri(view, (pageURL + "#crashed").c_str());
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // window.open() and links with a new target come here; ignoring the decision and returning
        // TRUE ends them without a window.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // FALSE leaves the decision to the engine's default handling, both for response decisions
        // here and for the allowed addresses below.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const std::string uri = webkit_uri_request_get_uri(request);
        // Frames inside the page show documents, previews and media; nothing
        // is ever fetched from the network by navigation.
        if (!impl->mayNavigateTo(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    // Decides by the scheme alone, the text before the first ':'. "about:blank" gives "about" and
    // passes; an "https:" address fails unless that scheme was listed in the options; text without
    // a colon fails. The comparison is case-sensitive.
    bool mayNavigateTo(const std::string& uri) const {
        const auto colon = uri.find(':');
        if (colon == std::string::npos) return false;
        const std::string scheme = uri.substr(0, colon);
        if (scheme == "about" || scheme == "data" || scheme == "blob") return true;
        // file: only while the page itself is a file (no door for documents)
        if (scheme == "file") return pageURL.rfind("file:", 0) == 0;
        for (const auto& s : navigableSchemes) {
            if (s == scheme) return true;
        }
        return false;
    }

    // The main frame may show nothing but the page. Frame and main-frame
    // navigations look alike to the policy check, but the main frame's new
    // resource is known as soon as its load starts: another document is stopped
    // there, before it commits, so the page stays as it was.
    static void onResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                                      gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // Images, scripts and the documents of inner frames are resources too; they differ from
        // the main resource and are left alone.
        if (resource != webkit_web_view_get_main_resource(view)) return;
        if (withoutFragment(webkit_web_resource_get_uri(resource)) == impl->pageURL) return;
        webkit_web_view_stop_loading(view);
    }

    // Should a load slip past that check, no other document may stay.
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (event == WEBKIT_LOAD_STARTED) traceMark("page load started");
        if (event == WEBKIT_LOAD_FINISHED) {
            traceMark("page load finished");
            impl->dropStartScripts();
        }
        if (event != WEBKIT_LOAD_COMMITTED) return;
        traceMark("page committed (web process ready)");
        // The document's start scripts ran as it began; removed only once it
        // has loaded, so their removal cannot overtake its beginning.
        impl->firstDocumentBegun = true;
        const std::string uri = withoutFragment(webkit_web_view_get_uri(view));
        // An empty address gives nothing to compare and is left alone. For another document, the
        // load of pageURL below commits with the matching address and returns here, so this cannot
        // go round in a loop.
        if (uri == impl->pageURL || uri.empty()) return;
        webkit_web_view_stop_loading(view);
        webkit_web_view_load_uri(view, impl->pageURL.c_str());
    }

    // A request to close the view (window.close(), or a WebDriver session
    // ending) closes the window the way its close button does.
    static void onCloseRequest(WebKitWebView*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // Later, so a close question never runs its loop inside the view's signal.
        if (impl->window) dispatch([impl] {
            // Tested again because the window may have been destroyed between the request and this
            // queued closure.
            if (impl->window) gtk_window_close(GTK_WINDOW(impl->window));
        });
    }

    // The first frames the view draws, for the start-up trace.
    static gboolean onDraw(GtkWidget*, cairo_t*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // Stops after 40 marks so that a long session does not fill the trace; FALSE lets the
        // normal drawing go on.
        if (impl->drawsTraced < 40) {
            ++impl->drawsTraced;
            traceMark("view drawn");
        }
        return FALSE;
    }

    // Null means that no view is made for a new window, a second barrier behind onDecidePolicy().
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    static gboolean onActivated(GtkWidget*, GParamSpec*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // The signal comes both when the window gains and when it loses activity, hence the test.
        // While the notice is up the view is outside the window and cannot take the focus.
        if (!impl->notice && gtk_window_is_active(GTK_WINDOW(impl->window))) gtk_widget_grab_focus(GTK_WIDGET(impl->view));
        return FALSE;
    }

    // Runs for a close by the user as well as for the destructor. Clearing both pointers makes
    // later calls on the host see that the widgets are gone, and leaving the main loop lets run()
    // return.
    static void onDestroy(GtkWidget*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        impl->window = nullptr;
        impl->notice = nullptr;
        if (impl->running) gtk_main_quit();
    }

    // An automation session that asks for a new view gets the existing one, since the host has
    // just one view.
    static WebKitWebView* onAutomationView(WebKitAutomationSession*, gpointer self) {
        return static_cast<Impl*>(self)->view;
    }

    static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
        const GOwned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
        webkit_application_info_set_name(info.get(), "folioquill");
        webkit_automation_session_set_application_info(session, info.get());
        g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationView), self);
    }
};

namespace {
// The primary monitor, or the first one when none is marked primary.
GdkMonitor* primaryMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Some displays name no primary monitor, so the first stands in; with no monitors at all the
    // result stays null.
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}
}  // namespace

// Gives {0, 0} when there is no display or monitor, which callers must not take for a real size.
// GDK counts in scaled units: a 3840x2160 monitor at scale 2 gives 1920x1080.
std::pair<int, int> primaryMonitorSize() {
    GdkMonitor* monitor = primaryMonitor();
    if (!monitor) return {0, 0};
    GdkRectangle geo;
    gdk_monitor_get_geometry(monitor, &geo);
    return {geo.width, geo.height};
}

// At least 1, also without a monitor, so that callers can multiply or divide by it.
int primaryMonitorScale() {
    GdkMonitor* monitor = primaryMonitor();
    return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Sets up the engine in the order it demands: context, schemes and sandbox first, then the view
// that uses them, then the window around it. The window stays hidden until show(), and nothing is
// loaded until navigate().
Expected<std::unique_ptr<WebViewHost>> WebViewHost::create(const WebViewOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->pageURL = options.pageURL;
    impl->navigableSchemes = options.schemes;

    const auto data = GRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", options.dataDir.c_str(), "base-cache-directory", (options.dataDir + "/cache").c_str(),
        nullptr));
    // The page shows local documents: no page cache and the smallest memory
    // cache; the web process lets its caches go early under memory pressure.
    const GOwned<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free> pressure(
        webkit_memory_pressure_settings_new());
    // The limit is in megabytes and the thresholds are fractions of it: 0.2 of 1024 starts the
    // mild release of memory at about 205 MB, 0.4 the strict one at about 410 MB.
    webkit_memory_pressure_settings_set_memory_limit(pressure.get(), 1024);
    webkit_memory_pressure_settings_set_conservative_threshold(pressure.get(), 0.2);
    webkit_memory_pressure_settings_set_strict_threshold(pressure.get(), 0.4);
    impl->context = GRef<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), "memory-pressure-settings",
                     pressure.get(), nullptr)));
    if (!impl->context) {
        return fail(
            "Folioquill could not start its web view (WebKitGTK).\n\nInstall the package libwebkit2gtk-4.1-0 and try "
            "again.");
    }
    webkit_web_context_set_cache_model(impl->context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    traceMark("engine context created");
    // Needed on the context as well as on the view, whose is-controlled-by-automation property is
    // set from the same option below.
    if (options.automation) {
        webkit_web_context_set_automation_allowed(impl->context.get(), TRUE);
        g_signal_connect(impl->context.get(), "automation-started", G_CALLBACK(Impl::onAutomationStarted), impl.get());
    }

    // The engine learns of schemes only before its first web process starts.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl->context.get());
    for (const auto& scheme : options.schemes) {
        // One callback serves all the schemes and finds the handler by name at each request, so
        // serveScheme() may still fill the map after this.
        webkit_web_context_register_uri_scheme(impl->context.get(), scheme.c_str(), Impl::onSchemeRequest, impl.get(),
                                               nullptr);
        // as trusted as the file: addresses they stand for (a secure context for the page's APIs)
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
    // Before the first web process too; the engine reads the page and the
    // documents only through the schemes above, so nothing of the user's
    // files needs to be in its view.
    if (options.sandbox) webkit_web_context_set_sandbox_enabled(impl->context.get(), TRUE);

    impl->content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const auto settings = GRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    // Without this branch the engine keeps its own default policy; the option can rule
    // acceleration out but does not force it.
    if (!options.accelerated) {
        webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    // These are given at construction because a view cannot change its context or content manager
    // later; bind() relies on this same content manager.
    impl->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl->context.get(),
                                              "user-content-manager", impl->content.get(), "settings", settings.get(),
                                              "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                              nullptr));
    if (!impl->view) {
        return fail(
            "Folioquill could not start its web view (WebKitGTK).\n\nInstall the package libwebkit2gtk-4.1-0 and try "
            "again.");
    }

    traceMark("engine view created");
    impl->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(impl->window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(impl->window), options.width, options.height);
    gtk_window_set_position(GTK_WINDOW(impl->window), GTK_WIN_POS_CENTER);
    setWindowIcon(GTK_WINDOW(impl->window), options.iconPng);
    // The view is created with a floating reference, which the window takes over here; destroying
    // the window therefore destroys the view too.
    gtk_container_add(GTK_CONTAINER(impl->window), GTK_WIDGET(impl->view));

    g_signal_connect(impl->view, "decide-policy", G_CALLBACK(Impl::onDecidePolicy), impl.get());
    g_signal_connect(impl->view, "load-changed", G_CALLBACK(Impl::onLoadChanged), impl.get());
    g_signal_connect(impl->view, "resource-load-started", G_CALLBACK(Impl::onResourceLoadStarted), impl.get());
    g_signal_connect(impl->view, "create", G_CALLBACK(Impl::onCreate), impl.get());
    g_signal_connect(impl->view, "close", G_CALLBACK(Impl::onCloseRequest), impl.get());
    g_signal_connect(impl->view, "draw", G_CALLBACK(Impl::onDraw), impl.get());
    g_signal_connect(impl->view, "web-process-terminated", G_CALLBACK(Impl::onWebProcessTerminated), impl.get());
    installPrinting(impl->view, GTK_WINDOW(impl->window), PrintTarget{options.printPdfPath});
    g_signal_connect(impl->window, "notify::is-active", G_CALLBACK(Impl::onActivated), impl.get());
    g_signal_connect(impl->window, "destroy", G_CALLBACK(Impl::onDestroy), impl.get());

    // Shown now, inside the hidden window, so that show() has to reveal only the window itself.
    gtk_widget_show(GTK_WIDGET(impl->view));
    return std::unique_ptr<WebViewHost>(new WebViewHost(std::move(impl)));
}

WebViewHost::WebViewHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Destroying the window runs onDestroy() while the Impl is still whole. A view parked behind the
// crash notice is no longer the window's child and has to be destroyed separately.
WebViewHost::~WebViewHost() {
    if (impl_->window) gtk_widget_destroy(impl_->window);
    if (impl_->parkedView) gtk_widget_destroy(impl_->parkedView.get());
}

// Connects the page to handler through two scripts: the relay, in its own script world where the
// message handler lives, and the functions named in names, in the page's world. Both run at
// document start, so this must come before navigate(). Fails when the handler name is already
// registered.
Status WebViewHost::bind(const std::vector<std::string>& names, CallHandler handler) {
    impl_->handler = std::move(handler);
    WebKitUserContentManager* cm = impl_->content.get();
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(cm, kHandlerName, kRelayWorld)) {
        return fail(std::string("could not bind the host functions: handler ") + kHandlerName + " is taken");
    }
    g_signal_connect(cm, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                     G_CALLBACK(Impl::onCall), impl_.get());

    const std::string relay = relayWorldScript(kHandlerName, impl_->pageURL);
    const GOwned<WebKitUserScript, webkit_user_script_unref> relayScript(
        webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kRelayWorld, nullptr, nullptr));
    // Added before the page's script, so that the relay comes first among the scripts that run at
    // document start.
    webkit_user_content_manager_add_script(cm, relayScript.get());

    const std::string page = pageWorldScript(names);
    const GOwned<WebKitUserScript, webkit_user_script_unref> pageScript(
        webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(cm, pageScript.get());
    return {};
}

// Lets a caller ask before preparing a script that addStartScript() would turn down.
bool WebViewHost::takesStartScripts() const { return !impl_->firstDocumentBegun; }

// Adds a script that runs in the first document ahead of the page's own scripts. False means that
// it was not added, because that document has begun or its process has ended; the caller then
// needs another way, such as evaluate().
bool WebViewHost::addStartScript(const std::string& script) {
    if (impl_->firstDocumentBegun) return false;
    GOwned<WebKitUserScript, webkit_user_script_unref> start(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(impl_->content.get(), start.get());
    impl_->startScripts.push_back(std::move(start));
    return true;
}

// Works only for schemes that were also in the options given to create(), as the engine learns of
// them there. A second handler for a scheme replaces the first.
void WebViewHost::serveScheme(const std::string& scheme, SchemeHandler handler) {
    impl_->schemes[scheme] = std::move(handler);
}

// The address has to be pageURL, with or without a fragment; onResourceLoadStarted() stops
// anything else in the main frame.
void WebViewHost::navigate(const std::string& url) { webkit_web_view_load_uri(impl_->view, url.c_str()); }

// No callback is passed, so neither the result nor a script error is reported back.
void WebViewHost::evaluate(const std::string& script) {
    webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

// The function travels through the C callback on the heap, and the unique_ptr there deletes it
// after the call.
void WebViewHost::evaluateTrue(const std::string& script, std::function<void(bool)> done) {
    auto* heap = new std::function<void(bool)>(std::move(done));
    webkit_web_view_evaluate_javascript(
        impl_->view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(bool)>> fn(static_cast<std::function<void(bool)>*>(data));
            const auto value = GRef<JSCValue>::adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
            // Strictly a boolean: a script that ends in 1 or "true" gives false, and so does one
            // that throws, as value is then null.
            const bool ok = value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
            (*fn)(ok);
        },
        heap);
}

// Waits for the script by running the main loop in place, so other events, closures from
// dispatch() among them, run before it returns; callers must expect state to change meanwhile.
// Must be called on the window's thread. A failed script or a result that is not a string gives
// nullopt.
std::optional<std::string> WebViewHost::evaluateText(const std::string& script, std::chrono::milliseconds bound) {
    // With the window gone or the notice in place there is no page to answer, so the wait is
    // skipped.
    if (!impl_->window || impl_->notice) return std::nullopt;
    // Shared with the answer's callback, which may come after the bound.
    struct Wait {
        bool answered = false;
        bool late = false;
        std::optional<std::string> text;
    };
    // Two owners: this frame and the heap copy given to the script's callback. An answer after the
    // bound writes into a Wait that still exists, and the callback then frees it.
    auto wait = std::make_shared<Wait>();
    webkit_web_view_evaluate_javascript(
        impl_->view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Wait>> w(static_cast<std::shared_ptr<Wait>*>(data));
            const auto value = GRef<JSCValue>::adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
            if (value && jsc_value_is_string(value.get())) {
                const GText text(jsc_value_to_string(value.get()));
                if (text) (*w)->text = std::string(text.get());
            }
            (*w)->answered = true;
        },
        new std::shared_ptr<Wait>(wait));
    // The timer gets a plain pointer, which holds because this frame keeps the Wait alive and
    // removes the timer before it returns, unless it has already fired. It also wakes the blocking
    // loop below when no other event comes.
    const guint timer = g_timeout_add(
        static_cast<guint>(bound.count()),
        [](gpointer data) -> gboolean {
            static_cast<Wait*>(data)->late = true;
            return G_SOURCE_REMOVE;
        },
        wait.get());
    while (!wait->answered && !wait->late) g_main_context_iteration(nullptr, TRUE);
    // A timer that fired has removed itself, and removing its id again would raise a GLib warning.
    if (!wait->late) g_source_remove(timer);
    // An answer that arrived in the same turn of the loop as the timeout still counts.
    return wait->answered ? wait->text : std::nullopt;
}

void WebViewHost::onNoticeClose(std::function<void()> leave) { impl_->noticeClose = std::move(leave); }

void WebViewHost::show() {
    if (!impl_->window) return;
    gtk_widget_show(impl_->window);
    gtk_widget_grab_focus(GTK_WIDGET(impl_->view));
}

// Null after the window has been destroyed, so callers must check it.
GtkWindow* WebViewHost::window() const { return impl_->window ? GTK_WINDOW(impl_->window) : nullptr; }

// May be called from any thread; fn runs later on the thread of the main loop. The default
// priority ranks above the usual idle one, so answers do not wait behind redrawing. The last
// function deletes the closure after it has run, or if the source is dropped without running.
void WebViewHost::dispatch(std::function<void()> fn) {
    auto* heap = new std::function<void()>(std::move(fn));
    // Always queued, even on the window's thread, so closures run in order and
    // never inside the caller.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void WebViewHost::run() {
    // The window may already be gone, and then no destroy signal would come to end the loop.
    if (!impl_->window) return;
    // Tells onDestroy() and quit() that there is a loop to leave; gtk_main_quit() without one is
    // an error in GTK.
    impl_->running = true;
    gtk_main();
    impl_->running = false;
}

// Has an effect only during run(): a call before it is not remembered. The window is left standing
// for the destructor.
void WebViewHost::quit() {
    if (impl_->running) gtk_main_quit();
}

void WebViewHost::setTitle(const std::string& title) {
    if (impl_->window) gtk_window_set_title(GTK_WINDOW(impl_->window), title.c_str());
}

}  // namespace fq
