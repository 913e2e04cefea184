// What the menu machine's screens share with the session and the tests: the
// music of the intro and of the menus, the intro text's file and the
// arrival's door table.
#pragma once

#include <cstdint>

constexpr const char* kIntroMusic = "FICHAS/SFX/MENU.XM";
constexpr const char* kMenuMusic = "FICHAS/SFX/MENU2.XM";
constexpr const char* kIntroTextFile = "./fichas/txt/Korvale intro.txt";

// The doors' closing on arrival: one value a frame, not scaled by time.
constexpr float kArrivalDoorTable[] = {0.041f,  0.082f,  0.123f,  0.164f,  0.205f,  0.246f,
                                       0.287f,  0.328f,  0.3646f, 0.3969f, 0.4248f, 0.4483f,
                                       0.4675f, 0.4823f, 0.4923f, 0.4993f, 0.5003f};
constexpr uint32_t kArrivalDoorSteps = sizeof(kArrivalDoorTable) / sizeof(kArrivalDoorTable[0]);
