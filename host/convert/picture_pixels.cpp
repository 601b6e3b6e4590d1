/*
 * Decodes picture bytes held in memory into tightly packed 8-bit rows, turned upright. The bytes
 * pass through a GdkPixbufLoader, the result is turned by its embedded orientation, and the rows
 * are then copied out without padding. Failures at each stage return an error, and the smart
 * pointers release the library's objects on every path.
 */
#include "convert/picture_pixels.hpp"

#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <memory>

namespace fq {
namespace {

struct Unref {
    void operator()(void* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;
using Loader = std::unique_ptr<GdkPixbufLoader, Unref>;

}  // namespace

Expected<PicturePixels> decodePicturePixels(std::string_view bytes, const std::string& path) {
    const Loader loader(gdk_pixbuf_loader_new());
    GError* raw = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &raw);
    // The loader must be closed even after a failed write. It then gets no error slot, because raw
    // already holds the write's error and a GError must not be set over another.
    ok = gdk_pixbuf_loader_close(loader.get(), ok ? &raw : nullptr) && ok;
    // The loader owns this pixbuf, so it is not released here.
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!ok || !decoded) {
        std::string text = raw && raw->message ? raw->message : "the picture could not be read: " + path;
        if (raw) g_error_free(raw);
        return fail(text);
    }
    const Pixbuf upright(gdk_pixbuf_apply_embedded_orientation(decoded));
    if (!upright) return fail(std::string("the picture could not be turned upright"));
    GdkPixbuf* p = upright.get();
    const int channels = gdk_pixbuf_get_n_channels(p);
    if (gdk_pixbuf_get_bits_per_sample(p) != 8 || (channels != 3 && channels != 4)) {
        return fail("the picture could not be read: " + path);
    }
    PicturePixels out{gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p), channels == 4, {}};
    const uint64_t rowBytes = uint64_t(out.width) * channels;
    // Checked before the resize, so an oversized picture never allocates the copy.
    if (rowBytes * uint64_t(out.height) > kMaxPixelBytes) return fail("this picture is too large to copy: " + path);
    out.rows.resize(rowBytes * out.height);
    const guchar* src = gdk_pixbuf_read_pixels(p);
    const size_t stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(p));
    // Copied row by row because the source may pad its rows: 3 pixels of 3 bytes fill 9 bytes,
    // while the stride may be 12.
    for (int y = 0; y < out.height; ++y) std::memcpy(out.rows.data() + y * rowBytes, src + y * stride, rowBytes);
    return out;
}

}  // namespace fq
