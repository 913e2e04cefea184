// The HUD's weapon panel.
//
// Stand-in until the HUD lands: an empty panel that keeps nothing and draws
// nothing.
#pragma once

#include <cstdint>

class WeaponPanel {
public:
    WeaponPanel();
    virtual ~WeaponPanel();

    // Will keep the silhouette picture of the vehicle's type and its state.
    void SetVehicle(uint32_t picture, uint32_t vehicleState);
    // Will keep the gun's reload timer, the selected shell and the air
    // strikes left.
    void SetGunState(float reload, int32_t kind, uint32_t airStrikes);
    void SetRoundCounts(int32_t ap, int32_t he, int32_t ph, int32_t hvap);
    // Will keep the health (0..99) and the fuel gauge.
    void SetGauges(int32_t health, int32_t fuel);
    // Will set the clock's digits from the mission's time limit in seconds.
    void SetClockDigits(int32_t seconds);
    // Will draw the panel: the compass needles (radians; the marker bearing
    // is +infinity without a marker) and, when armed, the ammunition.
    void Draw(float pointerBearing, float heading, float turretBearing, float markerBearing, int32_t armed);
};

// Created with the level's models, deleted with them.
extern WeaponPanel* TheWeaponPanel;
