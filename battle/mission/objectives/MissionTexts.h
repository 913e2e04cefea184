// The mission texts of a level: the briefing, the objective texts and the
// messages, read from "./data/<level>-mission.txt".
//
// Stand-in until the mission texts land: a set reads nothing and draws
// nothing.
#pragma once

#include <cstdint>

class Font;
class SoundBank;

struct TextRecord {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    uint32_t displayTime = 0;
    int32_t sound = -1;
    char* text = nullptr;

    // Will draw the text in the record's box; the display time.
    uint32_t Draw(const Font* font) const;
};

// The messages waiting to be shown, one at a time, each for its record's
// display time.
class MessageQueue {
public:
    // Will append a message of the record; when it is the only one, its
    // sound plays at once.
    void Push(const TextRecord* record, Font* font, SoundBank* bank);
    // Will draw the oldest message and age it by the frame time; a message
    // whose time runs out is removed and the next one's sound plays.
    void Update();
};

constexpr uint32_t kMissionTextRecords = 355;
constexpr uint32_t kBriefingRecord = 0;

class MissionTextSet {
public:
    // Will read the file when it can be opened.
    MissionTextSet(const char* path, Font* font, SoundBank* bank);

    // Will draw "MISSION #n" in the box of the briefing record.
    void DrawTitle(uint32_t missionNumber) const;

    TextRecord records[kMissionTextRecords];
    SoundBank* bank;
    Font* font;
    MessageQueue queue;
};

// The level's set, created by the level setup when the level has a mission
// text file; null otherwise.
extern MissionTextSet* TheMissionTexts;
