// The sample-data builder: writes the game folder's generated files.
// Usage: sample_data_builder <game folder> [<stamp file> [<sources folder>]]
// The stamp, written last, stands for the outputs whose names come from the
// generators' own tables (the vehicle set, the object models). The sources
// folder holds the hand-written level sources ("levels/<level>.kfg") from
// which the levels' objects files are made.
#include <cstdio>
#include <string>

#include "BattleArt.h"
#include "EffectTextures.h"
#include "HudImages.h"
#include "LevelObjectsSource.h"
#include "MenuArt.h"
#include "ObjectModels.h"
#include "SampleMusic.h"
#include "SampleSounds.h"
#include "TerrainSet.h"
#include "VehicleSet.h"
#include "ZoneTexture.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <game folder> [<stamp file> [<sources folder>]]\n", argv[0]);
        return 2;
    }
    if (!WriteSampleSoundBanks(argv[1])) {
        std::fprintf(stderr, "%s: can't write the sound banks into %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!WriteSampleMusic(argv[1])) {
        std::fprintf(stderr, "%s: can't write the music into %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!terrain_set::WriteSampleTerrainSet(argv[1])) {
        std::fprintf(stderr, "%s: can't write the terrain set into %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string error;
    if (!menu_art::WriteMenuArt(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (!battle_art::WriteBattleArt(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (!hud_images::WriteHudImages(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (!effect_textures::WriteEffectTextures(argv[1])) {
        std::fprintf(stderr, "%s: can't write the particle textures into %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!vehicle_set::WriteSampleVehicleSet(argv[1])) {
        std::fprintf(stderr, "%s: can't write the vehicle set into %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!object_models::WriteSampleObjectModels(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (!level_objects::WriteZoneTexture(argv[1])) {
        std::fprintf(stderr, "%s: can't write %s into %s\n", argv[0], level_objects::kZoneTexturePath, argv[1]);
        return 1;
    }
    if (argc == 4 && !level_objects::WriteSampleLevelObjects(argv[3], argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (argc >= 3) {
        FILE* stamp = std::fopen(argv[2], "w");
        if (!stamp || std::fclose(stamp) != 0) {
            std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[2]);
            return 1;
        }
    }
    return 0;
}
