// Proves the cutter against the real engine: each hostile fragment of the
// corpus is cut, then put into a WebKitWebView page without any
// Content-Security-Policy, once through innerHTML and once as a whole document.
// Then every link, area, button and form is clicked or submitted (navigations
// away are refused, script addresses still run). Nothing may run (no call of
// the page's ran(), no dialog, no fetch, no title change) and the DOM may hold
// no on… attribute, no script, iframe, object, embed, frame or base element,
// no <meta http-equiv=refresh>, and no script address in href, src, action,
// formaction, xlink:href or an animation's values, to, from or by. The uncut
// fragments go through the same check first, to show that the check sees them
// (unless marked inertUncut).
//
// Usage: cutter_check corpus.json...   (under xvfb-run)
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
  // As the URL parser reads a scheme: leading controls and spaces dropped, tabs and newlines removed.
  const isScript = (v) => /^(javascript|vbscript):/i.test(String(v).replace(/^[\u0000-\u0020]+/, '').replace(/[\t\n\r]/g, ''));
  const addresses = /^(href|src|action|formaction|xlink:href)$/i;
  const animations = /^(animate|set|animatemotion|animatetransform|animatecolor)$/i;
  const animationValues = /^(values|to|from|by)$/i;
  const walk = (root) => {
    for (const el of root.querySelectorAll('*')) {
      for (const a of el.attributes) {
        if (/^on/i.test(a.name)) bad.push(el.localName + ' ' + a.name);
        if (addresses.test(a.name) && isScript(a.value)) bad.push(el.localName + ' ' + a.name + '=' + a.value);
        if (animations.test(el.localName) && animationValues.test(a.name) && a.value.split(';').some(isScript))
          bad.push(el.localName + ' ' + a.name + '=' + a.value);
      }
      if (/^(script|iframe|object|embed|frame|base)$/i.test(el.localName)) bad.push('<' + el.localName + '>');
      if (el.localName === 'meta' && /refresh/i.test(el.getAttribute('http-equiv') || '')) bad.push('<meta refresh>');
      if (el.localName === 'template') walk(el.content);
    }
  };
  walk(document);
  if (document.title === 'pwned') bad.push('title changed');
  return JSON.stringify(bad);
})()
)JS";

// Whatever could run on a click or a submission: links (HTML, SVG, MathML),
// buttons and forms. Script addresses run in place; other navigations are refused.
constexpr const char* kActivate = R"JS(
(() => {
  const click = (el) => {
    try {
      if (typeof el.click === 'function') el.click();
      else el.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));
    } catch (e) {}
  };
  for (const el of document.querySelectorAll('a, area, math, [href], button, input[type=submit], input[type=image]')) click(el);
  for (const f of document.querySelectorAll('form')) {
    try { f.requestSubmit(); } catch (e) {}
  }
  return 'ok';
})()
)JS";

std::vector<std::string> g_events;
bool g_refuseNavigation = false;

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (g_refuseNavigation && type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        g_events.emplace_back("navigation attempted (refused)");
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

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

// Everything the page noticed: what the DOM holds, then script activity,
// also after everything that can be clicked or submitted has been.
std::vector<std::string> findings(WebKitWebView* view) {
    std::vector<std::string> dom;
    const nlohmann::json found = nlohmann::json::parse(evaluate(view, kInspect), nullptr, false);
    if (found.is_array()) {
        for (const auto& d : found) dom.push_back(d.get<std::string>());
    } else {
        dom.push_back("inspection failed");
    }
    g_refuseNavigation = true;
    evaluate(view, kActivate);
    settle(150);
    g_refuseNavigation = false;
    std::vector<std::string> all;
    for (const std::string& e : g_events) {
        // A refused navigation to a plain address is no finding; a script address runs without one.
        if (e != "navigation attempted (refused)") all.push_back(e);
    }
    all.insert(all.end(), dom.begin(), dom.end());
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: cutter_check corpus.json...\n");
        return 2;
    }
    nlohmann::json corpus = nlohmann::json::array();
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        const nlohmann::json part = nlohmann::json::parse(in, nullptr, false);
        if (!part.is_array() || part.empty()) {
            std::fprintf(stderr, "cannot read the corpus %s\n", argv[i]);
            return 2;
        }
        corpus.insert(corpus.end(), part.begin(), part.end());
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
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    WebKitWebView* wv = WEBKIT_WEB_VIEW(view);

    int failures = 0;
    int seenUncut = 0;
    int ranUncut = 0;  // seen running, not only in the DOM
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
                for (const std::string& f : uncut) {
                    if (f.starts_with("ran ") || f.starts_with("dialog ") || f.starts_with("fetch ")) {
                        ++ranUncut;
                        break;
                    }
                }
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
    std::printf("%zu fragments, %d seen live before cutting (%d of them running script), %d failures\n",
                corpus.size(), seenUncut, ranUncut, failures);
    gtk_widget_destroy(window);
    return failures == 0 ? 0 : 1;
}
