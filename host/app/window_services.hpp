// The window as the host functions see it: the shell's WindowServices
// carried out by the platform's window.
#pragma once

#include <gtk/gtk.h>

#include "platform/clipboard.hpp"
#include "platform/dialogs.hpp"
#include "platform/web_view_host.hpp"
#include "shell/app.hpp"

namespace fq {

// Hands the shell's calls on to the platform's window, dialog, clipboard and launch functions,
// converting the arguments whose types differ. Dialog answers come through the done callback,
// which is moved along with the call. Deferred work holds plain pointers to this object or to the
// host, so both must stay alive until it has run.
class PlatformWindowServices final : public WindowServices {
public:
    explicit PlatformWindowServices(WebViewHost& host) : host_(host) {}
    // How the program ends when it ends itself (an update's restart):
    // through the same step as every other way out.
    void setLeave(std::function<void()> leave) { leave_ = std::move(leave); }
    void setTitle(const std::string& title) override { host_.setTitle(title); }
    void post(std::function<void()> fn) override { WebViewHost::dispatch(std::move(fn)); }
    // The timer gets this as a raw pointer, so the object must still exist when it fires. leave_
    // is read only then, so a setLeave() made after this call still counts; without one the host
    // quits directly.
    void endLoopAfter(std::chrono::milliseconds delay) override {
        g_timeout_add(static_cast<guint>(delay.count()), [](gpointer self) -> gboolean {
            auto* services = static_cast<PlatformWindowServices*>(self);
            if (services->leave_) {
                services->leave_();
            } else {
                services->host_.quit();
            }
            // Makes the timer fire once; G_SOURCE_CONTINUE would repeat the leaving step after
            // each further delay.
            return G_SOURCE_REMOVE;
        }, this);
    }
    void callPage(std::string script) override {
        // The lambda may run after callPage has returned, so it owns the script and holds the
        // host's address instead of a reference to a local.
        WebViewHost::dispatch([host = &host_, script = std::move(script)] { host->evaluate(script); });
    }
    Status copyPicture(const PicturePixels& p) override { return copyPicturePixels(p.width, p.height, p.alpha, p.rows); }

    void openDialog(const std::vector<DialogFilter>& filters, Done<std::vector<std::string>> done) override {
        showOpenDialog(host_.window(), "Open documents", specs(filters), std::move(done));
    }
    void folderDialog(Done<std::string> done) override {
        showFolderDialog(host_.window(), "Open folder", std::move(done));
    }
    void saveDialog(const SaveProposal& proposal, const std::vector<DialogFilter>& filters,
                    Done<std::string> done) override {
        showSaveDialog(host_.window(), "Save as", proposal.folder, proposal.name, specs(filters), std::move(done));
    }
    void confirm(const std::string& message, const std::string& ok, const std::string& cancel,
                 Done<bool> done) override {
        askQuestion(host_.window(), message, ok, cancel, std::move(done));
    }
    bool isProgramType(const std::string& path) override { return contentTypeIsProgram(path); }
    Status openDefault(const std::string& uri) override { return launchDefault(uri); }
    void reveal(const std::string& path, Done<bool> done) override { showInFileManager(path, std::move(done)); }

private:
    // Copies names and patterns into the platform's filter type in the same order; an empty list
    // stays empty.
    static std::vector<FileFilterSpec> specs(const std::vector<DialogFilter>& filters) {
        std::vector<FileFilterSpec> out;
        for (const auto& f : filters) out.push_back({f.name, f.patterns});
        return out;
    }

    WebViewHost& host_;
    std::function<void()> leave_;
};

}  // namespace fq
