/*
 * Draws the battle's pictures in memory from flat colours, gradients and a repeating noise, and
 * writes them into the game folder beside the sky, sea and aiming-ghost models. WriteBattleArt
 * goes through a table of steps in order and stops at the first that fails; a step calls a picture
 * function here, saves a model description, or hands over to the soldier sprites. The steps share
 * nothing but the root path. File names written here must agree with the textures the models name,
 * or a model would point at a missing picture.
 */
#include "BattleArt.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "BattleArtColours.h"
#include "ImageWriters.h"
#include "MenuCanvas.h"
#include "SoldierSprites.h"

namespace battle_art {

namespace {

using menu_art::Cell;
using menu_art::MenuCanvas;

// Blends each of the four bytes, alpha included, on its own. t must stay within 0 to 1, as a
// channel beyond 255 would spill into its neighbour. Mix(0xFF336688, white, 0.35) takes red from
// 51 to 122.4, rounded to 122, and gives 0xFF7A9CB2.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

bool WriteGreyGif(const std::string& path, uint32_t width, uint32_t height,
                  const std::function<uint8_t(uint32_t x, uint32_t y)>& value) {
    std::error_code error;
    // The error_code form doesn't throw; its result is not looked at, and the write below decides
    // what is returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    image_writers::Bytes values(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) values[size_t(y) * width + x] = value(x, y);
    }
    return image_writers::WriteFile(path, image_writers::WriteGif(image_writers::GreyPicture(width, height, values)));
}

bool WriteBlackPcx(const std::string& path) {
    image_writers::IndexedPicture picture;
    picture.width = picture.height = 8;
    picture.indices.assign(64, 0);
    picture.palette.assign(3 * 256, 0);
    return image_writers::WriteFile(path, image_writers::WritePcx(picture));
}

// A cheap smooth noise in 0..1 that tiles over the period.
float TilingNoise(float x, float y, float period) {
    // One full turn per period. x and y enter only through whole multiples of k, so a step of one
    // period adds whole turns and the value repeats without a seam.
    const float k = 2.0f * 3.14159265f / period;
    return 0.5f + 0.25f * std::sin(x * k * 2 + std::sin(y * k * 3)) + 0.25f * std::cos(y * k * 2 + std::cos(x * k));
}

// A sky's pictures: the dome's gradient from its top colour down to its
// horizon colour, the floor and the clouds flat.
bool WriteSkyPictures(const std::string& folder, const SkyPictures& names, uint32_t top, uint32_t horizon,
                      uint32_t cloud) {
    MenuCanvas dome(16, 128, 24);
    for (uint32_t y = 0; y < 128; ++y) {
        // Dividing by 127 and not 128 makes the last row exactly the horizon colour.
        for (uint32_t x = 0; x < 16; ++x) dome.Put(int32_t(x), int32_t(y), Mix(top, horizon, y / 127.0f));
    }
    // The same colour as the dome's last row, so the disc meets the rim without a visible edge.
    MenuCanvas floor(16, 16, 24, horizon);
    MenuCanvas clouds(128, 128, 24, cloud);
    return dome.WriteTga(folder + names.dome) && floor.WriteTga(folder + names.floor) &&
           clouds.WriteTga(folder + names.clouds);
}

bool WriteSkies(const std::string& folder) {
    return WriteSkyPictures(folder, kDaySky, kSkyTop, kSkyHorizon, kCloud) &&
           WriteSkyPictures(folder, kNightSky, kNightSkyTop, kNightSkyHorizon, kNightCloud) &&
           WriteGreyGif(folder + "nubes_alfa.gif", 128, 128, [](uint32_t x, uint32_t y) {
               // The period equals the picture's width, so the clouds tile. Noise up to 0.55 is
               // clear sky; above it alpha rises evenly, 0.775 giving 100 and 1 giving 200.
               const float n = TilingNoise(float(x), float(y), 128.0f);
               return static_cast<uint8_t>(n > 0.55f ? std::lround((n - 0.55f) / 0.45f * 200.0f) : 0);
           });
}

bool SeaPictures(const std::string& folder) {
    for (uint32_t frame = 0; frame < kSeaFrameCount; ++frame) {
        MenuCanvas water(64, 64, 24, kSea);
        // Ripples that move one eighth of the tile per frame.
        for (uint32_t y = 0; y < 64; ++y) {
            for (uint32_t x = 0; x < 64; ++x) {
                // Eight frames of 8 pixels make the whole period of 64, so the last frame leads
                // back into the first.
                const float n = TilingNoise(float(x + frame * 8), float(y), 64.0f);
                if (n > 0.8f) water.Put(int32_t(x), int32_t(y), Mix(kSea, 0xFFFFFFFFu, 0.35f));
            }
        }
        char name[32];
        snprintf(name, sizeof name, "agua%04u.tga", frame);
        if (!water.WriteTga(folder + name)) return false;
    }
    return WriteGreyGif(folder + "agua_alfa.gif", 8, 8, [](uint32_t, uint32_t) { return kSeaAlpha; });
}

bool GhostPictures(const std::string& folder) {
    for (uint32_t frame = 0; frame < kGhostFrameCount; ++frame) {
        // Frame 0 keeps the exact key colour; the other is halfway to white, 0xFFFFEE91.
        MenuCanvas ghost(16, 16, 24, frame == 0 ? kGhost : Mix(kGhost, 0xFFFFFFFFu, 0.5f));
        char name[32];
        snprintf(name, sizeof name, "puntomira%04u.tga", frame);
        if (!ghost.WriteTga(folder + name)) return false;
    }
    // One value throughout, so 8 x 8 pixels are enough for a 16 x 16 picture.
    return WriteGreyGif(folder + "puntomira_alfa.gif", 8, 8, [](uint32_t, uint32_t) { return kGhostAlpha; });
}

// A downward arrow in white: the marker's material gives it its colour.
bool MarkerPicture(const std::string& path) {
    MenuCanvas marker(64, 64, 32, 0);
    marker.Fill({0.375f, 0.0f, 0.625f, 0.5f}, kMarker);
    for (int32_t y = 32; y < 64; ++y) {
        // The head narrows by two pixels every second row: row 32 covers x 16 to 47, row 62 only
        // 31 and 32, and row 63 nothing, since 1 / 2 is 0.
        const int32_t half = 64 - y;
        for (int32_t x = 32 - half / 2; x < 32 + half / 2; ++x) marker.Put(x, y, kMarker);
    }
    return marker.WriteTga(path);
}

}  // namespace

