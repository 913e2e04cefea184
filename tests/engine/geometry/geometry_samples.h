// Seeded sample shapes for the geometry tests and the collision benchmark.
// mt19937's sequence is fixed by the standard and the mapping to doubles is
// our own, so every run and every machine sees the same cases.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"

class SampleSource {
public:
    explicit SampleSource(uint32_t seed) : engine_(seed) {}

    // Uniform in [low, high).
    double Uniform(double low, double high) {
        return low + (high - low) * (double(engine_()) * (1.0 / 4294967296.0));
    }
    float UniformF(double low, double high) { return float(Uniform(low, high)); }

    Vector3 Point(double extent) {
        return {UniformF(-extent, extent), UniformF(-extent, extent), UniformF(-extent, extent)};
    }

    // The rows of a random rotation, from a random unit quaternion.
    void Rotation(double rows[3][3]) {
        double w, x, y, z, length;
        do {
            w = Uniform(-1, 1);
            x = Uniform(-1, 1);
            y = Uniform(-1, 1);
            z = Uniform(-1, 1);
            length = std::sqrt(w * w + x * x + y * y + z * z);
        } while (length < 0.1 || length > 1.0);
        w /= length;
        x /= length;
        y /= length;
        z /= length;
        const double r[3][3] = {
            {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)},
        };
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) rows[i][j] = r[i][j];
        }
    }

    OrientedBox Box(double centreExtent, double minHalf, double maxHalf) {
        OrientedBox box;
        box.centre = Point(centreExtent);
        double rows[3][3];
        Rotation(rows);
        for (int i = 0; i < 3; ++i) {
            box.axis[i] = {float(rows[i][0]), float(rows[i][1]), float(rows[i][2])};
            box.half_size[i] = UniformF(minHalf, maxHalf);
        }
        return box;
    }

    // A rigid motion as a Matrix4: a random rotation and a translation.
    Matrix4 RigidMatrix(double translationExtent) {
        double rows[3][3];
        Rotation(rows);
        Matrix4 m = {};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = float(rows[i][j]);
        }
        Vector3 t = Point(translationExtent);
        m.m[12] = t.x;
        m.m[13] = t.y;
        m.m[14] = t.z;
        m.m[15] = 1.0f;
        return m;
    }

    // A ground rectangle with V = (U.z, -U.x).
    OrientedRect Rect(double centreExtent, double minHalf, double maxHalf) {
        OrientedRect rect;
        rect.centre = {UniformF(-centreExtent, centreExtent), UniformF(-centreExtent, centreExtent)};
        double angle = Uniform(0.0, 6.283185307179586);
        rect.u = {float(std::cos(angle)), float(std::sin(angle))};
        rect.v = {rect.u.y, -rect.u.x};
        rect.half_u = UniformF(minHalf, maxHalf);
        rect.half_v = UniformF(minHalf, maxHalf);
        return rect;
    }

private:
    std::mt19937 engine_;
};
