// The files of the object set: paths as the level loader builds them, the
// textures the models name, the sprite atlases and the tree shadow.
#include <cmath>
#include <filesystem>
#include <functional>

#include "MenuCanvas.h"
#include "ObjectModels.h"
#include "battle/simulation/objects/MapObjectTypes.h"

namespace object_models {

namespace {

using menu_art::MenuCanvas;

// Each folder ends with a slash because the path functions append the file name directly. A new
// entry without one would run the folder and the name together.
struct Folders {
    const char* model;
    const char* lowDetail;
    const char* destroyed;
};
// The folders of classes 1 to 6.
constexpr Folders kFolders[7] = {
    {"", "", ""},
    {"buildings/", "buildings/buildings Very low/", "buildings/d_Buildings/"},
    {"walls/", "walls/walls Very low/", "walls/d_walls/"},
    {"accesories/", "accesories/accesories Very low/", "accesories/d_accesories/"},
    {"plants/", "plants/plants Very low/", "plants/d_plants/"},
    {"items/", "items/items Very low/", "items/d_items/"},
    {"plants/bush/", "plants/bush/bush Very low/", "plants/bush/d_bush/"},
};

// Searches from the highest class down and takes the first whose base is not above the type, so
// the bases must rise with the class number. The result indexes kFolders, whose entry 0 is only a
// filler. Were the lowest class 0, the unsigned loop test could never fail.
uint32_t ClassOf(uint32_t type) {
    for (uint32_t c = MapObjectClassBush; c >= MapObjectClassBuilding; --c)
        if (type >= kMapObjectClassBase[c]) return c;
    return MapObjectClassBuilding;
}

// Returns a std::string, not a char pointer, so that the path functions can join it to literals
// with +. The type must be a valid index into the name table, as nothing here checks it.
std::string Name(uint32_t type) { return kMapObjectTypeNames[type]; }

// A small deterministic noise in 0..1.
float Noise(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow, so equal inputs give the same noise on every run and
    // platform.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

uint32_t Grey(float level, uint32_t alpha = 0xFF) {
    // Clamped before the cast, since converting a negative or too large float to an unsigned
    // integer is undefined. The cast truncates: a level of 0.5 gives 127.
    const uint32_t v = static_cast<uint32_t>(std::fmin(std::fmax(level, 0.0f), 1.0f) * 255.0f);
    return alpha << 24 | v << 16 | v << 8 | v;
}

// The model textures are light greys with a pattern, so that each
// material's colour tints them.
MenuCanvas Pattern(uint32_t seed, const std::function<float(uint32_t, uint32_t)>& level, bool alpha = false,
                   const std::function<uint32_t(uint32_t, uint32_t)>& coverage = nullptr) {
    MenuCanvas canvas(64, 64, alpha ? 32 : 24, 0);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            // The noise weighs little enough to leave the pattern readable. A brick level of 0.95
            // ends between 0.8075 and 0.9575, its joint of 0.7 between 0.595 and 0.745, so the two
            // ranges never meet.
            const float v = level(x, y) * 0.85f + Noise(x, y, seed) * 0.15f;
            canvas.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), Grey(v, coverage ? coverage(x, y) : 0xFF));
        }
    }
    return canvas;
}

// Leaves cut out of the picture: blobs of coverage, gaps between them.
uint32_t LeafCoverage(uint32_t x, uint32_t y, uint32_t seed) {
    // Dividing by 4 gives each block of 4 x 4 texels one noise value, which makes the blobs.
    const float n = Noise(x / 4, y / 4, seed);
    const float edge = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f) / 32.0f;
    // The threshold rises from about 0.31 at the centre to 0.79 at the middle of a side and nearly
    // 1.0 in the corners, so the leaves thin out towards the border. Coverage is all or nothing,
    // as an alpha test needs.
    return n > 0.3f + 0.5f * edge ? 0xFF : 0x00;
}

NamedPicture ToNamed(const std::string& path, const MenuCanvas& canvas) {
    NamedPicture named;
    named.path = path;
    named.picture.width = canvas.Width();
    named.picture.height = canvas.Height();
    named.picture.bits = canvas.Bits();
    named.picture.pixels = canvas.Pixels();
    return named;
}

// The error_code overload keeps a folder that can't be created from throwing. Its code is not
// examined; the result is that of WriteFile alone.
bool WritePicture(const std::string& path, const image_writers::RgbPicture& picture) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return image_writers::WriteFile(path, image_writers::WriteTga(picture));
}

}  // namespace

std::string DetailedModelPath(uint32_t type) { return kFolders[ClassOf(type)].model + Name(type) + ".3db"; }

