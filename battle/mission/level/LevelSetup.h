// The campaign's level list, the hand-over file and the chosen level's file:
// which level is played, its terrain, light, weather and the player's
// supplies.
#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry/MathTypes.h"
#include "platform/d3d.h"

constexpr const char* kLevelCountFile = "./data/levels.txt";
constexpr const char* kLevelListFile = "./data/levelslist.txt";
constexpr const char* kLevelSection = "Terrain";
constexpr const char* kSettingsSection = "KQ";

// Reads the level list, the hand-over file (creating it when missing), the
// level file and its filter file; creates the mission text set when the
// level has one. Fills the level's values, the player's supplies and the
// campaign's part of the mission state. Returns the text of a fatal data
// error (no usable level list, no level file), empty on success.
std::string ReadLevelSetup();

// The four detail distances of "./conf.ini"; a value outside 0..2 keeps the
// distance as it was.
void ReadDetailSettings();

// A level file's text value, cut at 255 bytes as a 256-byte buffer holds it.
std::string ReadLevelText(const char* key, const char* default_value, const std::string& file);

// The sun: its angle in radians, unclamped, and the direction shadows fall
// in, from the angle clamped to 30..150 degrees.
float SunAngleRadians(int32_t degrees);
Vector3 ShadowDirection(int32_t degrees);
// Each byte of an ARGB colour / 255.
D3DCOLORVALUE ColorValueFromArgb(uint32_t argb);
