#include "engine/MatrixMath.h"

Vector3& TransformPointByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z) {
    const float* e = m.m;
    float rx = x * e[0] + y * e[4] + z * e[8] + e[12];
    float ry = x * e[1] + y * e[5] + z * e[9] + e[13];
    float rz = x * e[2] + y * e[6] + z * e[10] + e[14];
    out = {rx, ry, rz};
    return out;
}

Vector3& RotateVectorByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z) {
    const float* e = m.m;
    float rx = x * e[0] + y * e[4] + z * e[8];
    float ry = x * e[1] + y * e[5] + z * e[9];
    float rz = x * e[2] + y * e[6] + z * e[10];
    out = {rx, ry, rz};
    return out;
}
