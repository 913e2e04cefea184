// The sample models of the 184 map-object types, generated from code: for
// every type a detailed model in its class folder; a low-detail model
// ("<class> Very low/A_HL_<name>.3db") for the buildings and the trees; a
// destroyed model ("d_<class>/<name>.3db") for the types that can be
// destroyed, with "fijo" (what stays standing; a few have none) and "cacho"
// (whose children fly off as debris); the chimney and fire smoke nodes of
// the buildings; the trees' trunk and crown collision models
// ("plants/col_plants/col_<name>.3db", "plants/colcam_plants/colcam_<name>.3db");
// the textures the materials name, with alpha leaves for the alpha-tested
// types; and the sprite atlases and the tree shadow of the battle.
//
// Conventions: world units (about 68 a metre), y up, the origin on the
// ground at the middle of the footprint, fronts (doors, sign faces) on -z.
// Tree lines run 1600 units along +x from the origin. Deterministic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "Model3dbWriter.h"

namespace object_models {

enum class Shape {
    House,
    Church,
    Factory,
    Tower,
    Hut,
    Station,
    Wall,
    Pillar,
    Fence,
    Gate,
    Sandbags,
    Bridge,
    Ruin,
    Wire,
    Barrel,
    Box,
    BoxGroup,
    Hedgehog,
    Gravestone,
    Sign,
    Post,
    Flag,
    Barrier,
    Mine,
    Marker,
    Tree,
    TreeLine,
    Hedge,
    Hay,
    Pot,
    Item,
    Bush,
};

// What remains of a destroyed type.
enum class Remains {
    None,         // no destroyed model: the type cannot be destroyed (or is picked up)
    Standing,     // "fijo" stands, "cacho" flies off
    Scattered,    // no "fijo": only a low heap that still collides, and the debris
};

struct ObjectModelRow {
    Shape shape;
    float width, height, depth;  // along x, y, z
    uint32_t colour;             // 0xRRGGBB of the main material
    uint8_t chimneys;            // buildings: "humochimenea" nodes
    Remains remains;
    bool crownModel;  // trees: a camera-collision model
};

// One row per type, in type order.
extern const ObjectModelRow kObjectModelRows[184];

// The number of smoke nodes "humo0001".. of every building.
constexpr uint32_t kBuildingFireNodes = 3;
// The length of a tree line along +x.
constexpr float kTreeLineLength = 1600.0f;

// The descriptions (tests read them with the engine's reader).
Model3dbDescription MakeDetailedModel(uint32_t type);
std::optional<Model3dbDescription> MakeLowDetailModel(uint32_t type);
std::optional<Model3dbDescription> MakeDestroyedModel(uint32_t type);
// By type index of class 4 types; none for other types.
std::optional<Model3dbDescription> MakeCollisionModel(uint32_t type);
std::optional<Model3dbDescription> MakeCameraCollisionModel(uint32_t type);

// Paths relative to the game folder, as the level loader builds them.
std::string DetailedModelPath(uint32_t type);
std::string LowDetailModelPath(uint32_t type);
std::string DestroyedModelPath(uint32_t type);
std::string CollisionModelPath(uint32_t type);
std::string CameraCollisionModelPath(uint32_t type);

struct NamedPicture {
    std::string path;  // relative to the game folder
    image_writers::RgbPicture picture;
};
// The textures the models' materials name, in the model folders.
std::vector<NamedPicture> MakeObjectTextures();

// The sprite atlases: 4 x 4 cells of 64 x 64 pixels, 32-bit, each cell a
// plant of its own (a leafy bush, a tuft of grass, a fern, a bramble; a few
// with dull flowers) standing on the cell's bottom edge, in the greens,
// olives and browns of a field, on transparent ground (PlantAtlas.cpp).
constexpr uint32_t kAtlasCellPixels = 64;
image_writers::RgbPicture MakeBushAtlas(uint32_t atlas);
// "miscelanea/Sombra arbol.tga": a dark blob whose alpha fades to its edge.
image_writers::RgbPicture MakeTreeShadow();

// Every file of the set, relative to the game folder.
std::vector<std::string> ObjectModelFiles();
// Writes the whole set into the game folder; false (with the failing path
// in *error) when a file fails.
bool WriteSampleObjectModels(const std::string& gameFolder, std::string* error = nullptr);

}  // namespace object_models
