// The window as the host functions see it: the shell's WindowServices
// carried out by the platform's window.
#pragma once

#include "platform/clipboard.hpp"
#include "platform/web_view_host.hpp"
#include "shell/app.hpp"

namespace fq {

class PlatformWindowServices final : public WindowServices {
public:
    explicit PlatformWindowServices(WebViewHost& host) : host_(host) {}
    void setTitle(const std::string& title) override { host_.setTitle(title); }
    void callPage(std::string script) override {
        WebViewHost::dispatch([host = &host_, script = std::move(script)] { host->evaluate(script); });
    }
    Status copyPicture(const std::string& path) override { return copyPictureFile(path); }

private:
    WebViewHost& host_;
};

}  // namespace fq
