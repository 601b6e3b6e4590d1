#include "ocr/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <leptonica/allheaders.h>

namespace fq::ocr {
namespace {

struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Alpha is laid on white: dark text on a transparent screenshot stays readable.
PixPtr toPix(GdkPixbuf* pb) {
    const int w = gdk_pixbuf_get_width(pb);
    const int h = gdk_pixbuf_get_height(pb);
    const int channels = gdk_pixbuf_get_n_channels(pb);
    const bool alpha = gdk_pixbuf_get_has_alpha(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* pixels = gdk_pixbuf_read_pixels(pb);
    PixPtr pix(pixCreate(w, h, 32));
    if (!pix) return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < h; ++y) {
        const guchar* row = pixels + static_cast<size_t>(y) * stride;
        l_uint32* out = data + static_cast<size_t>(y) * wpl;
        for (int x = 0; x < w; ++x) {
            const guchar* p = row + static_cast<size_t>(x) * channels;
            uint32_t r = p[0], g = p[1], b = p[2];
            if (alpha) {
                const uint32_t a = p[3];
                r = (r * a + 255 * (255 - a)) / 255;
                g = (g * a + 255 * (255 - a)) / 255;
                b = (b * a + 255 * (255 - a)) / 255;
            }
            composeRGBPixel(static_cast<l_int32>(r), static_cast<l_int32>(g), static_cast<l_int32>(b), out + x);
        }
    }
    return pix;
}

Expected<Picture> readWithPixbuf(const std::string& path, int limit) {
    int storedW = 0;
    int storedH = 0;
    if (!gdk_pixbuf_get_file_info(path.c_str(), &storedW, &storedH)) return fail("not a GdkPixbuf format");
    GError* raw = nullptr;
    PixbufPtr loaded;
    const double reduce = storedW > 0 && storedH > 0 ? reductionFor(storedW, storedH, limit) : 1.0;
    if (reduce < 1.0) {
        const int w = std::max(1, static_cast<int>(std::floor(storedW * reduce)));
        const int h = std::max(1, static_cast<int>(std::floor(storedH * reduce)));
        loaded.reset(gdk_pixbuf_new_from_file_at_scale(path.c_str(), w, h, TRUE, &raw));
    } else {
        loaded.reset(gdk_pixbuf_new_from_file(path.c_str(), &raw));
    }
    ErrorPtr error(raw);
    if (!loaded) return fail(error ? error->message : "the picture could not be read");
    const char* orientation = gdk_pixbuf_get_option(loaded.get(), "orientation");
    const bool turned = orientation && orientation[0] >= '5' && orientation[0] <= '8';
    PixbufPtr upright(gdk_pixbuf_apply_embedded_orientation(loaded.get()));
    if (!upright) return fail("the picture could not be turned upright");

    Picture picture;
    picture.width = turned ? storedH : storedW;
    picture.height = turned ? storedW : storedH;
    if (picture.width <= 0 || picture.height <= 0) {  // a format that tells no size up front
        picture.width = gdk_pixbuf_get_width(upright.get());
        picture.height = gdk_pixbuf_get_height(upright.get());
    }
    // Formats that ignore the asked size (SVG draws at any) are reduced here.
    PixbufPtr shown = std::move(upright);
    const double more = reductionFor(gdk_pixbuf_get_width(shown.get()), gdk_pixbuf_get_height(shown.get()), limit);
    if (more < 1.0) {
        const int w = std::max(1, static_cast<int>(std::floor(gdk_pixbuf_get_width(shown.get()) * more)));
        const int h = std::max(1, static_cast<int>(std::floor(gdk_pixbuf_get_height(shown.get()) * more)));
        shown.reset(gdk_pixbuf_scale_simple(shown.get(), w, h, GDK_INTERP_BILINEAR));
        if (!shown) return fail("the picture could not be reduced");
    }
    picture.scale = gdk_pixbuf_get_width(shown.get()) / picture.width;
    picture.pix = toPix(shown.get());
    if (!picture.pix) return fail("out of memory for the picture");
    return picture;
}

Expected<Picture> readWithLeptonica(const std::string& path, int limit) {
    int w = 0, h = 0, bps = 0, spp = 0;
    if (pixReadHeader(path.c_str(), nullptr, &w, &h, &bps, &spp, nullptr) != 0 || w <= 0 || h <= 0) {
        return fail("unknown picture format");
    }
    PixPtr pix(pixRead(path.c_str()));
    if (!pix) return fail("the picture could not be decoded");
    Picture picture;
    picture.width = pixGetWidth(pix.get());
    picture.height = pixGetHeight(pix.get());
    const double reduce = reductionFor(picture.width, picture.height, limit);
    if (reduce < 1.0) {
        pix.reset(pixScale(pix.get(), static_cast<l_float32>(reduce), static_cast<l_float32>(reduce)));
        if (!pix) return fail("the picture could not be reduced");
    }
    picture.scale = pixGetWidth(pix.get()) / picture.width;
    picture.pix = std::move(pix);
    return picture;
}

}  // namespace

void PixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

double reductionFor(double w, double h, int limit) {
    if (w > limit || h > limit) return std::min(limit / w, limit / h);
    return 1.0;
}

Expected<Picture> readPicture(const std::string& path, int limit) {
    auto pixbuf = readWithPixbuf(path, limit);
    if (pixbuf) return pixbuf;
    auto lept = readWithLeptonica(path, limit);
    if (lept) return lept;
    // GdkPixbuf names the cause best (missing file, unknown format).
    if (pixbuf.error() == "not a GdkPixbuf format") {
        GError* raw = nullptr;
        PixbufPtr probe(gdk_pixbuf_new_from_file(path.c_str(), &raw));
        ErrorPtr error(raw);
        if (error) return fail(error->message);
        return lept;
    }
    return pixbuf;
}

}  // namespace fq::ocr
