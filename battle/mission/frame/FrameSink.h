// What the player's controls and the mission logic send out of the frame:
// sounds and music, texts, the mission's messages, aircraft added to the
// world, the cursor put back or placed, and the level restarted. The battle
// sends them to the engine and the level; tests put a recorder in their
// place.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

struct VehicleEntry;

class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Centred, at volume 64: the channel, or -1.
    virtual int32_t PlaySample(int32_t sample) = 0;
    // Heard from the camera at the point, volume 64: the channel, or -1.
    virtual int32_t PlaySampleAt(int32_t sample, const Vector3& at) = 0;
    virtual void StopSample(int32_t channel) = 0;
    // The music jumps to the order position, row 0.
    virtual void SetMusicPosition(uint32_t order) = 0;

    // The screen font at a point of the 640 x 480 virtual screen.
    virtual void PrintScreenText(float x, float y, const char* text) = 0;
    // The game font on one line, and in a box (fractions of the screen).
    virtual void DrawText(const char* text, float x, float y) = 0;
    virtual void DrawTextBox(const char* text, float x, float y, float width, float height) = 0;
    // A record of the mission texts drawn with the game font, and queued as
    // a message.
    virtual void DrawTextRecord(uint32_t record) = 0;
    virtual void QueueTextRecord(uint32_t record) = 0;

    // An aircraft of the air-strike type added to the world at the ground
    // point, at the strike height, with the aircraft counter as its number:
    // its entry, or null.
    virtual VehicleEntry* AddAircraft(float x, float z, float heading, int32_t number) = 0;
    // The pointer back to the screen's centre.
    virtual void CentreCursor() = 0;
    // The pointer put at a pixel of the display.
    virtual void PlaceCursor(int32_t x, int32_t y) = 0;
    // The level starts again.
    virtual void RestartLevel() = 0;
};

// The battle's own sink: the battle's sound bank, the screen and game fonts,
// the level's mission texts, the object world, the platform's cursor and
// the level start.
FrameSink& BattleFrameSink();

// Where the frame sends everything: the battle's sink unless a test has put
// its own in.
extern FrameSink* TheFrameSink;

// The vehicle type of the air-strike aircraft, and their height.
constexpr uint32_t kAircraftType = 34;
constexpr float kAircraftHeight = 3000.0f;
