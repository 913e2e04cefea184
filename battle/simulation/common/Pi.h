// The one value of pi that the battle compares and wraps angles with, in
// single precision, and its double for whole turns. Angles that are compared
// with each other must be wrapped with the same constants, or a turret aimed
// exactly at a half turn may never report its target reached.
#pragma once

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;  // exact: a power-of-two multiple
