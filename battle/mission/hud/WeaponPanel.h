// The HUD's weapon panel, drawn over the 3D view: in the top-left corner a
// compass ring that turns with the vehicle, the vehicle's silhouette with a
// turret that turns with the gun, the view pointer and the objective marker
// on the ring, two gauges and the mission clock; in the bottom-right corner
// the ammunition panel, whose strip of the selected shell slides out when
// the gun fires or the shell changes and back in during the reload; and
// the air-strike and high-velocity-shell counters at the bottom.
#pragma once

#include <cstdint>

#include "engine/geometry/Transform2D.h"

struct IDirectDrawSurface7;

enum PanelState : int32_t {
    PanelReloading = 1,
    PanelReady = 2,
    PanelFiring = 3,
    PanelChanging = 4,
};

// The mission clock's value that hides the clock.
constexpr uint32_t kHiddenClock = 0xFFFFFFFFu;

class WeaponPanel {
public:
    WeaponPanel();
    virtual ~WeaponPanel();

    // The two images (the strips, icons and silhouettes; the compass,
    // gauges, digits and frames). Null draws untextured quads.
    void SetTextures(IDirectDrawSurface7* hud01, IDirectDrawSurface7* hud02);
    // The silhouette picture of the vehicle's type and the vehicle's state
    // (3 hides the view pointer).
    void SetVehicle(uint32_t picture, uint32_t vehicleState);
    // Every frame: the gun's reload timer, the selected shell and the air
    // strikes left. A longer reload of the shown kind starts the firing
    // slide, another kind the change.
    void SetGunState(float reload, int32_t kind, uint32_t airStrikes);
    void SetRoundCounts(int32_t ap, int32_t he, int32_t ph, int32_t hvap);
    // The health (0..99) and the fuel gauge, eased toward at 50 a second.
    void SetGauges(int32_t valueA, int32_t valueB);
    // The mission clock in seconds; -1 hides it.
    void SetClock(int32_t seconds);
    // The clock's digits from seconds, shown at most as 99:59.
    void SetClockDigits(int32_t seconds);
    // The digits of the shell counts, each shown as 00..99.
    void SetCountDigits();
    // Radians; the marker bearing is +infinity without a marker; armed = 0
    // leaves out the ammunition panel and the HVAP counter.
    void Draw(float pointerBearing, float heading, float turretBearing, float markerBearing, int32_t armed);
    // The bottom-right panel: moves the strip by the last frame's time.
    void DrawAmmoPanel();

    int32_t panelState = PanelReady;
    int32_t shownKind = 0;
    int32_t pendingKind = 0;
    uint32_t airStrikes = 0;
    uint32_t picture = 0;
    float gaugeAngleA = -1.0f, gaugeAngleB = -1.0f;
    float gaugeValueA = -1.0f, gaugeValueB = -1.0f;
    float stripY = 0.0f;
    float stripX = 0.0f;
    float reload = 0.0f;
    float slideSpeed = 0.0f;
    uint32_t vehicleState = 0;
    uint32_t clock = kHiddenClock;
    uint32_t busy = 0;
    int32_t shellCounts[4] = {};  // AP, HE, PH, HVAP
    uint8_t clockDigits[4] = {};  // minute units, minute tens, second units, second tens
    uint8_t countDigits[8] = {};  // units and tens of each count
    IDirectDrawSurface7* hud01 = nullptr;
    IDirectDrawSurface7* hud02 = nullptr;

private:
    float KindStripU() const;
    void DrawStrip(float x, float width, float uL);
    void DrawGauges();
};

// Binds the texture on stage 0 with clamped addressing, draws the quad
// (x, y its top-left corner) and sets the addressing back to wrap.
void DrawHudQuad(IDirectDrawSurface7* texture, float x, float y, float width, float height, float uL, float vT,
                 float uR, float vB, uint32_t colour, float depth);
// The same turned by the transform about the centre x, y.
void DrawRotatedHudQuad(IDirectDrawSurface7* texture, const Transform2D& transform, float x, float y, float width,
                        float height, float uL, float vT, float uR, float vB, uint32_t colour, float depth);

// Created with the level's models, deleted with them.
extern WeaponPanel* TheWeaponPanel;
