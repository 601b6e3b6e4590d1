// The window as the host functions see it: the shell's WindowServices
// carried out by the platform's window.
#pragma once

#include <gtk/gtk.h>

#include "platform/clipboard.hpp"
#include "platform/web_view_host.hpp"
#include "shell/app.hpp"

namespace fq {

class PlatformWindowServices final : public WindowServices {
public:
    explicit PlatformWindowServices(WebViewHost& host) : host_(host) {}
    void setTitle(const std::string& title) override { host_.setTitle(title); }
    void evaluate(const std::string& script) override { host_.evaluate(script); }
    void post(std::function<void()> fn) override { WebViewHost::dispatch(std::move(fn)); }
    void endLoopAfter(std::chrono::milliseconds delay) override {
        g_timeout_add(static_cast<guint>(delay.count()), [](gpointer self) -> gboolean {
            static_cast<PlatformWindowServices*>(self)->host_.quit();
            return G_SOURCE_REMOVE;
        }, this);
    }
    void callPage(std::string script) override {
        WebViewHost::dispatch([host = &host_, script = std::move(script)] { host->evaluate(script); });
    }
    Status copyPicture(const std::string& path) override { return copyPictureFile(path); }

private:
    WebViewHost& host_;
};

}  // namespace fq
