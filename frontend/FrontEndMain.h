// The front end's main function: the display from the settings file, the
// probe of the menu resolutions, the sound, one menu session and the
// settings written back. Its result is the process's exit code: 1 start the
// battle program, 0 quit, -1 the display could not start.
#pragma once

#include <cstdint>

class MenuSession;

constexpr uint32_t kMenuResolutionCount = 6;
constexpr uint32_t kMenuDepthCount = 2;
// The resolutions and colour depths the options offer, by index.
constexpr int32_t DisplayModeWidths[kMenuResolutionCount] = {640, 800, 1024, 1152, 1280, 1600};
constexpr int32_t DisplayModeDepths[kMenuDepthCount] = {16, 32};

// The main's globals, zero at process start.
struct FrontEndGlobals {
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;  // (ScreenWidth / 4) * 3
    // [i][j] is 1 when DisplayModeWidths[i] at DisplayModeDepths[j] bits may
    // be chosen.
    uint8_t DisplayModeTable[kMenuResolutionCount][kMenuDepthCount] = {};
    uint32_t FrontEndState = 0;  // the step to run: 0 the sound, 1 the session
    uint8_t QuitFlag = 0;
    int32_t FrontEndExit = 0;
};
extern FrontEndGlobals FrontEnd;
void ResetFrontEndGlobals();
// Every global of the front end back to its process-start value.
void ResetAllFrontEndGlobals();

int32_t FrontEndMain();
// Steps 1 to 13 of the main: the display, the menu's render state, the
// screen font, three black frames and the probe. 0 when the menus can run,
// -1 after the box that says why they cannot.
int32_t StartFrontEndDisplay();
// The render state the menus draw with.
void SetMenuRenderState();
// Fills DisplayModeTable from the display's mode list and render depths.
void ProbeMenuDisplayModes();
// The two steps of the main's loop.
void StartFrontEndSound();
void RunMenuSession();
