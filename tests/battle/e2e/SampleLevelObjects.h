// A sample level's objects file as the build writes it, from the level's own
// source on the sample terrain, with the name and offset of every field, so
// that a test can damage or extend the very file the campaign plays.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "FloatingTypes.h"
#include "LevelObjectsSource.h"
#include "ObjectsFileWriter.h"
#include "engine/terrain/TerrainCore.h"

namespace sample_level_objects {

// The level file's "SeaLevel" (200 without one), as the sample-data builder
// reads it.
inline float SeaLevelOf(const std::string& levelFile) {
    std::ifstream in(levelFile);
    std::string line;
    float level = 200.0f;
    while (std::getline(in, line))
        if (line.rfind("SeaLevel=", 0) == 0) level = std::strtof(line.c_str() + 9, nullptr);
    return level;
}

// The description of "data/<level>.dat" from "levels/<level>.kfg" under the
// sample sources.
inline ObjectsFileDescription Describe(const std::string& sources, const std::string& level) {
    TerrainCore terrain;
    EXPECT_TRUE(level_objects::BuildSampleTerrain(terrain));
    level_objects::LevelGround ground;
    ground.terrain = &terrain;
    ground.seaLevel = SeaLevelOf(sources + "/data/" + level + ".txt");
    std::string error;
    EXPECT_TRUE(level_objects::ReadFloatingTypes(sources, &ground.floatingTypes, &error)) << error;
    ObjectsFileDescription description;
    EXPECT_TRUE(level_objects::ReadLevelSource(sources + "/levels/" + level + ".kfg", ground, &description, &error))
        << error;
    return description;
}

inline std::string Bytes(const ObjectsFileBytes& image) { return std::string(image.bytes.begin(), image.bytes.end()); }

}  // namespace sample_level_objects