std::string LowDetailModelPath(uint32_t type) {
    // The inner brackets are needed: without them the folder and "A_HL_" would be two char
    // pointers added together, which doesn't compile.
    return kFolders[ClassOf(type)].lowDetail + ("A_HL_" + Name(type)) + ".3db";
}

std::string DestroyedModelPath(uint32_t type) { return kFolders[ClassOf(type)].destroyed + Name(type) + ".3db"; }

// The folder is fixed, so a path comes back for any type, even one without a collision model.
// Callers must ask MakeCollisionModel whether the file belongs to the set.
std::string CollisionModelPath(uint32_t type) { return "plants/col_plants/col_" + Name(type) + ".3db"; }

std::string CameraCollisionModelPath(uint32_t type) { return "plants/colcam_plants/colcam_" + Name(type) + ".3db"; }

// Each lambda gives a brightness for a texel, which Pattern mixes with noise. Every texture has
// its own seed, so the planks of three folders share a layout but differ in grain.
std::vector<NamedPicture> MakeObjectTextures() {
    auto bricks = [](uint32_t x, uint32_t y) {
        // Odd rows shift by half a brick: joints fall at x = 0, 16, 32 in row 0 and at 8, 24, 40
        // in row 1. Both periods divide 64, so the picture repeats without a seam.
        const uint32_t row = y / 8, offset = (row % 2) * 8;
        return (y % 8 == 0 || (x + offset) % 16 == 0) ? 0.7f : 0.95f;
    };
    auto tiles = [](uint32_t x, uint32_t y) { return (y % 10 < 2 ? 0.6f : 0.85f) - 0.1f * static_cast<float>((x / 6) % 2); };
    auto planks = [](uint32_t x, uint32_t) { return x % 12 == 0 ? 0.55f : 0.8f + 0.1f * std::sin(x * 0.7f); };
    auto stones = [](uint32_t x, uint32_t y) {
        const uint32_t row = y / 16, offset = (row % 2) * 10;
        return (y % 16 == 0 || (x + offset) % 20 == 0) ? 0.5f : 0.85f;
    };
    auto metal = [](uint32_t x, uint32_t y) { return 0.75f + 0.05f * static_cast<float>((x + y) % 3); };
    auto board = [](uint32_t x, uint32_t y) { return (x < 4 || y < 4 || x >= 60 || y >= 60) ? 0.3f : 0.95f; };
    auto leafy = [](uint32_t x, uint32_t y) { return 0.7f + 0.25f * Noise(x / 3, y / 3, 9); };
    // The noise shifts the phase of the sine by up to one radian for each band of four rows, so
    // the ridges wander instead of running straight.
    auto bark = [](uint32_t x, uint32_t y) { return 0.6f + 0.2f * std::sin(x * 1.3f + Noise(0, y / 4, 3)); };
    auto clay = [](uint32_t, uint32_t y) { return y % 20 < 2 ? 0.7f : 0.9f; };
    // The integer division moves the stripes one texel sideways every three rows, which slants the
    // straws.
    auto straw = [](uint32_t x, uint32_t y) { return 0.8f + 0.15f * std::sin((x + y / 3) * 0.9f); };
    auto crate = [](uint32_t x, uint32_t y) {
        return (x < 3 || y < 3 || x > 60 || y > 60 || x == y || x + y == 63) ? 0.5f : 0.9f;
    };
    std::vector<NamedPicture> out;
    out.push_back(ToNamed("buildings/pared.tga", Pattern(1, bricks)));
    out.push_back(ToNamed("buildings/tejado.tga", Pattern(2, tiles)));
    out.push_back(ToNamed("buildings/madera.tga", Pattern(3, planks)));
    out.push_back(ToNamed("walls/piedra.tga", Pattern(4, stones)));
    out.push_back(ToNamed("walls/madera.tga", Pattern(5, planks)));
    out.push_back(ToNamed("walls/metal.tga", Pattern(6, metal)));
    out.push_back(ToNamed("accesories/madera.tga", Pattern(7, planks)));
    out.push_back(ToNamed("accesories/metal.tga", Pattern(8, metal)));
    out.push_back(ToNamed("accesories/cartel.tga", Pattern(9, board)));
    out.push_back(ToNamed("plants/seto.tga", Pattern(10, leafy)));
    out.push_back(ToNamed("plants/corteza.tga", Pattern(11, bark)));
    out.push_back(ToNamed("plants/barro.tga", Pattern(12, clay)));
    out.push_back(ToNamed("plants/hojas.tga",
                          Pattern(13, leafy, true, [](uint32_t x, uint32_t y) { return LeafCoverage(x, y, 13); })));
    // Only the two outermost columns on either side are clear; the rest is opaque.
    out.push_back(ToNamed("plants/paja.tga", Pattern(14, straw, true, [](uint32_t x, uint32_t) {
                              return (x < 2 || x > 61) ? 0x00u : 0xFFu;
                          })));
    out.push_back(ToNamed("items/caja.tga", Pattern(15, crate)));
    out.push_back(ToNamed("plants/bush/ramas.tga",
                          Pattern(16, leafy, true, [](uint32_t x, uint32_t y) { return LeafCoverage(x, y, 16); })));
    return out;
}

