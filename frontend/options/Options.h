// The option values' captions and the preset rules that tie the basic video
// options to the detailed ones.
#pragma once

#include <string>

#include "frontend/menu/Menu.h"

// The text a row's value box shows.
std::string OptionCaption(OptionRow row, const OptionValues& values);
// The basic page pushes its presets into the detailed values.
void ApplyVideoPresets(OptionValues& values);
// The advanced page recomputes the presets from the detailed values.
void DeriveVideoPresets(OptionValues& values);
