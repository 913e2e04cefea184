#include "engine/geometry/MathTypes.h"

#include <algorithm>
#include <cmath>

float Vector2::GetAngle() const {
    constexpr float kTwoPi = 6.2831855f;
    // A vector normalised in float can have |x| a hair above 1; acos would give NaN.
    float angle = std::acos(std::clamp(x, -1.0f, 1.0f));
    return y >= 0.0f ? angle : kTwoPi - angle;
}
