/*
 * Paints a small striped picture in memory and writes it as a TGA below the game folder.
 */
#include "ZoneTexture.h"

#include <filesystem>

namespace level_objects {

image_writers::RgbPicture MakeZoneTexture() {
    image_writers::RgbPicture picture;
    picture.width = picture.height = 64;
    picture.bits = 32;
    picture.pixels.resize(size_t{64} * 64 * 4);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            // Rows of 64 four-byte pixels: x = 1, y = 2 starts at byte (2 * 64 + 1) * 4 = 516.
            uint8_t* p = picture.pixels.data() + (size_t{y} * 64 + x) * 4;
            // Stripes 8 texels wide; the texture tiles without a seam.
            const bool stripe = ((x + y) / 8) % 2 == 0;
            // A step of 64 texels adds 8 to (x + y) / 8, which keeps its parity, so the edges
            // meet.
            p[0] = stripe ? 160 : 0;  // alpha
            p[1] = 255;
            p[2] = stripe ? 210 : 255;
            p[3] = stripe ? 0 : 255;
        }
    }
    return picture;
}

bool WriteZoneTexture(const std::string& gameFolder) {
    std::error_code error;
    // With the error code a filesystem failure does not throw; the result comes from WriteFile.
    std::filesystem::create_directories(gameFolder + "/miscelanea", error);
    return image_writers::WriteFile(gameFolder + "/" + kZoneTexturePath, image_writers::WriteTga(MakeZoneTexture()));
}

}  // namespace level_objects
