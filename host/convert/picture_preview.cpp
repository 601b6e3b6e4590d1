#include "convert/picture_preview.hpp"

#include <algorithm>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <memory>

#include "common/file_io.hpp"

namespace fq {
namespace {

struct Unref {
    void operator()(void* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

struct LoaderUnref {
    void operator()(GdkPixbufLoader* p) const { g_object_unref(p); }
};
using Loader = std::unique_ptr<GdkPixbufLoader, LoaderUnref>;

struct Sizing {
    int longBox = 0;
    int shortBox = 0;
    int width = 0;  // the picture as stored, once the header is read
    int height = 0;
    bool fits = false;
};

// A picture that fits 1.5 times the box is shown itself; a larger one is
// decoded straight to the long box side both ways, so a sideways picture
// still fills the box once turned (JPEGs then decode at a reduced scale).
void onSizePrepared(GdkPixbufLoader* loader, int w, int h, gpointer data) {
    auto& s = *static_cast<Sizing*>(data);
    s.width = w;
    s.height = h;
    if (w <= 0 || h <= 0) return;
    if (std::max(w, h) * 2 <= s.longBox * 3 && std::min(w, h) * 2 <= s.shortBox * 3) {
        s.fits = true;
        return;
    }
    const double scale = std::min(double(s.longBox) / w, double(s.longBox) / h);
    gdk_pixbuf_loader_set_size(loader, std::max(1, int(w * scale + 0.5)), std::max(1, int(h * scale + 0.5)));
}

bool turnsSideways(GdkPixbuf* pixbuf) {
    const char* o = gdk_pixbuf_get_option(pixbuf, "orientation");
    return o && o[0] >= '5' && o[0] <= '8' && o[1] == '\0';
}

}  // namespace

Expected<PicturePreview> makePicturePreview(const std::string& path, int boxWidth, int boxHeight) {
    TRY(checkPictureBox(boxWidth, boxHeight));
    auto bytes = readSmallFile(path, kMaxPictureBytes);
    if (!bytes) return fail("not a picture: " + path);
    return makePicturePreviewOfBytes(*bytes, path, boxWidth, boxHeight);
}

Expected<PicturePreview> makePicturePreviewOfBytes(std::string_view bytes, const std::string& path, int boxWidth,
                                                   int boxHeight) {
    TRY(checkPictureBox(boxWidth, boxHeight));
    // Both ways round: the orientation is only known once the file is read.
    Sizing sizing{.longBox = std::max(boxWidth, boxHeight), .shortBox = std::min(boxWidth, boxHeight)};
    const Loader loader(gdk_pixbuf_loader_new());
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &sizing);
    GError* raw = nullptr;
    // In pieces, so a picture that fits stops after its header.
    constexpr size_t kPiece = 256 * 1024;
    bool written = true;
    for (size_t at = 0; at < bytes.size() && written && !sizing.fits; at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data() + at), n, &raw);
    }
    // Closing a loader that stopped early reports an error nobody needs.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written && !sizing.fits ? &raw : nullptr);
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (sizing.width <= 0 || sizing.height <= 0) return fail("not a picture: " + path);
    PicturePreview out;
    if (sizing.fits) {
        out.full = true;
        out.width = sizing.width;
        out.height = sizing.height;
        return out;
    }
    GdkPixbuf* loaded = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!loaded) {
        return fail("could not read the picture: " + path + ": " + (error ? error->message : "unknown reason"));
    }
    Pixbuf scaled(GDK_PIXBUF(g_object_ref(loaded)));
    const int w = sizing.width, h = sizing.height;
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
