/*
 * Decides which level is played and turns its text file into terrain, light, weather and supply
 * values. ReadLevelSetup runs the steps in a fixed order, each needing the one before: the level
 * list gives the count and names, the hand-over file the mission number, and the two together the
 * level path that the key readers use. A non-empty string returned on the way is an error text and
 * stops the setup. ReadDetailSettings stands apart: it reads the settings file and changes only
 * the detail distances.
 */
#include "battle/mission/level/LevelSetup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "battle/mission/main/HandOverFile.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/Pi.h"
#include "engine/images/Material.h"
#include "engine/shell/FileHelpers.h"
#include "platform/crt.h"
#include "platform/profile.h"

namespace {

// A regular file; a folder of that name is no level file.
bool IsFile(const std::string& path) {
    struct stat st;
    return crt::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LevelFilePath(const std::string& name) { return "./data/" + name + ".txt"; }

// At most `count` names, one word each; reading stops at the end of the file.
std::vector<std::string> ReadLevelNames(FILE* file, uint32_t count) {
    std::vector<std::string> names;
    while (names.size() < count) {
        // ReadTextString hands over an array that is freed here with delete[] after its text has
        // been copied into the list.
        std::unique_ptr<char[]> word(ReadTextString(file));
        if (!word || word[0] == '\0') break;
        names.emplace_back(word.get());
    }
    return names;
}

std::string ReadLevelList() {
    FILE* file = crt::fopen(kLevelCountFile, "rt");
    unsigned count = 0;
    // A count of 0 is refused as unreadable. Together with the size check below this guarantees at
    // least one name, which ChooseLevelFile and ReadLevelSetup rely on when they take
    // levelNames[0].
    const bool counted = file && fscanf(file, "%u", &count) == 1 && count > 0;
    if (file) fclose(file);
    if (!counted) return std::string("Can't read the number of levels from ") + kLevelCountFile;
    file = crt::fopen(kLevelListFile, "rt");
    if (!file) return std::string("Can't read the level list ") + kLevelListFile;
    TheLevel.levelNames = ReadLevelNames(file, count);
    fclose(file);
    // Reading stops at count names, so past this check the list holds exactly that many: a count
    // of 12 with 10 names fails, with 15 names the last three are ignored.
    if (TheLevel.levelNames.size() < count) {
        return std::string("The level list ") + kLevelListFile + " names fewer levels than " + kLevelCountFile +
               " counts";
    }
    TheMissionState.levelCount = count;
    return "";
}

void ReadHandOver() {
    int32_t mission = 1;
    uint32_t score = 0;
    // The write is tried only when the read failed, and the message appears only when both fail.
    // Neither case stops the setup.
    if (!ReadHandOverFile(&mission, &score) && !WriteHandOverFile(1, 0)) {
        fprintf(stderr, "Can't create %s; playing mission 1 with score 0\n", kHandOverFile);
    }
    MissionState& state = TheMissionState;
    state.missionNumber = mission;
    state.score = score;
    // Both sides are widened to 64 bits, so a negative mission number cannot turn into a large
    // unsigned one and match the count.
    state.lastMission = int64_t(mission) == int64_t(state.levelCount) ? 1 : 0;
    state.missionAtStart = mission;
    state.scoreAtStart = score;
}

// The level file of the mission, or of level 1 when the mission has no name
// or no file; the mission number follows.
std::string ChooseLevelFile() {
    MissionState& state = TheMissionState;
    const int32_t mission = state.missionNumber;
    // Missions count from 1 and the list from 0: mission 3 takes levelNames[2]. The lower bound
    // keeps 0 and negative numbers from wrapping in the cast to size_t.
    if (mission >= 1 && int64_t(mission) <= int64_t(TheLevel.levelNames.size())) {
        std::string path = LevelFilePath(TheLevel.levelNames[size_t(mission) - 1]);
        if (IsFile(path)) return path;
    }
    // The number has to follow the fallback, because ReadLevelSetup uses it afterwards to find the
    // level's name for the mission texts.
    state.missionNumber = 1;
    std::string path = LevelFilePath(TheLevel.levelNames[0]);
    return IsFile(path) ? path : "";
}

int32_t ReadLevelInt(const char* key, int32_t default_value) {
    return static_cast<int32_t>(GetPrivateProfileIntA(kLevelSection, key, default_value, TheLevel.levelPath.c_str()));
}

// A "%u" value; the default stays when it does not read.
uint32_t ReadLevelUnsigned(const char* key, const char* default_value) {
    unsigned value = 0;
    sscanf(default_value, "%u", &value);
    sscanf(ReadLevelText(key, default_value, TheLevel.levelPath).c_str(), "%u", &value);
    return value;
}

// A "%u,%u" pair; each field that does not read keeps its default.
void ReadLevelPair(const char* key, const char* default_value, uint32_t out[2]) {
    unsigned a = 0, b = 0;
    // The default is parsed first and the file's text over it. With the default "2000,4000", a
    // file value of "100" gives 100 and 4000, since sscanf stops before the second field.
    sscanf(default_value, "%u,%u", &a, &b);
    sscanf(ReadLevelText(key, default_value, TheLevel.levelPath).c_str(), "%u,%u", &a, &b);
    out[0] = a;
    out[1] = b;
}

// The text is read as ARGB, so the top byte is alpha: "0x804020" gives alpha 0, while a missing or
// unreadable value gives opaque white.
uint32_t ReadLevelColor(const char* key) {
    unsigned value = 0xFFFFFFFFu;
    sscanf(ReadLevelText(key, "0xffffffff", TheLevel.levelPath).c_str(), "%x", &value);
    return value;
}

// 25 values row by row; those that do not read stay 0.
void ReadFilterFile(const std::string& name, float kernel[25]) {
    // Cleared before the file is opened, so a missing file gives a kernel of zeros and a short one
    // keeps zeros after its last good value.
    std::fill(kernel, kernel + 25, 0.0f);
    FILE* file = crt::fopen(name.c_str(), "rt");
    if (!file) return;
    for (int i = 0; i < 25; ++i) {
        if (fscanf(file, "%f", &kernel[i]) != 1) break;
    }
    fclose(file);
}

void ReadTerrainKeys() {
    LevelGlobals& level = TheLevel;
    const std::string& file = level.levelPath;
    level.baseObjects = ReadLevelText("BaseObjects", "", file);
    level.heightMap = ReadLevelText("HMap", "hmapbig.gif", file);
    level.filter = ReadLevelText("Filter", "Filter01.txt", file);
    ReadFilterFile(level.filter, level.terrain.Filter);
    level.texture = ReadLevelText("Texture", "Terrain01.gif", file);
    level.road = ReadLevelText("Carretera", "TerrainData/carretera.gif", file);
    const char* weather_keys[kWeatherSlots] = {"Weather", "Weather2", "Weather3", "Weather4", "Weather5"};
    for (uint32_t i = 0; i < kWeatherSlots; ++i) level.weather[i] = ReadLevelText(weather_keys[i], "nada", file);
    // Weather is switched on or off in the settings file, not the level file, so one switch covers
    // all levels.
    level.weatherOn = static_cast<int32_t>(GetPrivateProfileIntA(kSettingsSection, "Atmospheric", 1, kSettingsFile));
    level.ambientSound = ReadLevelText("SonidoAmbiente", "nada", file);
    level.markObjectives = ReadLevelInt("MarkObjectives", 1);
    level.initialCamera = ReadLevelInt("CamaraIni", 1);

    TerrainDescriptor& terrain = level.terrain;
    // The descriptor only borrows these characters from TheLevel's strings. If heightMap or
    // texture is assigned again, these pointers must be set again too.
    terrain.HMap = level.heightMap.c_str();
    terrain.Texture = level.texture.c_str();
    terrain.Scale = ReadLevelUnsigned("Scale", "250");
    terrain.YScale = ReadLevelUnsigned("YScale", "8");
    ReadLevelPair("TexOrigin", "0,0", terrain.TexOrigin);
    ReadLevelPair("TexDims", "2000,4000", terrain.TexDims);
    ReadLevelPair("XZRes", "8,16", terrain.XZRes);
    terrain.HWTexSize = ReadLevelUnsigned("HWTexSize", "256");

    level.lightDiffuse = ReadLevelColor("LightDiffuse");
    level.lightSpecular = ReadLevelColor("LightSpecular");
    level.lightAmbient = ReadLevelColor("LightAmbient");
    D3DLIGHT7& sun = level.sunLight;
    sun.dcvDiffuse = ColorValueFromArgb(level.lightDiffuse);
    sun.dcvSpecular = ColorValueFromArgb(level.lightSpecular);
    sun.dcvAmbient = ColorValueFromArgb(level.lightAmbient);
    level.lightColorSum = AddColorsSaturated(level.lightDiffuse, level.lightAmbient);

    // The supplies are kept apart from the vehicle: StartLevel copies them into the player's
    // vehicle each time, so a restarted level begins with the full amounts.
    PlayerSupplies& supplies = ThePlayerSupplies;
    supplies.ap = ReadLevelInt("Armamento_AP", 15);
    supplies.he = ReadLevelInt("Armamento_HE", 10);
    supplies.ph = ReadLevelInt("Armamento_PH", 10);
    supplies.hvap = ReadLevelInt("Armamento_HVAP", 0);
    supplies.fuel = static_cast<float>(ReadLevelInt("Gasofa", 200));
    supplies.health = static_cast<float>(ReadLevelInt("Vida", 10000));
    supplies.airStrikes = ReadLevelInt("Ataques_aereos", 0);

    level.sunAngleDegrees = ReadLevelInt("SunAngle", 45);
    level.sunAngle = SunAngleRadians(level.sunAngleDegrees);
    level.shadowDirection = ShadowDirection(level.sunAngleDegrees);
    // The sun is a directional light; the frame render sets its direction.
    sun.dltType = D3DLIGHT_DIRECTIONAL;
    // At 45 degrees this is about (0.71, -0.71, 0.71), and at 90 degrees nearly straight down. The
    // vector is not of unit length in general: the 45 degree one is about 1.22 long.
    const Vector3 direction{std::cos(level.sunAngle), -std::sin(level.sunAngle), std::cos(level.sunAngle)};
    sun.dvDirection = D3DVECTOR{direction.x, direction.y, direction.z};
}

}  // namespace

std::string ReadLevelText(const char* key, const char* default_value, const std::string& file) {
    char buffer[256];
    GetPrivateProfileStringA(kLevelSection, key, default_value, buffer, sizeof buffer, file.c_str());
    return buffer;
}

float SunAngleRadians(int32_t degrees) { return static_cast<float>(degrees) * kPi / 180.0f; }

Vector3 ShadowDirection(int32_t degrees) {
    // The clamp keeps a very low sun from casting endlessly long shadows: after the halving below,
    // the angle stays between 60 and 120 degrees.
    const float angle = SunAngleRadians(std::clamp(degrees, 30, 150));
    // Halves the distance from the vertical, so shadows are shorter than the sun's real angle
    // would make them. 45 degrees lies 45 from the vertical, becomes 67.5, and gives a direction
    // of about (0.38, -0.92, 0.38).
    float b = (angle - kPi / 2.0f) * 0.5f + kPi / 2.0f;
    // Straight down, the shadow would have no length to lie along.
    if (b == kPi / 2.0f) b -= 0.01f;
    return {std::cos(b), -std::sin(b), std::cos(b)};
}

D3DCOLORVALUE ColorValueFromArgb(uint32_t argb) {
    auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    // The structure wants red, green, blue, alpha, while alpha is the top byte of the colour.
    // 0x80FF4000 becomes red 1.0, green 0.25, blue 0 and alpha 0.5.
    return D3DCOLORVALUE{channel(16), channel(8), channel(0), channel(24)};
}

std::string ReadLevelSetup() {
    std::string error = ReadLevelList();
    if (!error.empty()) return error;
    ReadHandOver();
    TheLevel.levelPath = ChooseLevelFile();
    // An empty path means that even the first level has no file, so the message names that one.
    if (TheLevel.levelPath.empty()) return "Can't find the level file " + LevelFilePath(TheLevel.levelNames[0]);

    // Taken after ChooseLevelFile, which has either confirmed the mission number or set it to 1,
    // so the index lies inside the list.
    const std::string& name = TheLevel.levelNames[size_t(TheMissionState.missionNumber) - 1];
    TheLevel.missionTextPath = "./data/" + name + "-mission.txt";
    // Created without a font (the battle main gives it one later) and
    // without a sound bank, so its texts play no sound. It exists even when
    // the level has no mission text file (then every record is empty): the
    // frame and the loading screen draw from it.
    delete TheMissionTexts;
    TheMissionTexts = new MissionTextSet(IsFile(TheLevel.missionTextPath) ? TheLevel.missionTextPath.c_str() : nullptr,
                                         nullptr, nullptr);
    const std::string& path = TheLevel.levelPath;
    // Level paths end in ".txt", so dropping three characters keeps the dot: "./data/abc.txt"
    // becomes "./data/abc.dat".
    TheLevel.objectsPath = path.substr(0, path.size() - 3) + "dat";
    ReadTerrainKeys();
    // Must follow ReadTerrainKeys, which reads baseObjects from the level file.
    TheLevel.baseObjectsPath = "data/" + TheLevel.baseObjects;
    return "";
}

void ReadDetailSettings() {
    struct DetailKey {
        const char* key;
        int32_t default_value;
        float values[3];
        float* distance;
    };
    LevelGlobals& level = TheLevel;
    // Each row gives the distances for settings 0, 1 and 2 and the TheLevel field that receives
    // the chosen one. LoadLevelTerrain passes terrainDetail to the grid, so a change made after
    // that does not reach the grid by itself.
    const DetailKey keys[] = {
        {"TerrainDetail3D", 1, {0.25f, 0.5f, 1.0f}, &level.terrainDetail},
        {"VehiclesDetail3D", 1, {1000.0f, 4000.0f, 8000.0f}, &level.vehiclesDetail},
        {"Other3D", 1, {1000.0f, 4000.0f, 8000.0f}, &level.otherDetail},
        {"TreeTextureDetail", 2, {-16000.0f, 4000.0f, 10000.0f}, &level.treeDetail},
    };
    for (const DetailKey& key : keys) {
        // Held as unsigned, so a negative setting becomes a huge number and the single test below
        // rejects it. VehiclesDetail3D set to 2 picks 8000; set to 3 it changes nothing.
        const uint32_t value = GetPrivateProfileIntA(kSettingsSection, key.key, key.default_value, kSettingsFile);
        if (value <= 2) *key.distance = key.values[value];
    }
}
