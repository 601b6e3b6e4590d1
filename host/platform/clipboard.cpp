#include "platform/clipboard.hpp"

#include <gtk/gtk.h>

#include "platform/gref.hpp"

namespace fq {

Status copyPictureFile(const std::string& path) {
    GError* raw = nullptr;
    auto loaded = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path.c_str(), &raw));
    if (!loaded) {
        std::string text = raw ? raw->message : "the picture could not be read";
        if (raw) g_error_free(raw);
        return fail(text);
    }
    auto upright = GRef<GdkPixbuf>::adopt(gdk_pixbuf_apply_embedded_orientation(loaded.get()));
    if (!upright) return fail("the picture could not be turned upright");
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), upright.get());
    return {};
}

}  // namespace fq
