// The sample data's music, composed in code and written as XM: the battle
// program's module with its seven level sections and two jingles, and the
// front end's intro and menu modules. Deterministic: the same bytes on
// every run.
#pragma once

#include <cstdint>
#include <string>

#include "XmWriter.h"

XmModule BattleMusic();
XmModule IntroMusic();
XmModule MenuMusic();

// The folder case is on purpose: the programs ask for "Sfx/..." and
// "FICHAS/SFX/...", and the resolver finds these.
constexpr const char* kBattleMusicPath = "sfx/musica_juego.xm";
constexpr const char* kIntroMusicPath = "Fichas/sfx/MENU.XM";
constexpr const char* kMenuMusicPath = "Fichas/sfx/MENU2.XM";

// Where the battle program moves the song: a level start, failure, success.
constexpr uint32_t kLevelStartOrders[7] = {0, 23, 37, 45, 53, 74, 89};
constexpr uint32_t kLastLevelOrder = 110;
constexpr uint32_t kFailureJingleOrder = 111;
constexpr uint32_t kSuccessJingleOrder = 113;

// Writes the three modules under the game folder; false on a write failure.
bool WriteSampleMusic(const std::string& game_folder);
