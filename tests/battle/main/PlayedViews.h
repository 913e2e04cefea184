// The sample campaign's missions played in process through the frame
// loop's own steps (the input read from the devices, then every step of the
// frame), the pointer where the window's messages would leave it: the
// fixture of the played-view and aim tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "InProcessCampaign.h"
#include "SampleBattle.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/play/FrameInput.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/display/DisplayDevice.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "platform/kernel.h"
#include "support/ScriptedInputDevice.h"

namespace played_views {

inline constexpr int32_t kFrameMs = 50;
inline constexpr int kFramesPerSecond = 1000 / kFrameMs;
inline constexpr int32_t kScreenWidth = 640, kScreenHeight = 480;

// The pointer where the window's last mouse message left it, its buttons
// as they were.
inline void MovePointer(int32_t x, int32_t y) {
    EnterCriticalSection(&InputLock);
    InputEventRing.state.x = x;
    InputEventRing.state.y = y;
    LeaveCriticalSection(&InputLock);
}

inline void SetButtons(uint8_t buttons) {
    EnterCriticalSection(&InputLock);
    InputEventRing.state.buttons = buttons;
    LeaveCriticalSection(&InputLock);
}

// The in-process mission's sink, but for the pointer put back in the middle
// of the screen, as the window puts it when the battle asks.
class CentringSink final : public FrameSink {
public:
    explicit CentringSink(FrameSink& inner) : inner_(inner) {}
    int32_t PlaySample(int32_t sample) override { return inner_.PlaySample(sample); }
    int32_t PlaySampleAt(int32_t sample, const Vector3& at) override { return inner_.PlaySampleAt(sample, at); }
    void StopSample(int32_t channel) override { inner_.StopSample(channel); }
    void SetMusicPosition(uint32_t order) override { inner_.SetMusicPosition(order); }
    void PrintScreenText(float x, float y, const char* text) override { inner_.PrintScreenText(x, y, text); }
    void DrawText(const char* text, float x, float y) override { inner_.DrawText(text, x, y); }
    void DrawTextBox(const char* text, float x, float y, float w, float h) override {
        inner_.DrawTextBox(text, x, y, w, h);
    }
    void DrawTextRecord(uint32_t record) override { inner_.DrawTextRecord(record); }
    void QueueTextRecord(uint32_t record) override { inner_.QueueTextRecord(record); }
    VehicleEntry* AddAircraft(float x, float z, float heading, int32_t number) override {
        return inner_.AddAircraft(x, z, heading, number);
    }
    void CentreCursor() override { MovePointer(kScreenWidth / 2, kScreenHeight / 2); }
    void PlaceCursor(int32_t x, int32_t y) override { MovePointer(x, y); }
    void RestartLevel() override { inner_.RestartLevel(); }

private:
    FrameSink& inner_;
};

class PlayedViews : public sample_battle::InProcessCampaign {
protected:
    void SetUp() override {
        sample_battle::InProcessCampaign::SetUp();
        if (HasFatalFailure()) return;
        InitMouseInput();
        savedKeyboard_ = TheKeyboard;
        TheKeyboard = &keyboard_;
        keyboard_.device = &device_;
        ASSERT_NO_FATAL_FAILURE(Start(1));
        TheDisplay.width = kScreenWidth;
        TheDisplay.height = kScreenHeight;
        TheBattle.overlay = new OverlayScreen;
        MovePointer(kScreenWidth / 2, kScreenHeight / 2);
        SetButtons(0);
    }
    void TearDown() override {
        delete TheBattle.overlay;
        TheBattle.overlay = nullptr;
        keyboard_.device = nullptr;
        TheKeyboard = savedKeyboard_;
        TheDisplay.width = TheDisplay.height = 0;
        DeleteCriticalSection(&InputLock);
        ResetFrameLoop();
        ResetMenuState();
        sample_battle::InProcessCampaign::TearDown();
    }

    Vehicle& Player() { return *sample_battle::Player(); }

    // The mission started in process, its sink centring the pointer.
    void Start(uint32_t mission) {
        std::string error;
        ASSERT_TRUE(sample_battle::StartMission(mission, &error)) << error;
        ASSERT_NE(sample_battle::Player(), nullptr);
        sink_ = std::make_unique<CentringSink>(*TheFrameSink);
        TheFrameSink = sink_.get();
    }

    // Frames of the loop: what the devices give, then the frame's steps.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            TheDisplay.frame_time = kFrameMs;
            RunFrameSteps(ReadFrameInput());
        }
    }
    void Type(uint8_t key) { keyboard_.PushChar(key); }
    // Escape down for the read that opens the menu and the frame's first
    // read of its wait, then up.
    void PressEscape() { escapeReads_ = 2; }

    std::set<uint32_t> held_;
    int escapeReads_ = 0;
    test_support::ScriptedInputDevice device_{[this](int, void* data) {
        auto* keys = static_cast<uint8_t*>(data);
        for (uint32_t key : held_) keys[key] = 0x80;
        if (escapeReads_ > 0) {
            keys[DIK_ESCAPE] = 0x80;
            --escapeReads_;
        }
    }};
    Keyboard keyboard_;
    Keyboard* savedKeyboard_ = nullptr;
    std::unique_ptr<CentringSink> sink_;
};

// What a pause must give back: the aim, and where the turret and gun stand.
struct Aim {
    float yaw, pitch, turret, gun;
};

inline Aim CurrentAim(const Vehicle& player) {
    return {TheMissionState.aimYaw, TheMissionState.aimPitch, player.turretAngle, player.gunElevation};
}

inline ::testing::AssertionResult SameAim(const Aim& now, const Aim& before) {
    if (now.yaw == before.yaw && now.pitch == before.pitch && now.turret == before.turret && now.gun == before.gun) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "aim " << now.yaw << ", " << now.pitch << ", turret " << now.turret
                                         << ", gun " << now.gun << " instead of " << before.yaw << ", " << before.pitch
                                         << ", " << before.turret << ", " << before.gun;
}

}  // namespace played_views
