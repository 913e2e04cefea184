// What the option rows do: the change an arrow makes, the caption of a
// value, and the presets that tie the basic video options to the detailed
// ones.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/FrontEndMain.h"
#include "frontend/menu/Menu.h"

// [i][j] nonzero: DisplayModeWidths[i] at DisplayModeDepths[j] bits may be chosen.
using DisplayModeAvailability = uint8_t[kMenuResolutionCount][kMenuDepthCount];

// The change of a row for its left (direction < 0) or right arrow. The
// resolution and colour depth rows skip what the display does not offer;
// the presets leave "CUSTOM" for their ends; every result lies in the row's
// range. A music volume change is heard at once.
void ChangeOptionValue(OptionValues& values, OptionRow row, int32_t direction, const DisplayModeAvailability& modes);

// The text a row's value box shows; empty for a value outside its caption
// table, and for the crosshair, which the page shows as its pictures. A
// number outside its row's range shows as the range's nearer end.
std::string OptionCaption(OptionRow row, const OptionValues& values);

// The basic page pushes its presets into the detailed values ("CUSTOM", or a
// preset outside its table, leaves them alone).
void ApplyVideoPresets(OptionValues& values);
// The advanced page recomputes the presets from the detailed values; a
// combination that matches no preset gives "CUSTOM".
void DeriveVideoPresets(OptionValues& values);

// The presets' "CUSTOM" values.
constexpr int32_t kTextureDetailCustom = 5;
constexpr int32_t kDetail3DCustom = 3;
constexpr int32_t kShadowsCustom = 4;
