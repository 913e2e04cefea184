/*
 * Transforms points and directions and inverts rigid matrices, building each result in locals
 * before out is written.
 */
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

Matrix4& InvertRigidMatrix(Matrix4& out, const Matrix4& in) {
    const float* e = in.m;
    Matrix4 inverse;
    float* r = inverse.m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i * 4 + j] = e[j * 4 + i];
        r[i * 4 + 3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j) {
        // The rows of r already hold the transposed rotation here, so this must follow the loop
        // above. With no rotation, a translation of (5, 0, 2) becomes (-5, 0, -2). Scale or shear
        // in the input would give a wrong inverse.
        r[12 + j] = -(e[12] * r[j] + e[13] * r[4 + j] + e[14] * r[8 + j]);
    }
    r[15] = 1.0f;
    out = inverse;
    return out;
}
