// The level's values: the campaign's level names, the chosen level's files,
// the keys of its section "Terrain", the sun light with the shadow direction
// and the light colour sum, the four detail distances, the terrain, and the
// fixed materials of the frame's passes. The level setup fills it once per
// run; the simulation reads the shadow direction, the light colour sum and
// the distances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry/MathTypes.h"
#include "engine/terrain/TerrainDescriptor.h"
#include "platform/d3d.h"

class TerrainGrid;

constexpr uint32_t kWeatherSlots = 5;

struct LevelGlobals {
    // "./data/levelslist.txt", in order: level k is levelNames[k - 1].
    std::vector<std::string> levelNames;
    std::string levelPath;        // "./data/<name>.txt"
    std::string missionTextPath;  // "./data/<name>-mission.txt"
    std::string objectsPath;      // the level path with "dat" for "txt"
    std::string baseObjectsPath;  // "data/" + "BaseObjects"

    // Section "Terrain": texts as read (at most 255 bytes each).
    std::string baseObjects;
    std::string heightMap = "hmapbig.gif";
    std::string filter = "Filter01.txt";
    std::string texture = "Terrain01.gif";
    std::string road = "TerrainData/carretera.gif";  // "Carretera"
    std::string weather[kWeatherSlots] = {"nada", "nada", "nada", "nada", "nada"};
    std::string ambientSound = "nada";  // "SonidoAmbiente"
    int32_t markObjectives = 1;
    int32_t initialCamera = 1;  // "CamaraIni"
    // The terrain's descriptor; HMap and Texture point into the strings above.
    TerrainDescriptor terrain;
    uint32_t lightDiffuse = 0xFFFFFFFFu;
    uint32_t lightSpecular = 0xFFFFFFFFu;
    uint32_t lightAmbient = 0xFFFFFFFFu;
    int32_t sunAngleDegrees = 45;
    // "Atmospheric" of "./conf.ini": the weather emitters start.
    int32_t weatherOn = 1;

    // Derived from the keys.
    D3DLIGHT7 sunLight{};
    float sunAngle = 0.0f;            // radians, unclamped
    Vector3 shadowDirection{};        // (cos b, -sin b, cos b)
    uint32_t lightColorSum = 0;       // diffuse + ambient, each channel saturated

    // Read by the render set-up and the level models.
    float fogNear = 1000.0f;
    float fogFar = 14000.0f;
    float skyFogNear = 5000.0f;
    float skyFogFar = 14000.0f;
    uint32_t fogColor = 0xFFFFFFFFu;
    uint32_t skyFogColor = 0xFFFFFFFFu;
    std::string sky = "cielo.3db";
    std::string sea = "mar.3db";
    int32_t seaLevel = 200;
    int32_t timeLimit = -1;  // "Time", s

    // The detail distances of "./conf.ini"; 0 until a valid value is read.
    float terrainDetail = 0.0f;   // the terrain's level-of-detail threshold
    float vehiclesDetail = 0.0f;  // beyond it vehicles use their low-detail models
    float otherDetail = 0.0f;     // the same for map objects
    float treeDetail = 0.0f;      // a second distance for plants

    TerrainGrid* terrainGrid = nullptr;

    // The fixed materials of the frame's passes.
    D3DMATERIAL7 sceneMaterial{};   // white, no emission
    D3DMATERIAL7 effectMaterial{};  // white, the emission's alpha 0: the blended passes
};

extern LevelGlobals TheLevel;

// Back to the process-start values. The terrain, if any, is its owner's to
// delete first.
void ResetLevelGlobals();
