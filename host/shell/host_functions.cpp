#include "shell/host_functions.hpp"

#include "registration/default_apps.hpp"
#include "shell/registration_functions.hpp"
#include "shell/document_functions.hpp"
#include "shell/picture_functions.hpp"
#include "shell/start_functions.hpp"
#include "shell/update_functions.hpp"

namespace fq {
namespace {

using Text = std::string;
using List = std::vector<std::string>;
using Int = int64_t;

template <class... A>
std::function<Expected<Json>(A...)> notAvailable() {
    return [](A...) -> Expected<Json> { return fail(kNotAvailable); };
}

}  // namespace

HostFunctions makeHostFunctions(App& app) {
    HostFunctions f;
    f.add<>("lkArgs", [&app]() -> Expected<Json> { return lkArgs(app); });
    f.add<>("lkInfo", [&app]() -> Expected<Json> { return lkInfo(app); });
    f.add<>("lkOpenDialog", notAvailable<>());
    f.add<>("lkFolderDialog", notAvailable<>());
    f.add<Text>("lkSaveAsDialog", notAvailable<Text>());
    f.add<Text, Text, Text>("lkConfirm", notAvailable<Text, Text, Text>());
    f.addLong<Text>("lkLoad", [](Text path) { return lkLoad(path); });
    f.add<Text>("lkMod", [](Text path) { return lkMod(path); });
    f.addLong<Text, Text>("lkRender", [](Text md, Text path) { return lkRender(md, path); });
    f.add<Text, Text, Text, bool>("lkSave", [&app](Text path, Text content, Text mod, bool force) {
        return lkSave(app.folders.backupsDir(), path, content, mod, force);
    });
    f.addLong<Text, bool>("lkList", [](Text path, bool all) { return lkList(path, all); });
    f.addLong<Text, Text>("lkSearch", [](Text path, Text query) { return lkSearch(path, query); });
    f.add<>("lkStateGet", [&app]() -> Expected<Json> { return lkStateGet(app.folders.cfgDir); });
    f.add<Json>("lkStateSet", [&app](Json state) { return lkStateSet(app.folders.cfgDir, state); });
    f.add<Text>("lkOpenExternal", notAvailable<Text>());
    f.add<Text>("lkReveal", notAvailable<Text>());
    f.add<Int>("lkSetDirty", [&app](Int count) -> Expected<Json> {
        app.dirty.exchange(static_cast<int32_t>(static_cast<uint32_t>(count)));
        return Json(true);
    });
    f.add<Text>("lkSetTitle", [&app](Text title) -> Expected<Json> {
        if (title.find('\0') != Text::npos) title.clear();
        if (app.window) app.window->setTitle(title);
        return Json(true);
    });
    f.add<>("lkTypes", [&app]() -> Expected<Json> { return typesResult(app.folders.cfgDir); });
    f.add<List>("lkAssociate", [&app](List exts) {
        return lkAssociate({app.folders.cfgDir, localBase(), app.exe}, exts);
    });
    f.add<>("lkDefaultApps", []() -> Expected<Json> {
        if (auto st = openDefaultApps(); !st) return fail(st.error());
        return Json(true);
    });
    f.add<Text, Int>("lkOcr", [&app](Text path, Int id) { return lkOcr(app, path, id); });
    f.add<>("lkUpdateState", [&app]() -> Expected<Json> { return lkUpdateState(app); });
    f.add<>("lkCheckUpdate", [&app]() -> Expected<Json> { return lkCheckUpdate(app); });
    f.addLater<>("lkInstallUpdate", [&app](Reply reply) { lkInstallUpdate(app, std::move(reply)); });
    f.add<Text>("lkCopyImage", [&app](Text path) { return lkCopyImage(app, path); });
    return f;
}

}  // namespace fq
