// The stage-sized stand-in of a large picture, on pictures made by the test.
#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>

#include "convert/picture_preview.hpp"
#include "support/temp_folder.hpp"

namespace fq {
namespace {

// A picture of w x h in one colour, saved as type ("jpeg" or "png").
void makePicture(const std::string& path, int w, int h, const char* type, bool alpha = false) {
    // The fill colour is RGBA with alpha in the lowest byte: 80 is about half transparent, ff
    // opaque.
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
    gdk_pixbuf_fill(p, alpha ? 0x3a6ea580 : 0x3a6ea5ff);
    // A failed ASSERT leaves only this helper, not the test that called it. It also requires the
    // function to return void.
    ASSERT_TRUE(gdk_pixbuf_save(p, path.c_str(), type, nullptr, nullptr));
    g_object_unref(p);
}

// Changes the tag alone and leaves the stored pixels as they are. A 4000x3000 file with
// orientation 6 is therefore still 4000x3000 inside, but is shown as 3000x4000.
void setOrientation(const std::string& path, int orientation) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::ExifData data;
    // The tag holds a 16-bit number, and the type assigned here decides the type that is written.
    data["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
    image->setExifData(data);
    image->writeMetadata();
}

// The stand-in's own size, read back from its bytes.
std::pair<int, int> decodedSize(const std::string& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    // Closing tells the loader that no more bytes will come, so it finishes the picture. The
    // pixbuf fetched next belongs to the loader, so its size has to be read before the loader is
    // released. Bytes that give no picture count as 0x0.
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader);
    std::pair<int, int> size = p ? std::pair{gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p)} : std::pair{0, 0};
    g_object_unref(loader);
    return size;
}

TEST(PicturePreview, LargePicturesShrinkToTheBoxInTheirShownOrientation) {
    fq::testing::TempFolder t;
    makePicture(t.path("wide.jpg"), 4000, 3000, "jpeg");
    makePicture(t.path("turned.jpg"), 4000, 3000, "jpeg");
    setOrientation(t.path("turned.jpg"), 6);
    makePicture(t.path("clear.png"), 3000, 2000, "png", true);
    struct Case {
        std::string name;
        int boxW, boxH;
        int fullW, fullH;        // the picture as shown
        int maxW, maxH;          // the stand-in fits these
        std::string type;
    };
    // The tighter side decides the scale. 4000x3000 in 1600x1000 shrinks to a third, about
    // 1333x1000, and in 800x1200 to a fifth, 800x600. The turned picture counts as 3000x4000 and
    // becomes 750x1000; the transparent one becomes about 1000x667.
    const Case cases[] = {
        {"wide.jpg", 1600, 1000, 4000, 3000, 1600, 1000, "image/jpeg"},
        {"wide.jpg", 800, 1200, 4000, 3000, 800, 1200, "image/jpeg"},      // a tall stage
        {"turned.jpg", 1600, 1000, 3000, 4000, 1600, 1000, "image/jpeg"},  // EXIF turns it upright
        {"clear.png", 1000, 1000, 3000, 2000, 1000, 1000, "image/png"},    // transparency stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " in " + std::to_string(c.boxW) + "x" + std::to_string(c.boxH));
        auto p = makePicturePreview(t.path(c.name), c.boxW, c.boxH);
        ASSERT_TRUE(p) << p.error();
        EXPECT_FALSE(p->full);
        // Width and height describe the whole picture as shown, not the smaller copy, whose size
        // has to be decoded from its bytes.
        EXPECT_EQ(p->width, c.fullW);
        EXPECT_EQ(p->height, c.fullH);
        EXPECT_EQ(p->type, c.type);
        const auto [w, h] = decodedSize(p->data);
        EXPECT_LE(w, c.maxW);
        EXPECT_LE(h, c.maxH);
        // fills the box on one side, keeps the picture's shape
        EXPECT_TRUE(w >= c.maxW - 2 || h >= c.maxH - 2) << w << "x" << h;
        // The cast keeps the fraction: 1333 / 1000 in integers would be 1. The tolerance leaves
        // room for sides rounded to whole pixels.
        EXPECT_NEAR(double(w) / h, double(c.fullW) / c.fullH, 0.02);
    }
}

// A picture marked full comes without bytes but still with its size. The edge case, 2400/1600 and
// 1500/1000, is 1.5 on both sides and so pins the limit itself as belonging to this group.
TEST(PicturePreview, PicturesNearTheBoxAreShownThemselves) {
    fq::testing::TempFolder t;
    makePicture(t.path("small.png"), 800, 600, "png");
    makePicture(t.path("edge.jpg"), 2400, 1500, "jpeg");  // exactly 1.5 times the box
    for (const char* name : {"small.png", "edge.jpg"}) {
        auto p = makePicturePreview(t.path(name), 1600, 1000);
        ASSERT_TRUE(p) << p.error();
        EXPECT_TRUE(p->full) << name;
        EXPECT_TRUE(p->data.empty());
        EXPECT_GT(p->width, 0);
    }
}

TEST(PicturePreview, BadInputGetsAClearError) {
    fq::testing::TempFolder t;
    const std::string text = t.write("notes.jpg", "not a picture at all");
    makePicture(t.path("ok.jpg"), 4000, 3000, "jpeg");
    struct Case {
        std::string path;
        int w, h;
        std::string error;
    };
    // The box errors use a good, large picture so that only the box can be at fault: 0 is below 16
    // and 9000 above 8192. A missing file and a text file named .jpg get the same message with
    // their path.
    const Case cases[] = {
        {text, 800, 600, "not a picture: " + text},
        {t.path("missing.jpg"), 800, 600, "not a picture: " + t.path("missing.jpg")},
        {t.path("ok.jpg"), 0, 600, "the box must be between 16 and 8192 pixels wide and high"},
        {t.path("ok.jpg"), 800, 9000, "the box must be between 16 and 8192 pixels wide and high"},
    };
    for (const auto& c : cases) {
        auto p = makePicturePreview(c.path, c.w, c.h);
        ASSERT_FALSE(p) << c.path;
        EXPECT_EQ(p.error(), c.error);
    }
}

}  // namespace
}  // namespace fq
