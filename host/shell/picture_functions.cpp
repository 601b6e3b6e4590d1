/*
 * Answers the page's picture calls. Each call first passes its path through existing, which cleans
 * it and checks that it can be found, then hands the cleaned path on: to the recognition jobs, to
 * the document reader for a preview, or from the reader to the window for the clipboard. Failures
 * return early through TRY or fail, so later steps see only a checked path.
 */
#include "shell/picture_functions.hpp"

#include <algorithm>
#include <glib.h>
#include <memory>

#include "common/sys.hpp"
#include "convert/document_reader.hpp"
#include "core/paths.hpp"
#include "shell/ocr_jobs.hpp"

namespace fq {
namespace {

struct GFreeText {
    void operator()(gchar* p) const { g_free(p); }
};
using GOwnedText = std::unique_ptr<gchar, GFreeText>;

// Tests only that stat succeeds, so a folder passes too.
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

Expected<nlohmann::ordered_json> lkPicturePreview(const DocumentReader& reader, std::string_view path, int64_t width,
                                                  int64_t height) {
    auto clean = TRY(existing(path));
    // Clamps while still 64 bits wide, so the cast to int keeps the value: -5 becomes 0 and
    // 5000000000 becomes 100000.
    const auto box = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 100000)); };
    auto preview = TRY(reader.pictureCopy(clean, box(width), box(height)));
    nlohmann::ordered_json out;
    out["full"] = preview.full;
    out["width"] = preview.width;
    out["height"] = preview.height;
    if (!preview.full) {
        // GLib allocates this text, so it must go back through g_free, which the owner does even
        // if building the string throws.
        const GOwnedText encoded(g_base64_encode(reinterpret_cast<const guchar*>(preview.data.data()),
                                                 preview.data.size()));
        out["url"] = "data:" + preview.type + ";base64," + encoded.get();
    }
    return out;
}

Expected<nlohmann::ordered_json> lkCopyImage(App& app, std::string_view path) {
    auto clean = TRY(existing(path));
    if (!app.window) return fail("the program is closing");
    // Decoded by the parse helper: this process only wraps the pixels.
    const auto pixels = TRY(app.reader.picturePixels(clean));
    TRY(app.window->copyPicture(pixels));
    return nlohmann::ordered_json(true);
}

}  // namespace fq
