#include "shell/picture_functions.hpp"

#include "common/sys.hpp"
#include "core/paths.hpp"
#include "shell/ocr_jobs.hpp"

namespace fq {
namespace {

Expected<std::string> existing(std::string_view path) {
    auto clean = TRY(cleanAbs(path));
    if (!sys::stat(clean)) return fail("file not found: " + clean);
    return clean;
}

}  // namespace

Expected<nlohmann::ordered_json> lkOcr(App& app, std::string_view path, int64_t id) {
    auto clean = TRY(existing(path));
    if (!app.ocr) return fail("the program is closing");
    app.ocr->start(std::move(clean), id);
    return nlohmann::ordered_json(true);
}

Expected<nlohmann::ordered_json> lkCopyImage(App& app, std::string_view path) {
    auto clean = TRY(existing(path));
    if (!app.window) return fail("the program is closing");
    TRY(app.window->copyPicture(clean));
    return nlohmann::ordered_json(true);
}

}  // namespace fq
