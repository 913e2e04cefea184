// The battle's sound bank, "sfx/pack_sonidos.afx": the battle main loads it
// at start and frees it at the end, and both halves of the battle play their
// samples from it. Null plays nothing.
#pragma once

class SoundBank;

extern SoundBank* BattleSoundBank;
