// Proves the cutter against the real engine: each hostile fragment of the
// corpus is cut, then put into a WebKitWebView page without any
// Content-Security-Policy, once through innerHTML and once as a whole document.
// Nothing may run (no call of the page's ran(), no dialog, no fetch, no title
// change) and no on… attribute or script, iframe, object, embed or frame
// element may be left in the DOM. The uncut fragments go through the same
// check first, to show that the check sees them (unless marked inertUncut).
//
// Usage: cutter_check fragments.json   (under xvfb-run)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "convert/html_cutter.hpp"

namespace {

constexpr const char* kBase = "file:///nonexistent-fq-cutter-check/";

// Reports through a message handler, which page script cannot take back.
constexpr const char* kProbe = R"JS(
(() => {
  const post = (m) => window.webkit.messageHandlers.fq.postMessage(String(m));
  window.ran = (x) => post('ran ' + x);
  const realFetch = window.fetch;
  window.fetch = function (u) { post('fetch ' + u); return realFetch.apply(this, arguments); };
})();
)JS";

constexpr const char* kInspect = R"JS(
(() => {
  const bad = [];
  const walk = (root) => {
    for (const el of root.querySelectorAll('*')) {
      for (const a of el.attributes) if (/^on/i.test(a.name)) bad.push(el.localName + ' ' + a.name);
      if (/^(script|iframe|object|embed|frame)$/i.test(el.localName)) bad.push('<' + el.localName + '>');
      if (el.localName === 'template') walk(el.content);
    }
  };
  walk(document);
  if (document.title === 'pwned') bad.push('title changed');
  return JSON.stringify(bad);
})()
)JS";

std::vector<std::string> g_events;

void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    char* s = jsc_value_to_string(value);
    g_events.emplace_back(s ? s : "");
    g_free(s);
}

gboolean onDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    g_events.emplace_back(std::string("dialog ") + webkit_script_dialog_get_message(dialog));
    return TRUE;  // handled: no dialog shown
}

template <class Done>
bool spinUntil(Done done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

void settle(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
}

struct Eval {
    bool done = false;
    std::string value;
    std::string error;
};

void evalDone(GObject* view, GAsyncResult* res, gpointer data) {
    auto* e = static_cast<Eval*>(data);
    GError* err = nullptr;
    JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), res, &err);
    if (err) {
        e->error = err->message;
        g_error_free(err);
    } else if (v) {
        char* s = jsc_value_to_string(v);
        e->value = s ? s : "";
        g_free(s);
        g_object_unref(v);
    }
    e->done = true;
}

std::string evaluate(WebKitWebView* view, const std::string& script) {
    Eval e;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, evalDone, &e);
    if (!spinUntil([&] { return e.done; }, 10000)) return "[\"evaluation timed out\"]";
    if (!e.error.empty()) return nlohmann::json::array({"evaluation failed: " + e.error}).dump();
    return e.value;
}

bool g_loaded = false;
void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) g_loaded = true;
}

bool load(WebKitWebView* view, const std::string& html) {
    g_loaded = false;
    webkit_web_view_load_html(view, html.c_str(), kBase);
    return spinUntil([] { return g_loaded; }, 10000);
}

// Everything the page noticed: script activity and what the DOM still holds.
std::vector<std::string> findings(WebKitWebView* view) {
    std::vector<std::string> all = g_events;
    const nlohmann::json dom = nlohmann::json::parse(evaluate(view, kInspect), nullptr, false);
    if (dom.is_array()) {
        for (const auto& d : dom) all.push_back(d.get<std::string>());
    } else {
        all.push_back("inspection failed");
    }
    return all;
}

std::vector<std::string> insertAsFragment(WebKitWebView* view, const std::string& html) {
    const std::string page = "<!doctype html><html><head><title>check</title></head><body><article id=content></article></body></html>";
    if (!load(view, page)) return {"harness page did not load"};
    g_events.clear();
    evaluate(view, "document.getElementById('content').innerHTML = " + nlohmann::json(html).dump() + "; 'ok'");
    settle(250);
    return findings(view);
}

std::vector<std::string> loadAsDocument(WebKitWebView* view, const std::string& html) {
    g_events.clear();
    if (!load(view, html)) return {"document did not finish loading"};
    settle(250);
    return findings(view);
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : "; ") + x;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cutter_check fragments.json\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const nlohmann::json corpus = nlohmann::json::parse(in, nullptr, false);
    if (!corpus.is_array() || corpus.empty()) {
        std::fprintf(stderr, "cannot read the corpus %s\n", argv[1]);
        return 2;
    }

    gtk_init(&argc, &argv);
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    g_signal_connect(ucm, "script-message-received::fq", G_CALLBACK(onMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler(ucm, "fq");
    WebKitUserScript* probe = webkit_user_script_new(kProbe, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, probe);
    webkit_user_script_unref(probe);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onDialog), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    WebKitWebView* wv = WEBKIT_WEB_VIEW(view);

    int failures = 0;
    int seenUncut = 0;
    for (const auto& entry : corpus) {
        const std::string name = entry.at("name");
        const std::string html = entry.at("html");
        const bool inertUncut = entry.value("inertUncut", false);
        const std::string cut = fq::cutActiveContent(html);

        // The check must see the uncut fragment, or it proves nothing for it.
        if (!inertUncut) {
            std::vector<std::string> uncut = insertAsFragment(wv, html);
            const std::vector<std::string> uncutDoc = loadAsDocument(wv, html);
            uncut.insert(uncut.end(), uncutDoc.begin(), uncutDoc.end());
            if (uncut.empty()) {
                std::printf("FAIL  %s: the check saw nothing in the uncut fragment (mark it inertUncut?)\n", name.c_str());
                ++failures;
            } else {
                ++seenUncut;
            }
        }
        const std::vector<std::string> asFragment = insertAsFragment(wv, cut);
        const std::vector<std::string> asDocument = loadAsDocument(wv, cut);
        if (!asFragment.empty() || !asDocument.empty()) {
            std::printf("FAIL  %s\n      cut: %s\n      innerHTML: %s\n      document: %s\n", name.c_str(), cut.c_str(),
                        join(asFragment).c_str(), join(asDocument).c_str());
            ++failures;
        } else {
            std::printf("ok    %s\n", name.c_str());
        }
    }
    std::printf("%zu fragments, %d seen live before cutting, %d failures\n", corpus.size(), seenUncut, failures);
    gtk_widget_destroy(window);
    return failures == 0 ? 0 : 1;
}
