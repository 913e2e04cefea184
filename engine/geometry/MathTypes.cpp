#include "engine/geometry/MathTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float Vector2::GetAngle() const {
    // A vector normalised in float can have |x| a hair above 1; acos would give NaN.
    float angle = std::acos(std::clamp(x, -1.0f, 1.0f));
    // The engine stands below the battle and so takes the standard pi, the
    // same float as the battle's own.
    return y >= 0.0f ? angle : 2.0f * std::numbers::pi_v<float> - angle;
}
