// The battle program's options from "./conf.ini", read once at start-up and
// never written back; the pick-up amounts by difficulty; and the player's
// supplies from the level file, copied into the player's vehicle at every
// level start.
#pragma once

#include <cstdint>

enum Difficulty : uint32_t { DifficultyEasy = 0, DifficultyMedium = 1, DifficultyHard = 2 };

struct BattleSettings {
    uint32_t screenWidth = 640;
    uint32_t screenHeight = 480;  // XRes * 3 / 4
    uint32_t bitDepth = 16;
    uint32_t textureBitDepth = 16;
    uint32_t hardwareTnL = 1;       // "HWTnL" exactly 1
    uint32_t mipMapFlag = 0;        // TextureMipMap when "MipMapping" is set
    uint32_t textureFiltering = 1;
    uint32_t crosshair = 1;
    uint32_t virtualGun = 1;
    uint32_t invertMouse = 0;
    uint32_t freeTurretRotation = 0;
    uint32_t shadowVisibility = 2;   // vehicles
    uint32_t shadowVisibility2 = 2;  // map objects
    float mouseSensitivityX = 0.93333334f;
    float mouseSensitivityY = 0.93333334f;
    // Texture reduction flags: TextureReduce4, TextureReduce2 or 0.
    uint32_t objectTextureReduction = 0;
    uint32_t terrainTextureReduction = 0;
    uint32_t destructionTextureReduction = 0;
    // 0..64.
    uint32_t musicVolume = 64;
    uint32_t effectsVolume = 64;
    uint32_t environmentVolume = 64;
    uint32_t difficulty = DifficultyMedium;
    int32_t warAmbience = 1;  // the level file's "AmbienteGuerra"
};

// What a pick-up of each kind gives at one difficulty.
struct PickupValues {
    float health = 7500.0f;
    int32_t ap = 8;
    int32_t he = 6;
    int32_t ph = 6;
    int32_t hvap = 2;
    int32_t airStrikes = 1;
    float fuel = 0.0f;
};

struct PlayerSupplies {
    float health = 10000.0f;  // also the player's maximum health
    int32_t ap = 15;
    int32_t he = 10;
    int32_t ph = 10;
    int32_t hvap = 0;
    int32_t airStrikes = 0;
    float fuel = 200.0f;
};

extern BattleSettings TheBattleSettings;
extern PickupValues ThePickupValues[3];  // by difficulty
extern PlayerSupplies ThePlayerSupplies;

// Back to the process-start values (the defaults above).
void ResetBattleSettings();

// The settings file's path.
constexpr const char* kSettingsFile = "./conf.ini";

// A settings value turned into a texture reduction flag.
uint32_t TextureReductionFlag(uint32_t setting);
// value * 0.16666667 + 0.1.
float MouseSensitivity(uint32_t setting);
// The sound system's volumes run from 0 to 64.
constexpr uint32_t kSettingVolumeMax = 64;
// value * 64 / 10, exact for every 32-bit value, at most 64 (a setting
// above 10 is full volume).
uint32_t VolumeFromSetting(uint32_t setting);
// The screen height of "XRes": width * 3 / 4, exact for every width.
uint32_t ScreenHeightFor(uint32_t width);
