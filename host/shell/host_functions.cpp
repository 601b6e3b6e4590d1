/*
 * Binds the names the page calls to lambdas over one shared App. Those that take a path mostly ask
 * app.opened first, then call the worker function and pass its answer on. TRY leaves the lambda at
 * the first refusal or failure, so a check has to stand above the work it guards. Listings, saved
 * documents and rendered HTML also pass through the document door on their way out. Dialogs and
 * other slow answers get a Reply to complete later instead of returning a value.
 */
#include "shell/host_functions.hpp"

#include "registration/default_apps.hpp"
#include "shell/registration_functions.hpp"
#include "shell/dialog_functions.hpp"
#include "shell/doc_door.hpp"
#include "shell/document_functions.hpp"
#include "shell/load_ahead.hpp"
#include "core/paths.hpp"
#include "shell/pdf_functions.hpp"
#include "shell/picture_functions.hpp"
#include "shell/start_answers.hpp"
#include "shell/start_functions.hpp"
#include "shell/state_grants.hpp"
#include "shell/update_functions.hpp"

namespace fq {
namespace {

using Text = std::string;
using List = std::vector<std::string>;
using Int = int64_t;

}  // namespace

// The lambdas keep a reference to app, not a copy, so app must outlive the returned table. The
// types in angle brackets are the page's arguments in call order and must match the lambda's
// parameters after any Reply.
HostFunctions makeHostFunctions(App& app) {
    HostFunctions f;
    f.add<>("lkArgs", [&app]() -> Expected<Json> { return lkArgs(app); });
    f.add<>("lkInfo", [&app]() -> Expected<Json> { return lkInfo(app); });
    f.addLater<>("lkOpenDialog", [&app](Reply r) { lkOpenDialog(app, std::move(r)); });
    f.addLater<>("lkFolderDialog", [&app](Reply r) { lkFolderDialog(app, std::move(r)); });
    f.addLater<Text>("lkSaveAsDialog", [&app](Reply r, Text p) { lkSaveAsDialog(app, std::move(r), p); });
    f.addLater<Text, Text, Text>("lkConfirm", [&app](Reply r, Text m, Text ok, Text cancel) {
        lkConfirm(app, std::move(r), m, ok, cancel);
    });
    f.addLong<Text>("lkLoad", [&app](Text path) -> Expected<Json> {
        // Asked before the load-ahead is consulted, so a document already in memory is refused
        // just like one that would be read now.
        TRY(app.opened.mayRead(path));
        if (app.loadAhead) {
            // take compares paths byte for byte, hence the cleaned form. A path that cannot be
            // cleaned, was not loaded ahead, was taken before or has changed since falls through
            // to the ordinary load.
            if (auto clean = cleanAbs(path)) {
                if (auto ahead = app.loadAhead->take(*clean)) return std::move(*ahead);
            }
        }
        return loadForPage(app, path);
    });
    f.add<Text>("lkMod", [&app](Text path) -> Expected<Json> {
        TRY(app.opened.mayRead(path));
        return lkMod(path);
    });
    f.addLong<Text, Text>("lkRender", [&app](Text md, Text path) -> Expected<Json> {
        auto html = TRY(lkRender(md, path, app.renderer));
        return Json(htmlThroughDoor(app, html.get<std::string>()));
    });
    f.add<Text, Text, Text, bool>("lkSave", [&app](Text path, Text content, Text mod, bool force) -> Expected<Json> {
        // Saving asks for mayWrite, which is a separate question from the mayRead of the loading
        // functions.
        TRY(app.opened.mayWrite(path));
        auto saved = TRY(lkSave(app.folders.backupsDir(), path, content, mod, force, app.renderer));
        // Not every successful answer carries "file", so the key is tested before it is used;
        // indexing a missing key would add it to the answer.
        if (saved.contains("file")) openThroughDoor(app, saved["file"]);
        return saved;
    });
    f.addLong<Text, bool>("lkList", [&app](Text path, bool all) -> Expected<Json> {
        TRY(app.opened.mayList(path));
        auto listing = TRY(lkList(path, all));
        listThroughDoor(app, listing);
        return listing;
    });
    f.addLong<Text, Text>("lkSearch", [&app](Text path, Text query) -> Expected<Json> {
        TRY(app.opened.mayList(path));
        return lkSearch(path, query);
    });
    f.add<>("lkStateGet", [&app]() -> Expected<Json> { return lkStateGet(app.folders.cfgDir); });
    f.add<Json>("lkStateSet", [&app](Json state) {
        // The page's record is filtered by keptState before it is written, so the stored state
        // cannot bring in paths through the page.
        return lkStateSet(app.folders.cfgDir, keptState(app.opened, std::move(state)));
    });
    f.addLater<Text>("lkOpenExternal", [&app](Reply r, Text t) { lkOpenExternal(app, std::move(r), t); });
    f.addLater<Text>("lkReveal", [&app](Reply r, Text p) { lkReveal(app, std::move(r), p); });
    f.add<Int>("lkSetDirty", [&app](Int count) -> Expected<Json> {
        // Keeps the low 32 bits of the page's 64-bit number: 3 stays 3, -1 stays -1, and
        // 4294967297 becomes 1.
        app.dirty.exchange(static_cast<int32_t>(static_cast<uint32_t>(count)));
        return Json(true);
    });
    f.add<Text>("lkSetTitle", [&app](Text title) -> Expected<Json> {
        // A title holding NUL is replaced by an empty one rather than cut at the NUL. Without a
        // window the call does nothing and still answers true.
        if (title.find('\0') != Text::npos) title.clear();
        if (app.window) app.window->setTitle(title);
        return Json(true);
    });
    f.add<>("lkTypes", [&app]() -> Expected<Json> { return typesResult(app.folders.cfgDir); });
    f.add<List>("lkAssociate", [&app](List exts) {
        return lkAssociate(userRegistrationPlaces(app.folders.cfgDir, app.exe), exts);
    });
    f.add<>("lkDefaultApps", []() -> Expected<Json> {
        if (auto st = openDefaultApps(); !st) return fail(st.error());
        return Json(true);
    });
    f.add<Text, Int>("lkOcr", [&app](Text path, Int id) -> Expected<Json> {
        TRY(app.opened.mayRead(path));
        return lkOcr(app, path, id);
    });
    f.add<>("lkUpdateState", [&app]() -> Expected<Json> { return lkUpdateState(app); });
    f.add<>("lkCheckUpdate", [&app]() -> Expected<Json> { return lkCheckUpdate(app); });
    f.addLater<>("lkInstallUpdate", [&app](Reply reply) { lkInstallUpdate(app, std::move(reply)); });
    f.add<Text>("lkCopyImage", [&app](Text path) -> Expected<Json> {
        TRY(app.opened.mayRead(path));
        return lkCopyImage(app, path);
    });
    // Beyond the designed 25: unsaved text kept against crashes (see lkRecovery).
    f.add<Text, Json, Text>("lkRecovery", [&app](Text path, Json text, Text mod) -> Expected<Json> {
        // The check is for reading only, since the text goes to the recovery folder and not to
        // path. The text arrives as Json because null is a valid value here.
        TRY(app.opened.mayRead(path));
        return lkRecovery(app.folders.recoveryDir(), path, text, mod);
    });
    f.addLong<Text>("lkPdfInfo", [&app](Text path) -> Expected<Json> {
        TRY(app.opened.mayRead(path));
        return lkPdfInfo(app.pdfs, app.pdfBase, path);
    });
    f.addLong<Text, Int>("lkPdfText", [&app](Text path, Int page) -> Expected<Json> {
        TRY(app.opened.mayRead(path));
        return lkPdfText(app.pdfs, path, page);
    });
    // A large picture's stage-sized stand-in (see lkPicturePreview).
    f.addLong<Text, Int, Int>("lkPicturePreview", [&app](Text path, Int w, Int h) -> Expected<Json> {
        TRY(app.opened.mayRead(path));
        return lkPicturePreview(app.reader, path, w, h);
    });
    return f;
}

}  // namespace fq
