// The main window: a GtkWindow holding the WebKitWebView that shows the page,
// the carrier of host calls, and dispatch onto the window's thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include "common/expected.hpp"
#include "common/unique_fd.hpp"

namespace fq {

struct WebViewOptions {
    std::string title;
    int width = 0;
    int height = 0;
    std::string dataDir;
    std::string pageURL;  // the only document the main frame may show
    bool automation = false;
    bool accelerated = true;  // composite through the GPU (see render_policy.hpp)
    std::string printPdfPath;  // print requests go to this PDF file, without the dialog
    std::string_view iconPng;
    // Schemes that serveScheme answers later: known to the engine from the start.
    // The page's and frames' documents may come from them (and from file:
    // only when the page itself is a file).
    std::vector<std::string> schemes;
    // Runs the web process in the engine's sandbox (see web_sandbox.hpp).
    bool sandbox = false;
};

// Sends the answer of one page call: ok with the answer's JSON text, or not
// ok with the error text. Call it once, from any thread.
using AnswerFn = std::function<void(bool ok, std::string text)>;
// Takes one call's message; false when the message is dropped unanswered.
using CallHandler = std::function<bool(std::string_view message, AnswerFn answer)>;

// One request to a scheme the window serves (GET only).
struct SchemeRequest {
    std::string uri;
    std::string range;  // the Range header, "" without one
};
// One answer to an address of a scheme the window serves.
struct SchemeAnswer {
    int status = 200;
    std::string type;  // the content type
    std::string body;
    // Instead of body: the rest of this open file from where it stands, length bytes.
    std::shared_ptr<UniqueFd> file{};
    int64_t length = 0;
    std::vector<std::pair<std::string, std::string>> headers{};
};
// Sends the answer; call it once, from any thread.
using SchemeReply = std::function<void(SchemeAnswer)>;
// Takes one request and answers it, now or later.
using SchemeHandler = std::function<void(const SchemeRequest& request, SchemeReply reply)>;

class WebViewHost {
public:
    static Expected<std::unique_ptr<WebViewHost>> create(const WebViewOptions& options);
    ~WebViewHost();

    // Defines the global functions names in every page document and sends
    // their calls to handler; must happen before the first navigation.
    Status bind(const std::vector<std::string>& names, CallHandler handler);
    // Runs script at the start of the page's first document (top frame,
    // page's world), before the page's own scripts; a reload (after a crash)
    // runs none. Answers false, and adds nothing, once that document has
    // begun: a script added after it would only reach a later document.
    bool addStartScript(const std::string& script);
    // Whether addStartScript still reaches the first document.
    bool takesStartScripts() const;
    // Serves the addresses of scheme (one of the options' schemes) to this
    // window's view with handler; requests of other views and other methods
    // than GET are refused (403, 405), and so is everything before this call.
    // Answers are marked not to be stored (Cache-Control: no-store).
    void serveScheme(const std::string& scheme, SchemeHandler handler);
    void navigate(const std::string& url);
    // Evaluates script in the page without reading its result; window thread only.
    void evaluate(const std::string& script);
    // Evaluates script and gives done whether it ran and answered true.
    void evaluateTrue(const std::string& script, std::function<void(bool)> done);
    // Evaluates script and waits, running the window's loop, for its text
    // answer; nothing when it answers no text, fails, the page is not shown
    // (the crash notice stands in for it) or bound passes first.
    std::optional<std::string> evaluateText(const std::string& script, std::chrono::milliseconds bound);
    // What the crash notice's "Close Folioquill" does; without it, it closes
    // the window as its close box does.
    void onNoticeClose(std::function<void()> leave);
    // Shows the window; placement goes before this.
    void show();
    // The window while it exists, else nullptr.
    GtkWindow* window() const;
    // Runs fn on the window's thread, in queue order; callable from any thread.
    static void dispatch(std::function<void()> fn);
    // Runs the main loop until the window is gone or quit() is called.
    void run();
    void quit();

    void setTitle(const std::string& title);

    struct Impl;

private:
    explicit WebViewHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The primary monitor's size in pixels; 0 x 0 when there is none.
std::pair<int, int> primaryMonitorSize();
// Device pixels per logical pixel on that monitor (1 when there is none).
int primaryMonitorScale();

}  // namespace fq
