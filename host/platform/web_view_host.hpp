// The main window: a GtkWindow holding the WebKitWebView that shows the page,
// the carrier of host calls, and dispatch onto the window's thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/expected.hpp"
#include "shell/app.hpp"
#include "shell/bridge.hpp"

namespace fq {

struct WebViewOptions {
    std::string title;
    int width = 0;
    int height = 0;
    std::string dataDir;
    std::string pageURL;  // the only document the main frame may show
    bool automation = false;
    std::string_view iconPng;
};

class WebViewHost : public WindowServices {
public:
    static Expected<std::unique_ptr<WebViewHost>> create(const WebViewOptions& options);
    ~WebViewHost() override;

    // Binds the host functions; must happen before the first navigation.
    Status bind(const HostFunctions& functions);
    void navigate(const std::string& url);
    // Evaluates script in the page without reading its result; window thread only.
    void evaluate(const std::string& script);
    // Runs fn on the window's thread, in queue order; callable from any thread.
    static void dispatch(std::function<void()> fn);
    // Runs the main loop until the window is gone or quit() is called.
    void run();
    void quit();

    void setTitle(const std::string& title) override;

    struct Impl;

private:
    explicit WebViewHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Size of a new window: 85% of the primary screen, or 1360x900 on small screens.
void defaultWindowSize(int& width, int& height);

}  // namespace fq
