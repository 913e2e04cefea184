// The soldiers' billboards: upright camera-facing sprites standing on the
// feet, from the soldier's or the bazooka man's sheet.
#pragma once

#include "battle/simulation/infantry/Soldier.h"
#include "engine/text/FlatPrimitives.h"

enum class SoldierSheet { Soldier, Bazooka };

// The billboard of the soldier's current frame, at his feet; mirrored
// left-right when asked.
Billboard MakeSoldierBillboard(const Soldier& soldier, float width, float height, bool mirrored);
// Queued with the frame's texture; nothing for a frame outside the sheet
// or one whose texture is missing.
void QueueSoldierBillboard(const Soldier& soldier, float width, float height, SoldierSheet sheet,
                           bool mirrored = false);
