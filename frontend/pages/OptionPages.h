// The option screens' row tables and text files.
#pragma once

#include <cstdint>

#include "frontend/menu/Menu.h"

// Each count sizes its table and also bounds the page's row loop. Too small a count does not
// compile, but one too large leaves zeroed rows at the table's end, so change both together.
constexpr uint32_t kBasicVideoRowCount = 7;
constexpr uint32_t kAdvancedVideoRowCount = 12;
constexpr uint32_t kAudioRowCount = 3;
constexpr uint32_t kMouseRowCount = 3;
constexpr uint32_t kGameRowCount = 5;

extern const OptionRowPlace BasicVideoRows[kBasicVideoRowCount];
extern const OptionRowPlace AdvancedVideoRows[kAdvancedVideoRowCount];
extern const OptionRowPlace AudioRows[kAudioRowCount];
extern const OptionRowPlace MouseRows[kMouseRowCount];
extern const OptionRowPlace GameRows[kGameRowCount];

// The lines of a file follow the order of its row table, since the labels are drawn as one block.
constexpr const char* kBasicVideoText = "./fichas/txt/options/op_video.txt";
constexpr const char* kAdvancedVideoText = "./fichas/txt/options/OP_Video_Advanced.txt";
constexpr const char* kAudioText = "./fichas/txt/options/op_Audio.txt";
constexpr const char* kMouseText = "./fichas/txt/options/OP_CONTROLS_MOUSE.txt";
constexpr const char* kGameText = "./fichas/txt/options/OP_GAME.txt";