image_writers::RgbPicture MakeTreeShadow() {
    MenuCanvas canvas(64, 64, 32, 0);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const float r = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f) / 32.0f;
            // Full strength out to r = 0.6, then a straight fall to nothing at r = 1. At r = 0.8
            // the fade is a half and the alpha about 100 of its peak of 200; the corners, at r =
            // 1.39, are clamped to 0.
            const float fade = std::fmin(std::fmax((1.0f - r) / 0.4f, 0.0f), 1.0f);
            const uint32_t alpha = static_cast<uint32_t>(fade * 200.0f);
            // The clear texels carry the same dark colour, so filtering across the edge changes
            // only the opacity.
            canvas.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), alpha << 24 | 0x101010u);
        }
    }
    image_writers::RgbPicture picture;
    picture.width = picture.height = 64;
    picture.bits = 32;
    picture.pixels = canvas.Pixels();
    return picture;
}

// Builds the optional models just to learn whether they exist, the same test
// WriteSampleObjectModels applies, so the list matches what is written. It is therefore not a
// cheap call.
std::vector<std::string> ObjectModelFiles() {
    std::vector<std::string> files;
    for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
        files.push_back(DetailedModelPath(type));
        if (MakeLowDetailModel(type)) files.push_back(LowDetailModelPath(type));
        if (MakeDestroyedModel(type)) files.push_back(DestroyedModelPath(type));
        if (MakeCollisionModel(type)) files.push_back(CollisionModelPath(type));
        if (MakeCameraCollisionModel(type)) files.push_back(CameraCollisionModelPath(type));
    }
    for (const NamedPicture& picture : MakeObjectTextures()) files.push_back(picture.path);
    // These three names are repeated in WriteSampleObjectModels; a picture added or renamed must
    // change in both places.
    files.push_back("plants/arbustos.tga");
    files.push_back("plants/arbustos02.tga");
    files.push_back("miscelanea/Sombra arbol.tga");
    return files;
}

// Stops at the first failure and leaves the files already written in place. On success *error is
// not touched, so callers should go by the return value.
bool WriteSampleObjectModels(const std::string& gameFolder, std::string* error) {
    const std::string root = gameFolder + "/";
    auto fail = [&](const std::string& path) {
        if (error) *error = "can't write " + root + path;
        return false;
    };
    // A missing description counts as success: a type without that model writes nothing and the
    // loop goes on.
    auto model = [&](const std::string& path, const std::optional<Model3dbDescription>& description) {
        return !description || WriteModel3dbFile(root + path, *description);
    };
    for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
        if (!WriteModel3dbFile(root + DetailedModelPath(type), MakeDetailedModel(type))) return fail(DetailedModelPath(type));
        if (!model(LowDetailModelPath(type), MakeLowDetailModel(type))) return fail(LowDetailModelPath(type));
        if (!model(DestroyedModelPath(type), MakeDestroyedModel(type))) return fail(DestroyedModelPath(type));
        if (!model(CollisionModelPath(type), MakeCollisionModel(type))) return fail(CollisionModelPath(type));
        if (!model(CameraCollisionModelPath(type), MakeCameraCollisionModel(type)))
            return fail(CameraCollisionModelPath(type));
    }
    for (const NamedPicture& picture : MakeObjectTextures())
        if (!WritePicture(root + picture.path, picture.picture)) return fail(picture.path);
    // The argument picks the plant table and also enters the hash, so the two atlases differ in
    // shapes as well as in colours.
    if (!WritePicture(root + "plants/arbustos.tga", MakeBushAtlas(0))) return fail("plants/arbustos.tga");
    if (!WritePicture(root + "plants/arbustos02.tga", MakeBushAtlas(1))) return fail("plants/arbustos02.tga");
    if (!WritePicture(root + "miscelanea/Sombra arbol.tga", MakeTreeShadow())) return fail("miscelanea/Sombra arbol.tga");
    return true;
}

}  // namespace object_models
