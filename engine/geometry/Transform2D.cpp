#include "engine/geometry/Transform2D.h"

#include <cmath>

void Transform2D::SetIdentity() {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m[row][col] = row == col ? 1.0f : 0.0f;
    }
}

Vector2* Transform2D::TransformPoint(Vector2* out, const Vector2* in) const {
    float x = in->x * m[0][0] + in->y * m[1][0] + m[2][0];
    float y = in->x * m[0][1] + in->y * m[1][1] + m[2][1];
    *out = {x, y};
    return out;
}

Vector2* Transform2D::TransformDirection(Vector2* out, const Vector2* in) const {
    float x = in->x * m[0][0] + in->y * m[1][0];
    float y = in->x * m[0][1] + in->y * m[1][1];
    *out = {x, y};
    return out;
}

float* Transform2D::TransformVector3(float out[3], const float in[3]) const {
    float result[3];
    for (int col = 0; col < 3; ++col) {
        result[col] = in[0] * m[0][col] + in[1] * m[1][col] + in[2] * m[2][col];
    }
    for (int col = 0; col < 3; ++col) out[col] = result[col];
    return out;
}

void Transform2D::Translate(float tx, float ty) {
    for (int col = 0; col < 3; ++col) m[2][col] += tx * m[0][col] + ty * m[1][col];
}

void Transform2D::Rotate(float a) {
    float c = std::cos(a);
    float s = std::sin(a);
    for (auto& row : m) {
        float x = row[0];
        float y = row[1];
        row[0] = x * c - y * s;
        row[1] = x * s + y * c;
    }
}

void Transform2D::Scale(float sx, float sy) {
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
    }
}
