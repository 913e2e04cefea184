// The sample data's two sound banks, synthesised: short sine, noise and pulse
// bursts with envelopes, and looped rumbles and noise beds. Deterministic:
// every random value comes from fixed seeds.
#pragma once

#include <string>
#include <vector>

#include "SoundBankWriter.h"

// The battle program's bank: samples 0 to 69 at 22050 Hz.
std::vector<SoundBankSample> BattleSounds();
// The front end's bank: 0 page button and arrows, 1 unused, 2 main-menu
// button, 3 hover.
std::vector<SoundBankSample> MenuSounds();

// The folder case is on purpose: the programs ask for "fichas/sfx/..." and
// the resolver finds "Fichas/sfx/...".
constexpr const char* kBattleBankPath = "sfx/pack_sonidos.afx";
constexpr const char* kMenuBankPath = "Fichas/sfx/sonidos.DAT";

// Writes both banks under the game folder; false on a write failure.
bool WriteSampleSoundBanks(const std::string& game_folder);
