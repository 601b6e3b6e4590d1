#include "convert/picture_preview.hpp"

#include <algorithm>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <memory>

namespace fq {
namespace {

struct Unref {
    void operator()(void* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

bool turnsSideways(GdkPixbuf* pixbuf) {
    const char* o = gdk_pixbuf_get_option(pixbuf, "orientation");
    return o && o[0] >= '5' && o[0] <= '8' && o[1] == '\0';
}

}  // namespace

Expected<PicturePreview> makePicturePreview(const std::string& path, int boxWidth, int boxHeight) {
    if (boxWidth < 16 || boxHeight < 16 || boxWidth > 8192 || boxHeight > 8192) {
        return fail("the box must be between 16 and 8192 pixels wide and high");
    }
    int w = 0, h = 0;
    if (!gdk_pixbuf_get_file_info(path.c_str(), &w, &h) || w <= 0 || h <= 0) return fail("not a picture: " + path);
    PicturePreview out;
    // Both ways round: the orientation is only known once the file is read.
    const int longBox = std::max(boxWidth, boxHeight), shortBox = std::min(boxWidth, boxHeight);
    if (std::max(w, h) * 2 <= longBox * 3 && std::min(w, h) * 2 <= shortBox * 3) {
        out.full = true;
        out.width = w;
        out.height = h;
        return out;
    }
    GError* raw = nullptr;
    // The long box side for both, so a sideways picture still fills the box once turned.
    Pixbuf scaled(gdk_pixbuf_new_from_file_at_scale(path.c_str(), longBox, longBox, TRUE, &raw));
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!scaled) {
        return fail("could not read the picture: " + path + ": " + (error ? error->message : "unknown reason"));
    }
    const bool sideways = turnsSideways(scaled.get());
    Pixbuf turned(gdk_pixbuf_apply_embedded_orientation(scaled.get()));
    if (!turned) return fail("could not read the picture: " + path + ": orientation");
    out.width = sideways ? h : w;
    out.height = sideways ? w : h;
    // Now fit the box as the page shows it.
    const double scale = std::min({1.0, double(boxWidth) / gdk_pixbuf_get_width(turned.get()),
                                   double(boxHeight) / gdk_pixbuf_get_height(turned.get())});
    Pixbuf fitted;
    if (scale < 1.0) {
        fitted.reset(gdk_pixbuf_scale_simple(turned.get(), std::max(1, int(gdk_pixbuf_get_width(turned.get()) * scale)),
                                             std::max(1, int(gdk_pixbuf_get_height(turned.get()) * scale)),
                                             GDK_INTERP_BILINEAR));
    } else {
        fitted.reset(GDK_PIXBUF(g_object_ref(turned.get())));
    }
    if (!fitted) return fail("could not read the picture: " + path + ": out of memory");
    gchar* buffer = nullptr;
    gsize size = 0;
    raw = nullptr;
    // JPEG keeps no transparency; such a picture's stand-in is a PNG.
    const bool alpha = gdk_pixbuf_get_has_alpha(fitted.get());
    out.type = alpha ? "image/png" : "image/jpeg";
    const gboolean saved = alpha ? gdk_pixbuf_save_to_buffer(fitted.get(), &buffer, &size, "png", &raw, nullptr)
                                 : gdk_pixbuf_save_to_buffer(fitted.get(), &buffer, &size, "jpeg", &raw, "quality",
                                                             "85", nullptr);
    if (!saved) {
        std::unique_ptr<GError, ErrorFree> saveError(raw);
        return fail("could not read the picture: " + path + ": " + (saveError ? saveError->message : "encoding"));
    }
    out.data.assign(buffer, size);
    g_free(buffer);
    return out;
}

}  // namespace fq