bool WriteBattleArt(const std::string& game_folder, std::string* error) {
    const std::string root = game_folder + "/";
    // The lambdas hold root and game_folder by reference, which is sound only because they run
    // before this function returns.
    const struct {
        const char* what;
        std::function<bool()> write;
    } steps[] = {
        {"environment/cielo.3db", [&] { return WriteModel3dbFile(root + "environment/cielo.3db", SkyModel(kDaySky)); }},
        {"environment/cielo_noche.3db",
         [&] { return WriteModel3dbFile(root + "environment/cielo_noche.3db", SkyModel(kNightSky)); }},
        {"environment/ sky textures", [&] { return WriteSkies(root + "environment/"); }},
        {"environment/mar.3db", [&] { return WriteModel3dbFile(root + "environment/mar.3db", SeaModel()); }},
        {"environment/texturas mar/", [&] { return SeaPictures(root + "environment/texturas mar/"); }},
        {"miscelanea/puntomira canyon.3db",
         [&] { return WriteModel3dbFile(root + "miscelanea/puntomira canyon.3db", AimingGhostModel()); }},
        {"miscelanea/ aiming ghost textures", [&] { return GhostPictures(root + "miscelanea/"); }},
        {"black.pcx", [&] { return WriteBlackPcx(root + "black.pcx"); }},
        {"miscelanea/indicaobjetivo.tga", [&] { return MarkerPicture(root + "miscelanea/indicaobjetivo.tga"); }},
        {"characters/ soldier sheets", [&] { return soldier_sprites::WriteSoldierSprites(game_folder, nullptr); }},
    };
    for (const auto& step : steps) {
        if (!step.write()) {
            // For a step that writes several files, the text names the group and not the file that
            // failed. Files from earlier steps stay in place.
            if (error) *error = std::string("can't write ") + root + step.what;
            return false;
        }
    }
    return true;
}

}  // namespace battle_art
