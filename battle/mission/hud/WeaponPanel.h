// The HUD's weapon panel.
//
// Stand-in until the HUD lands: an empty panel that draws nothing.
#pragma once

class WeaponPanel {
public:
    WeaponPanel();
    virtual ~WeaponPanel();
};

// Created with the level's models, deleted with them.
extern WeaponPanel* TheWeaponPanel;
