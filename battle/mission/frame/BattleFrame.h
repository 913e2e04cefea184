// The frame's render and mission logic, run once a frame by the frame loop
// after the controls: sky, terrain, objects, the virtual gun, infantry, sea,
// effects, the objective marker, the HUD panel, the mission's course and
// texts, the overlay and the crosshairs; then the object world moves on.
#pragma once

#include <cstdint>

class FrameSink;
class ObjectiveQueries;
struct MissionState;
struct Vehicle;

// The scrolls kept from frame to frame, each in 0..1.
struct BattleFrameState {
    float skyScroll = 0.0f;
    float seaScroll = 0.0f;  // the sea's v; its u stays 0
};

extern BattleFrameState TheBattleFrame;

void ResetBattleFrame();

// The HUD's silhouette of each vehicle type. Types 35 to 38 give 11, past
// the panel's pictures, which then draws none.
constexpr uint8_t kPanelPictures[45] = {0, 1, 10, 6, 6, 6, 5, 5, 4, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                        9, 4, 4, 5, 5, 5, 7, 2, 0, 0, 8, 0, 11, 11, 11, 11, 0, 0, 0, 9, 9, 0};

// The objective marker's size and its height above the target's top.
constexpr float kMarkerSize = 250.0f;

// The HUD panel's feed for the frame: the player's vehicle, gun, rounds
// and gauges, then the panel drawn with the view pointer, the heading, the
// turret's and the marked objective's bearings (+infinity for none).
void FeedWeaponPanel(MissionState& state, Vehicle& player, float markerBearing);

// The frame with the level's objectives and the frame's sink.
void RunBattleFrame();
// The same with other objectives and sink (tests).
void RunBattleFrame(const ObjectiveQueries& objectives, FrameSink& sink);
