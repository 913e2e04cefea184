// The mission texts of a level, read from "./data/<level>-mission.txt": the
// briefing, each objective group's objective, success and failure texts,
// and custom messages, each with its box on the screen, a display time and
// a sound; and the queue of timed messages that shows them one at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "battle/simulation/common/LinkedList.h"

class Font;
class SoundBank;

struct TextRecord {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // fractions of the screen
    uint32_t displayTime = 0;  // ms a queued message stays
    int32_t sound = -1;        // sample of the sound bank, -1 none
    char* text = nullptr;      // owned by the set; null draws nothing

    // Draws the text in the record's box; the display time.
    uint32_t Draw(const Font* font) const;
    // Plays the sound centred at volume 64 when there are a bank and a sound.
    void PlaySound(SoundBank* bank) const;
};

// One message waiting in the queue.
struct QueuedMessage {
    QueuedMessage* next = nullptr;
    const TextRecord* record = nullptr;
    Font* font = nullptr;
    // Signed and wide: a display time of 2^31 ms or more stays positive,
    // and the message goes once the time is below 0.
    int64_t remaining = 0;
    SoundBank* bank = nullptr;
};

// The messages waiting to be shown, one at a time, each for its record's
// display time. It runs on screen time: paused frames age it too.
class MessageQueue {
public:
    MessageQueue() = default;
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Appends a message of the record; when it is the only one, its sound
    // plays at once.
    void Push(const TextRecord* record, Font* font, SoundBank* bank);
    // Draws the oldest message and ages it by the frame time; a message whose
    // time goes below 0 is removed and the next one's sound plays.
    void Update();

    const QueuedMessage* Head() const { return messages_.head; }
    uint32_t Count() const { return messages_.count; }

private:
    LinkedList<QueuedMessage> messages_;
};

constexpr uint32_t kMissionTextRecords = 355;
constexpr uint32_t kBriefingRecord = 0;
constexpr uint32_t kMissionSuccessRecord = 1;
constexpr uint32_t kMissionFailureRecord = 2;
constexpr uint32_t kObjectiveTextFirst = 3;
constexpr uint32_t kObjectiveSuccessFirst = 35;
constexpr uint32_t kObjectiveFailureFirst = 67;
constexpr uint32_t kCustomMessageFirst = 99;
constexpr uint32_t kCustomMessages = 256;
// The longest text a record keeps, and the longest line the reader takes at
// once (a longer one is read as several).
constexpr size_t kMissionTextLimit = 16383;
constexpr size_t kMissionLineLimit = 8191;

class MissionTextSet {
public:
    // Every record at its defaults and an empty queue; then the file when it
    // can be opened. A missing or unreadable file leaves every record empty.
    MissionTextSet(const char* path, Font* font, SoundBank* bank);
    ~MissionTextSet();
    MissionTextSet(const MissionTextSet&) = delete;
    MissionTextSet& operator=(const MissionTextSet&) = delete;

    // Reads the records from the stream (the constructor's reader).
    void Read(FILE* file);
    // Draws "MISSION #n" right-aligned in the briefing's box (loading screen).
    void DrawTitle(uint32_t missionNumber) const;
    // 0..6 for the keywords in the order of the records, else -1.
    static int32_t ParseKeyword(const char* word);

    TextRecord records[kMissionTextRecords];
    SoundBank* bank;
    Font* font;
    MessageQueue queue;
};

// The level's set, created by the level setup (empty when the level has no
// mission text file); it lives for the whole run.
extern MissionTextSet* TheMissionTexts;
