/*
 * Forwards what the controls and the mission logic send out to the engine, the object world, the
 * mission texts and the level start. The sink holds no data of its own: its methods look up the
 * battle's globals at the moment of the call, so a font, text set or world that has been replaced
 * is picked up by the next call. Where a method tests its global and finds null, it does nothing
 * or returns null.
 */
#include "battle/mission/frame/FrameSink.h"

#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "engine/display/DisplayDevice.h"
#include "engine/sound/SoundOutput.h"
#include "engine/text/Font.h"
#include "engine/text/ScreenFont.h"
#include "platform/window.h"

namespace {

constexpr int16_t kVolume = 64;
constexpr uint16_t kCentre = 128;

class EngineFrameSink final : public FrameSink {
public:
    int32_t PlaySample(int32_t sample) override { return ::PlaySample(BattleSoundBank, sample, kCentre, kVolume); }
    int32_t PlaySampleAt(int32_t sample, const Vector3& at) override {
        return ::PlaySampleAt(BattleSoundBank, sample, at.x, at.y, at.z, kVolume);
    }
    // The leading :: picks the engine's function; without it the name would find this very method,
    // which would call itself without end.
    void StopSample(int32_t channel) override { ::StopSample(channel); }
    void SetMusicPosition(uint32_t order) override { ::SetMusicPosition(order, 0); }

    void PrintScreenText(float x, float y, const char* text) override { ::PrintScreenText(x, y, text); }
    void DrawText(const char* text, float x, float y) override {
        if (TheBattle.gameFont) TheBattle.gameFont->DrawText(text, x, y);
    }
    void DrawTextBox(const char* text, float x, float y, float width, float height) override {
        if (TheBattle.gameFont) TheBattle.gameFont->DrawTextBox(text, x, y, width, height);
    }
    void DrawTextRecord(uint32_t record) override {
        if (TheMissionTexts && record < kMissionTextRecords) TheMissionTexts->records[record].Draw(TheBattle.gameFont);
    }
    // The queue gets the record's address, with the text set's own font and bank, where
    // DrawTextRecord uses the game font. A number at or past kMissionTextRecords is dropped.
    void QueueTextRecord(uint32_t record) override {
        MissionTextSet* texts = TheMissionTexts;
        if (texts && record < kMissionTextRecords) texts->queue.Push(&texts->records[record], texts->font, texts->bank);
    }

    VehicleEntry* AddAircraft(float x, float z, float heading, int32_t number) override {
        if (!TheObjectWorld) return nullptr;
        return TheObjectWorld->AddVehicle(0, kAircraftType, number, x, kAircraftHeight, z, heading);
    }
    void CentreCursor() override {
        // Halved as integers: a 1024 x 768 display puts the pointer at 512, 384.
        SetCursorPos(static_cast<int>(TheDisplay.width / 2), static_cast<int>(TheDisplay.height / 2));
    }
    void PlaceCursor(int32_t x, int32_t y) override { SetCursorPos(x, y); }
    void RestartLevel() override { RestartLevelOrEnd(); }
};

}  // namespace

FrameSink& BattleFrameSink() {
    // Built on the first call, so TheFrameSink's initialiser below cannot point at a sink that
    // does not exist yet.
    static EngineFrameSink sink;
    return sink;
}

FrameSink* TheFrameSink = &BattleFrameSink();
