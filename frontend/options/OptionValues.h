// The player's settings: section "KQ" of the settings file shared with the
// battle program. The front end reads the thirty keys when a menu session
// starts and writes them all back, in one replacement of the file, when it
// ends.
#pragma once

#include <cstdint>

#include "frontend/menu/Menu.h"

// The one settings file; the name is looked up in the working folder.
constexpr const char* kSettingsFile = "./conf.ini";
constexpr const char* kSettingsSection = "KQ";
constexpr uint32_t kSettingsKeyCount = 30;

// One key of the section and the value it fills.
struct SettingKey {
    const char* key;
    int32_t OptionValues::*value;
    int32_t default_value;
};

// In the order the reader fills them, and in the order they are written.
extern const SettingKey SettingsReadOrder[kSettingsKeyCount];
extern const SettingKey SettingsWriteOrder[kSettingsKeyCount];

// The values a missing file gives (the two in-memory shadow levels 0).
OptionValues DefaultOptionValues();

// Reads the thirty keys (a missing file, key or number gives its default;
// the reader's unsigned result is taken as the bits stand), finds the three
// indexes (no match gives 0) and applies the music volume.
void LoadOptions(OptionValues& values);
// The thirty keys as decimal text, the width and the depths as their
// indexes select them. False when the file could not be written.
bool SaveOptions(const OptionValues& values);

// The music volume (0..10) applied to the mixer, which works in 0..64.
void ApplyMusicVolume(int32_t volume);

// The defaults buttons, page by page.
void ResetVideoOptions(OptionValues& values);
void ResetAudioOptions(OptionValues& values);
void ResetMouseOptions(OptionValues& values);
void ResetGameOptions(OptionValues& values);
