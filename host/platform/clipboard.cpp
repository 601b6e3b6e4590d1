/*
 * Checks that the pixel bytes match the stated size, then hands GTK's clipboard a picture made
 * from a copy of them.
 */
#include "platform/clipboard.hpp"

#include <cstdint>
#include <gtk/gtk.h>

#include "platform/gref.hpp"

namespace fq {

Status copyPicturePixels(int width, int height, bool alpha, const std::string& rows) {
    const int channels = alpha ? 4 : 3;
    // A 2 x 2 picture with alpha needs 16 bytes. The product is 64-bit, as it can exceed an int.
    if (width <= 0 || height <= 0 || uint64_t(width) * height * channels != rows.size()) {
        return fail("the picture's pixels do not match its size");
    }
    // GTK keeps the picture after this returns: the bytes are copied into it.
    GBytes* bytes = g_bytes_new(rows.data(), rows.size());
    auto pixbuf = GRef<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, alpha, 8, width, height, width * channels));
    g_bytes_unref(bytes);
    if (!pixbuf) return fail("the picture's pixels do not match its size");
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf.get());
    return {};
}

}  // namespace fq
