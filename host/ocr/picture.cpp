/*
 * Decodes picture bytes into a Leptonica Pix, reduced when a side exceeds the limit, and records
 * the full size and the scale between the two. readPicture tries GdkPixbuf first and Leptonica's
 * own readers after it. Both paths take their factor from reductionFor. On the GdkPixbuf path the
 * size is announced by a callback while the loader is being fed, then the picture is turned
 * upright, reduced again if needed and copied into a Pix.
 */
#include "ocr/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <leptonica/allheaders.h>

namespace fq::ocr {
namespace {

// Also a signal: readPicture compares the error with this text to decide whose message to return.
constexpr const char* kNotPixbufFormat = "not a GdkPixbuf format";

struct ObjectUnref {
    // unique_ptr skips its deleter for null, so no check is needed here.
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
    // 32 bits per pixel, so each pixel fills one word and x indexes the row directly.
    PixPtr pix(pixCreate(w, h, 32));
    if (!pix) return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < h; ++y) {
        // Rows may be padded, so both steps come from the libraries: stride counts bytes, wpl
        // counts 32-bit words. Widening before the multiplication keeps large pictures from
        // overflowing int.
        const guchar* row = pixels + static_cast<size_t>(y) * stride;
        l_uint32* out = data + static_cast<size_t>(y) * wpl;
        for (int x = 0; x < w; ++x) {
            const guchar* p = row + static_cast<size_t>(x) * channels;
            uint32_t r = p[0], g = p[1], b = p[2];
            if (alpha) {
                const uint32_t a = p[3];
                // Full alpha keeps the colour and zero gives 255. Black at alpha 128 becomes 255 ×
                // 127 / 255 = 127.
                r = (r * a + 255 * (255 - a)) / 255;
                g = (g * a + 255 * (255 - a)) / 255;
                b = (b * a + 255 * (255 - a)) / 255;
            }
            composeRGBPixel(static_cast<l_int32>(r), static_cast<l_int32>(g), static_cast<l_int32>(b), out + x);
        }
    }
    return pix;
}

// The size the loader announces, and the size to decode at: reduced when
// the picture is larger than the limit (formats that can, decode reduced).
struct Sizes {
    // Must stay the first member, as Sizes{limit} fills it by position. The stored sizes remain 0
    // if the loader announces none.
    int limit = 0;
    int storedW = 0;
    int storedH = 0;
};

// Runs inside the loader's write or close call, before the pixels are decoded, which is the only
// time a smaller size can be asked for.
void onSizePrepared(GdkPixbufLoader* loader, int w, int h, gpointer data) {
    auto* sizes = static_cast<Sizes*>(data);
    sizes->storedW = w;
    sizes->storedH = h;
    const double reduce = w > 0 && h > 0 ? reductionFor(w, h, sizes->limit) : 1.0;
    if (reduce < 1.0) {
        // Rounding down stays within the limit, and the minimum of 1 saves thin pictures: 10000 ×
        // 2 at a limit of 1000 becomes 1000 × 1.
        gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::floor(w * reduce))),
                                   std::max(1, static_cast<int>(std::floor(h * reduce))));
    }
}

Expected<Picture> readWithPixbuf(std::string_view bytes, int limit) {
    const std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
    Sizes sizes{limit};
    // The handler keeps the address of this local, so the loader must be fed and closed before the
    // function returns.
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &sizes);
    GError* raw = nullptr;
    const auto* data = reinterpret_cast<const guchar*>(bytes.data());
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, bytes.size(), &raw);
    // Closed whatever happened: the loader complains when dropped open.
    GError* closing = nullptr;
    // After a failed write, raw already holds the cause, so close gets no place for a second
    // error.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &closing : nullptr);
    ErrorPtr error(written ? closing : raw);
    if (!written || !closed) {
        if (error && error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE) {
            return fail(kNotPixbufFormat);
        }
        return fail(error ? error->message : "the picture could not be read");
    }
    GdkPixbuf* got = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!got) return fail("the picture could not be read");
    // The loader only lends its pixbuf; the added reference is the one PixbufPtr releases.
    const PixbufPtr loaded(GDK_PIXBUF(g_object_ref(got)));
    const int storedW = sizes.storedW;
    const int storedH = sizes.storedH;
    const char* orientation = gdk_pixbuf_get_option(loaded.get(), "orientation");
    // Orientations 5 to 8 include a quarter turn, so the announced sides swap: 4000 × 3000 stored
    // with orientation 6 is reported as 3000 × 4000.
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
        // The scaled copy is made before reset releases the source.
        shown.reset(gdk_pixbuf_scale_simple(shown.get(), w, h, GDK_INTERP_BILINEAR));
        if (!shown) return fail("the picture could not be reduced");
    }
    // Taken from the width really produced, since rounding moves it off the requested factor.
    picture.scale = gdk_pixbuf_get_width(shown.get()) / picture.width;
    picture.pix = toPix(shown.get());
    if (!picture.pix) return fail("out of memory for the picture");
    return picture;
}

Expected<Picture> readWithLeptonica(std::string_view bytes, int limit) {
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
    l_int32 w = 0, h = 0, bps = 0, spp = 0;
    // The header is read first, so unknown bytes are refused without a full decode.
    if (bytes.empty() || pixReadHeaderMem(data, bytes.size(), nullptr, &w, &h, &bps, &spp, nullptr) != 0 || w <= 0 ||
        h <= 0) {
        return fail("unknown picture format");
    }
    PixPtr pix(pixReadMem(data, bytes.size()));
    if (!pix) return fail("the picture could not be decoded");
    Picture picture;
    // The full size must be noted before pix is replaced by its reduced copy.
    picture.width = pixGetWidth(pix.get());
    picture.height = pixGetHeight(pix.get());
    const double reduce = reductionFor(picture.width, picture.height, limit);
    if (reduce < 1.0) {
        pix.reset(pixScale(pix.get(), static_cast<l_float32>(reduce), static_cast<l_float32>(reduce)));
        if (!pix) return fail("the picture could not be reduced");
    }
    // Read before the move below, which leaves pix null.
    picture.scale = pixGetWidth(pix.get()) / picture.width;
    picture.pix = std::move(pix);
    return picture;
}

}  // namespace

// pixDestroy wants the pointer's address because it also clears it; here that is the local copy.
void PixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

double reductionFor(double w, double h, int limit) {
    // The smaller ratio fits both sides: 6000 × 4000 at 3000 gives min(0.5, 0.75) = 0.5. Smaller
    // pictures are not enlarged.
    if (w > limit || h > limit) return std::min(limit / w, limit / h);
    return 1.0;
}

Expected<Picture> readPicture(std::string_view bytes, int limit) {
    if (bytes.empty()) return fail("the picture is empty");
    auto pixbuf = readWithPixbuf(bytes, limit);
    if (pixbuf) return pixbuf;
    // Tried after every GdkPixbuf failure, not just an unknown format.
    auto lept = readWithLeptonica(bytes, limit);
    if (lept) return lept;
    // GdkPixbuf names the cause best, unless it knows no such format.
    if (pixbuf.error() == kNotPixbufFormat) return lept;
    // A damaged file of a known format keeps GdkPixbuf's message.
    return pixbuf;
}

}  // namespace fq::ocr
