/*
 * Fills TheTypeModels with the models and textures a level draws and collides with.
 * LoadLevelModels drives the load: textures first, because the weapon panel takes two of them,
 * then map objects, plant collision models, vehicles, and last the sky, ghost and sea. Objects and
 * vehicles share one path: a table of type names and folders goes through LoadTypeModelSet, which
 * makes its models with NewModel. NewModel records each model in OwnedModels, the list that owns
 * them, while TheTypeModels only borrows the pointers. Teardown is split: FreeLevelModels drops
 * the panel and node arrays, DeleteLevelModels the models themselves.
 */
#include "battle/mission/level/LevelModels.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "battle/mission/hud/WeaponPanel.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/screens/LoadingScreens.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"
#include "engine/images/Material.h"
#include "engine/images/TextureCache.h"
#include "engine/models/Model.h"
#include "platform/crt.h"
#include "platform/profile.h"

namespace {

// Indexed by map-object class, so the rows must keep the order of the class values. The first row
// has null folders and must not reach ModelPathsFor, which builds strings from them;
// MapObjectModelTables therefore starts at MapObjectClassBuilding.
constexpr ModelClassFolders kMapObjectFolders[kMapObjectClassCount] = {
    {nullptr, nullptr, nullptr},
    {"buildings/", "buildings/buildings Very low/", "buildings/d_Buildings/"},
    {"walls/", "walls/walls Very low/", "walls/d_walls/"},
    {"accesories/", "accesories/accesories Very low/", "accesories/d_accesories/"},
    {"plants/", "plants/plants Very low/", "plants/d_plants/"},
    {"items/", "items/items Very low/", "items/d_items/"},
    {"plants/bush/", "plants/bush/bush Very low/", "plants/bush/d_bush/"},
};
constexpr ModelClassFolders kVehicleFolders = {"vehicles/", "vehicles/Vehicles Very low/", "vehicles/d_vehicles/"};

// Every model a load made, once each (a type without a low-detail file
// shares its detailed model).
std::vector<Model*> OwnedModels;

// The test for optional files: low-detail, destroyed and plant collision models are loaded only
// when this is true. A folder of the same name does not count.
bool FileExists(const std::string& path) {
    struct stat st;
    return crt::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The returned pointer is borrowed. OwnedModels keeps the owning copy, so deleting a model
// anywhere else would make DeleteLevelModels delete it a second time.
Model* NewModel(const std::string& path, const char* texture_folder, uint32_t flags) {
    Model* model = new Model(path.c_str());
    model->LoadMaterialTextures(texture_folder, flags);
    OwnedModels.push_back(model);
    return model;
}

// The reduction flag of a setting with the mipmap flag.
uint32_t DetailFlags() { return TheBattleSettings.objectTextureReduction | TheBattleSettings.mipMapFlag; }
// Wrecks follow a reduction setting of their own; only the mipmap flag is shared with the intact
// models.
uint32_t DestructionFlags() { return TheBattleSettings.destructionTextureReduction | TheBattleSettings.mipMapFlag; }

IDirectDrawSurface7* Texture(const char* folder, const char* name) { return LoadTexture(folder, name, nullptr, 0); }

void LoadTableTextures() {
    TypeModels& m = TheTypeModels;
    m.hud[0] = Texture("miscelanea/", "Hud01.tga");
    m.hud[1] = Texture("miscelanea/", "Hud02.tga");
    m.menuExit = Texture("Fichas/TEXMENU/", "menu5 exit game.tga");
    m.vehicleShadows[0] = Texture("vehicles/shadows/", "sombra01.tga");
    m.vehicleShadows[1] = Texture("vehicles/shadows/", "Sombra03 thunder.tga");
    m.vehicleShadows[2] = Texture("vehicles/shadows/", "Sombra02 cannons.tga");
    m.treeShadow = Texture("miscelanea/", "Sombra arbol.tga");
    SetBlackTexture(Texture("", "black.pcx"));
    m.bushes[0] = Texture("plants/", "arbustos.tga");
    m.bushes[1] = Texture("plants/", "arbustos02.tga");
    char name[64];
    // The setting picks a pair of files with the same number: crosshair 3 loads "puntero 3.tga"
    // for the gun and "punteroB 3.tga" for aiming.
    snprintf(name, sizeof name, "puntero %u.tga", TheBattleSettings.crosshair);
    m.crosshairGun = Texture("miscelanea/Punteros/", name);
    snprintf(name, sizeof name, "punteroB %u.tga", TheBattleSettings.crosshair);
    m.crosshairAim = Texture("miscelanea/Punteros/", name);
    m.objectiveMarker = Texture("miscelanea/", "indicaobjetivo.tga");
}

void LoadPlantCollisionModels() {
    // Names are looked up by type number, but the two collision arrays are indexed from the first
    // plant. If the plants began at type 40, plant 3 would take its name from entry 43 and keep
    // its models in slot 3.
    const uint32_t first = kMapObjectClassBase[MapObjectClassPlant];
    for (uint32_t plant = 0; plant < kPlantTypeCount; ++plant) {
        const char* name = kMapObjectTypeNames[first + plant];
        if (!name) continue;
        const std::string collision = std::string("plants/col_plants/col_") + name + ".3db";
        const std::string camera = std::string("plants/colcam_plants/colcam_") + name + ".3db";
        // Either file may be missing on its own; its slot is then left untouched.
        if (FileExists(collision)) TheTypeModels.plantCollision[plant] = NewModel(collision, "plants/", 0);
        if (FileExists(camera)) TheTypeModels.plantCameraCollision[plant] = NewModel(camera, "plants/", 0);
    }
}

void LoadSkyGhostAndSea() {
    TypeModels& m = TheTypeModels;
    // The level file names the sky and sea models, so TheLevel.levelPath must be set before this
    // runs.
    m.sky = NewModel("environment/" + ReadLevelText("Sky", "cielo.3db", TheLevel.levelPath), "environment/", 0);
    // The instance is not entered in OwnedModels, which is why DeleteLevelModels deletes it
    // separately.
    m.skyInstance = CreateModelInstance(m.sky);
    m.aimingGhost = NewModel("miscelanea/puntomira canyon.3db", "miscelanea/", 0);
    // The ghost's texture plays at 8 frames a second.
    if (!m.aimingGhost->materials.empty()) m.aimingGhost->materials[0]->SetAnimationRate(8);
    LoadNumberedTextures(m.soldierFrames, "characters/soldado carnedecanyon 64x64/", "soldado64_", kSoldierFrameCount);
    LoadNumberedTextures(m.bazookaFrames, "characters/soldado gran bazoka 64/", "soldadogranbazoka_",
                         kBazookaFrameCount);
    ClearActiveEffects();
    m.sea = NewModel("environment/" + ReadLevelText("Sea", "mar.3db", TheLevel.levelPath), "environment/texturas mar/", 0);
    TheLevel.seaLevel =
        static_cast<int32_t>(GetPrivateProfileIntA(kLevelSection, "SeaLevel", 200, TheLevel.levelPath.c_str()));
    // A sea model without materials has nothing to animate.
    if (!m.sea->materials.empty()) m.sea->materials[0]->SetAnimationRate(12);
}

}  // namespace

TypeModelPaths ModelPathsFor(const ModelClassFolders& folders, const std::string& name) {
    // For a building "casa" this gives "buildings/casa.3db", "buildings/buildings Very
    // low/A_HL_casa.3db" and "buildings/d_Buildings/casa.3db". The inner brackets make a
    // std::string first; without them two plain char pointers would be added, which does not
    // compile.
    return {folders.model + name + ".3db", folders.lowDetail + ("A_HL_" + name) + ".3db",
            folders.destroyed + name + ".3db"};
}

void LoadTypeModelSet(TypeModelSet& set, const ModelClassFolders& folders, const std::string& name,
                      const TypeModelFlags& flags) {
    const TypeModelPaths paths = ModelPathsFor(folders, name);
    // The detailed model is the one file that is not checked for first: every named type is
    // expected to have it.
    set.detailed = NewModel(paths.detailed, folders.model, flags.detailed);
    // With no low-detail file both members point to the same Model, so a change made through one
    // shows in the other. OwnedModels still lists it once, so it is deleted once.
    set.lowDetail = FileExists(paths.lowDetail) ? NewModel(paths.lowDetail, folders.model, flags.lowDetail)
                                                : set.detailed;
    // These are set before the early return, so a type without a destroyed file ends with null and
    // -1 even if the set held older values.
    set.destroyed = nullptr;
    set.cachoNode = -1;
    set.fijoNode = -1;
    if (!FileExists(paths.destroyed)) return;
    set.destroyed = NewModel(paths.destroyed, folders.model, flags.destroyed);
    // The piece that flies off is not part of the wreck that stays.
    set.cachoNode = set.destroyed->FindNode("cacho");
    // The check keeps a negative index from turning into a huge one in the cast to size_t.
    if (set.cachoNode >= 0) set.destroyed->nodes[static_cast<size_t>(set.cachoNode)]->enabled = 0;
    set.fijoNode = set.destroyed->FindNode("fijo");
}

std::vector<TypeModelTable> MapObjectModelTables() {
    std::vector<TypeModelTable> tables;
    for (uint32_t c = MapObjectClassBuilding; c < kMapObjectClassCount; ++c) {
        TypeModelTable table{kMapObjectFolders[c], kMapObjectClassBase[c], {}};
        // The end of a class is the base of the next, so kMapObjectClassBase needs one entry more
        // than there are classes.
        for (uint32_t type = kMapObjectClassBase[c]; type < kMapObjectClassBase[c + 1]; ++type) {
            // Null names are kept as placeholders. Skipping them here would shift the later names,
            // and firstType + i would no longer give the right type.
            table.names.push_back(kMapObjectTypeNames[type]);
        }
        tables.push_back(table);
    }
    return tables;
}

TypeModelTable VehicleModelTable() {
    // The first type is 0, so a row's position in kVehicleTypeRows is its vehicle type number.
    TypeModelTable table{kVehicleFolders, 0, {}};
    for (const VehicleTypeRow& row : kVehicleTypeRows) table.names.push_back(row.name);
    return table;
}

void LoadMapObjectTypeModels(const TypeModelFlags& flags, bool smokeNodes) {
    for (const TypeModelTable& table : MapObjectModelTables()) {
        for (uint32_t i = 0; i < table.names.size(); ++i) {
            if (!table.names[i]) continue;
            const uint32_t type = table.firstType + i;
            LoadTypeModelSet(TheTypeModels.objects[type], table.folders, table.names[i], flags);
            // Only types below the end of the building class get smoke nodes. FreeLevelModels
            // frees with the same limit, so the two must change together.
            if (smokeNodes && type < kMapObjectClassBase[MapObjectClassBuilding + 1]) {
                BindObjectSmokeNodes(TheTypeModels.objects[type].detailed, type);
            }
        }
    }
}

void LoadVehicleTypeModels(const TypeModelFlags& flags) {
    const TypeModelTable table = VehicleModelTable();
    for (uint32_t i = 0; i < table.names.size(); ++i) {
        if (!table.names[i]) continue;
        const uint32_t type = table.firstType + i;
        TypeModelSet& set = TheTypeModels.vehicles[type];
        LoadTypeModelSet(set, table.folders, table.names[i], flags);
        // The nodes are bound per type after the whole set is loaded. The low-detail call can
        // receive the same model as the detailed one, and the wreck call receives null when the
        // type has no destroyed file.
        BindVehicleModelNodes(set.detailed, type);
        BindLowDetailModelNodes(set.lowDetail, type);
        BindWreckModelNodes(set.destroyed, type);
    }
}

void LoadNumberedTextures(IDirectDrawSurface7** out, const char* folder, const char* base, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        char name[512];
        // The number is padded to four digits: base "soldado64_" with i = 7 gives
        // "soldado64_0007.tga". The caller's array must hold at least count entries.
        snprintf(name, sizeof name, "%s%04u.tga", base, i);
        out[i] = LoadTexture(folder, name, nullptr, 0);
    }
}

