// The battle program's main function: start-up, the frame loop and teardown,
// and the game objects that live for the whole run.
#pragma once

#include <cstdint>
#include <string>

class Font;
class Mouse;
class OverlayScreen;
struct TextureFormat;

struct BattleObjects {
    Mouse* mouse = nullptr;
    Font* gameFont = nullptr;  // "miscelanea/fuente con sombra", also the mission texts'
    OverlayScreen* overlay = nullptr;
    TextureFormat* textureFormats = nullptr;  // the device's list
    // Where the frame loop puts the cursor back every frame.
    float screenCentreX = 0.0f;
    float screenCentreY = 0.0f;
};

extern BattleObjects TheBattle;

// The exit codes the launcher reads: 1 starts the battle program again for
// the next mission, anything else returns to the front end.
enum BattleExit : int32_t {
    BattleExitFailure = -1,
    BattleExitLeft = 0,
    BattleExitAccomplished = 1,
};

// The game thread's main function: the process exit code.
int BattleMain();

// Section "KQ" of "./conf.ini" into the settings, in the order of the
// settings table, the detail distances among them; then "Difficulty" with
// the health scaling of the player's supplies, the pick-up values and
// "MipMapping". Every value is read as unsigned.
void ReadBattleSettings();

// Every vehicle type and map-object type has its effect definitions bound:
// empty, or the text of the fatal error naming the first unbound type.
std::string CheckDefinitions();

// After the loading screen's click: the level's ambient loop ("SonidoAmbiente"
// "grillos", "lluvia", "viento", "pajaros" or "gaviotas", compared exactly)
// and the first camera mode ("CamaraIni"); the pointer goes back to the
// middle of the screen.
void BeginPlay();

// A level that cannot be played (no player's vehicle, or an objects file
// whose reading broke off): the box names the file (the one that broke off),
// and the result is -1. Nothing is written: the campaign stays where it was.
int RefuseLevel();

// After the frame loop: the mission number, the score (the score at start
// when the player left through the menu) and the outcome into the hand-over
// file; the exit code, 1 only for an accomplished mission whose hand-over
// was written. A write that fails is reported. A run whose restart could
// not load the level writes nothing and is refused.
int WriteOutcome();

// Every battle record back to its process-start values (tests start from it).
void ResetBattleState();
