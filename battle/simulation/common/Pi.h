// The one value of pi that the battle's angle comparisons and wraps use, in
// single and in double precision, so that a wrap at pi and a test against pi
// agree to the last bit. Two pi is 2 * kPi, exact in either precision.
#pragma once

constexpr float kPi = 3.14159265358979323846f;
constexpr double kPiDouble = 3.14159265358979323846;
