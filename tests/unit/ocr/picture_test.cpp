// Reading pictures for the engine: any size is reduced to its limit.
#include <gtest/gtest.h>

#include <fstream>
#include <leptonica/allheaders.h>

#include "ocr/picture.hpp"
#include "support/temp_folder.hpp"

using fq::testing::TempFolder;

namespace {

// A white grey-scale picture of w × h, written directly: larger than
// ImageMagick's default policy lets it draw.
std::string whitePgm(const TempFolder& dir, int w, int h) {
    const std::string path = dir.path("white.pgm");
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    const std::string row(static_cast<size_t>(w), '\xff');
    for (int y = 0; y < h; ++y) out.write(row.data(), static_cast<std::streamsize>(row.size()));
    return path;
}

}  // namespace

TEST(OcrPicture, BeyondOneHundredTwentyMegapixelsIsReducedNotRefused) {
    TempFolder dir;
    const auto picture = fq::ocr::readPicture(fq::testing::readFile(whitePgm(dir, 12000, 10500)), 4096);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, 12000);
    EXPECT_EQ(picture->height, 10500);
    EXPECT_EQ(pixGetWidth(picture->pix.get()), 4096);
    EXPECT_EQ(pixGetHeight(picture->pix.get()), 3584);
    EXPECT_NEAR(picture->scale, 4096.0 / 12000, 1e-9);
}
