/*
 * Connects the page to the update checker and the installer. startUpdateCheck builds the one
 * checker held in app.updates; the other calls read its state or start another check, and fall
 * back to an empty state or do nothing while there is none. Installing runs on a detached thread,
 * which answers through reply and then asks the window's loop to end.
 */
#include "shell/update_functions.hpp"

#include <atomic>
#include <thread>
#include <unistd.h>

#include "shell/app_folders.hpp"
#include "shell/version.hpp"
#include "update/install.hpp"
#include "update/installed_copy.hpp"
#include "update/update_check.hpp"

namespace fq {

using Json = nlohmann::ordered_json;

const char* updateHost() { return FQ_UPDATE_HOST; }

std::string builtInFeedURL() { return std::string("https://") + updateHost() + "/folioquill/latest.json"; }

void startUpdateCheck(App& app, WindowServices* window) {
    UpdateSettings s;
    s.version = versionText();
    s.builtInFeed = builtInFeedURL();
    s.updatesDir = app.folders.updatesDir();
    // Copies the two strings instead of holding app, so the function can be called later without
    // touching app.
    s.installed = [exe = app.exe, cfgDir = app.folders.cfgDir] {
        return installedCopy(exe, recordedInstallFolder(cfgDir + "/registry.json"), localBase());
    };
    auto notify = [window](const UpdateState& state) {
        if (!window) return;
        // The state's JSON is put into the script as a literal; the test of window.lk makes the
        // call do nothing while the page has not set it up.
        std::string script = "window.lk && window.lk.updateState(" + updateStateJson(state) + ")";
        window->callPage(std::move(script));
    };
    app.updates = std::make_shared<UpdateChecker>(std::move(s), std::move(notify));
    UpdateChecker::startCheck(app.updates, std::chrono::seconds(4));
}

Json lkUpdateState(const App& app) {
    const UpdateState s = app.updates ? app.updates->state() : UpdateState{};
    return Json::parse(updateStateJson(s));
}

Json lkCheckUpdate(const App& app) {
    if (app.updates) UpdateChecker::startCheck(app.updates, std::chrono::milliseconds(0));
    return Json(true);
}

void lkInstallUpdate(App& app, Reply reply) {
    InstallRequest request;
    request.state = app.updates ? app.updates->state() : UpdateState{};
    // Refused at once when the state alone says no.
    if (auto st = installAllowed(request.state, updateHost()); !st) return reply(fail(st.error()));
    // A second press while the first unpacks would write the same folder.
    static std::atomic<bool> installing{false};
    // exchange returns the old value: the first press gets false and goes on, a second gets true
    // and is refused. It comes after the permission check, so a refusal there never leaves the
    // flag set.
    if (installing.exchange(true)) return reply(fail("the update is already being installed"));
    request.exePath = app.exe;
    request.updatesDir = app.folders.updatesDir();
    request.updateHost = updateHost();
    request.pid = ::getpid();
    // Taken out here so the thread uses only its own copies and never reads app.
    WindowServices* window = app.window;
    std::thread([request = std::move(request), reply = std::move(reply), window]() mutable {
        Status st = startInstall(request);
        if (!st) {
            // Cleared before the reply, so a new press after the error can start again.
            installing = false;
            return reply(fail(st.error()));
        }
        // Stays set: the program ends now.
        reply(Json(true));
        // The loop is ended from a posted task, not from this thread.
        if (window) window->post([window] { window->endLoopAfter(std::chrono::milliseconds(400)); });
    }).detach();
}

}  // namespace fq