void LoadLevelModels() {
    LoadTableTextures();
    // Deleting first lets a repeated load replace the panel instead of leaking the old one.
    delete TheWeaponPanel;
    TheWeaponPanel = new WeaponPanel;
    TheWeaponPanel->SetTextures(TheTypeModels.hud[0], TheTypeModels.hud[1]);
    DrawLoadingScreen(35, false);
    // Map objects pass 0 for the low-detail model, so its textures get neither reduction nor
    // mipmap flag, whereas the vehicles below use the detail flags for both.
    LoadMapObjectTypeModels(TypeModelFlags{DetailFlags(), 0, DestructionFlags()}, true);
    LoadPlantCollisionModels();
    DrawLoadingScreen(50, false);
    LoadVehicleTypeModels(TypeModelFlags{DetailFlags(), DetailFlags(), DestructionFlags()});
    DrawLoadingScreen(85, false);
    LoadSkyGhostAndSea();
    DrawLoadingScreen(100, false);
}

void FreeLevelModels() {
    delete TheWeaponPanel;
    // With the pointer cleared, a second call, or the delete in LoadLevelModels, meets null and
    // does nothing.
    TheWeaponPanel = nullptr;
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type) FreeVehicleTypeNodeArrays(type);
    for (uint32_t type = 0; type < kMapObjectClassBase[MapObjectClassBuilding + 1]; ++type) FreeObjectSmokeNodes(type);
}

void DeleteLevelModels() {
    // The sky instance was created from the sky model, so it goes before the models in the list.
    delete TheTypeModels.skyInstance;
    TheTypeModels.skyInstance = nullptr;
    for (Model* model : OwnedModels) delete model;
    OwnedModels.clear();
    // TheTypeModels still holds pointers to the models just deleted; the reset removes them.
    ResetTypeModels();
}
