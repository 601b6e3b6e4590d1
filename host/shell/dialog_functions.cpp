/*
 * Runs the dialogs and shell actions the page asks for. The dialog functions hand the window a
 * callback and return; the callback turns an error into a failed reply, or records a chosen path
 * in app.opened and then answers. Opening and revealing go the other way: a path must already be
 * reachable through app.opened before the window is asked. The callbacks of the file and folder
 * dialogs hold app by reference, so it must outlive them.
 */
#include "shell/dialog_functions.hpp"

#include <memory>

#include "core/paths.hpp"
#include "common/sys.hpp"

namespace fq {
namespace {

// Replies are moved once; window callbacks are copyable functions.
std::shared_ptr<Reply> share(Reply reply) { return std::make_shared<Reply>(std::move(reply)); }

}  // namespace

void lkOpenDialog(App& app, Reply reply) {
    if (!app.window) return reply(fail(kNoWindow));
    app.window->openDialog(openDialogFilters(), [&app, r = share(std::move(reply))](Expected<std::vector<std::string>> paths) {
        if (!paths) return (*r)(fail(paths.error()));
        Json list = Json::array();
        for (auto& p : *paths) {
            // The grant comes first because the next line moves p away.
            app.opened.addDocument(p);
            list.push_back(std::move(p));
        }
        (*r)(std::move(list));
    });
}

void lkFolderDialog(App& app, Reply reply) {
    if (!app.window) return reply(fail(kNoWindow));
    app.window->folderDialog([&app, r = share(std::move(reply))](Expected<std::string> folder) {
        if (!folder) return (*r)(fail(folder.error()));
        // An empty folder means the dialog was cancelled, so nothing is granted.
        if (!folder->empty()) app.opened.addFolder(*folder);
        (*r)(Json(*folder));
    });
}

void lkSaveAsDialog(App& app, Reply reply, const std::string& proposed) {
    if (!app.window) return reply(fail(kNoWindow));
    const SaveProposal proposal = saveProposal(proposed);
    WindowServices* window = app.window;
    app.window->saveDialog(proposal, saveDialogFilters(),
                           [&app, r = share(std::move(reply)), window, ext = proposal.defaultExt](Expected<std::string> chosen) {
        if (!chosen) return (*r)(fail(chosen.error()));
        if (chosen->empty()) return (*r)(Json(""));
        // With the proposal "notes.md", a typed "/tmp/draft" becomes "/tmp/draft.md"; if that
        // exists, the user is asked before it is granted.
        const std::string path = withDefaultExt(*chosen, ext);
        // The dialog asked about the name as typed, not with the extension.
        if (path == *chosen || !sys::lstat(path)) {
            app.opened.addSaveTarget(path);
            return (*r)(Json(path));
        }
        window->confirm("A file named \"" + baseName(path) + "\" already exists. Do you want to replace it?",
                        "Replace", "Cancel", [&app, r, path](Expected<bool> replace) {
                            if (!replace) return (*r)(fail(replace.error()));
                            // Declining grants nothing and answers "", just as a cancelled save
                            // dialog does.
                            if (*replace) app.opened.addSaveTarget(path);
                            (*r)(Json(*replace ? path : std::string()));
                        });
    });
}

void lkConfirm(App& app, Reply reply, const std::string& message, const std::string& ok, const std::string& cancel) {
    if (!app.window) return reply(fail(kNoWindow));
    app.window->confirm(message, ok, cancel, [r = share(std::move(reply))](Expected<bool> answer) {
        if (!answer) return (*r)(fail(answer.error()));
        (*r)(Json(*answer));
    });
}

void lkOpenExternal(App& app, Reply reply, const std::string& target) {
    if (!app.window) return reply(fail(kNoWindow));
    WindowServices* window = app.window;
    auto path = externalPath(target);
    if (!path) return reply(fail(path.error()));
    // The backups folder is the host's own, shown from the welcome screen.
    if (!path->empty() && *path != cleanPath(app.folders.backupsDir())) {
        // An empty path stands for a web, mail, telephone or sms link and has nothing to check.
        // The exception is for the backups folder itself; a file inside it still goes through
        // mayReach.
        if (auto st = app.opened.mayReach(*path); !st) return reply(fail(st.error()));
    }
    // Comes after mayReach, so a path that was not opened gets that error and not word of whether
    // it exists.
    auto uri = externalTarget(target, [window](const std::string& path) { return window->isProgramType(path); });
    if (!uri) return reply(fail(uri.error()));
    if (auto st = window->openDefault(*uri); !st) return reply(fail(st.error()));
    reply(Json(true));
}

void lkReveal(App& app, Reply reply, const std::string& path) {
    if (!app.window) return reply(fail(kNoWindow));
    auto clean = revealTarget(path);
    if (!clean) return reply(fail(clean.error()));
    if (auto st = app.opened.mayReach(*clean); !st) return reply(fail(st.error()));
    app.window->reveal(*clean, [r = share(std::move(reply))](Expected<bool> done) {
        if (!done) return (*r)(fail(done.error()));
        (*r)(Json(true));
    });
}

}  // namespace fq
