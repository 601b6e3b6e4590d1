/*
 * Looks up a type's default application through GIO, with small deleters that release what GIO
 * hands over.
 */
#include "registration/gio_default_app.hpp"

#include <gio/gio.h>
#include <memory>

namespace fq {
namespace {

struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

std::string gioDefaultApp(const std::string& mimeType) {
    const std::unique_ptr<gchar, GFree> contentType(g_content_type_from_mime_type(mimeType.c_str()));
    const std::unique_ptr<GAppInfo, Unref> app(
        g_app_info_get_default_for_type(contentType ? contentType.get() : mimeType.c_str(), FALSE));
    if (!app) return "";
    // The id belongs to app, so it is copied into the returned string before app is released.
    const char* id = g_app_info_get_id(app.get());
    return id ? id : "";
}

}  // namespace fq
