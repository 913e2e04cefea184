/*
 * Builds, combines and applies 4x4 matrices held as sixteen floats, row by row. Points are row
 * vectors multiplied from the left, so rows 0 to 2 are the images of the axes and elements 12 to
 * 14 hold the translation. In a product the left matrix therefore acts first, which is why changes
 * to rows act before the existing transform and changes to columns or to the translation act after
 * it. No state is kept between calls; results go to the caller's output.
 */
#include "engine/pipeline/MatrixMath.h"

#include <cmath>

namespace {

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The length must not be zero, since it is the divisor.
Vector3 Normalised(const Vector3& v) {
    const float length = Length(v);
    return {v.x / length, v.y / length, v.z / length};
}

Vector3 CrossOf(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void SetRow(Matrix4& m, uint32_t row, const Vector3& v) {
    m.m[row * 4 + 0] = v.x;
    m.m[row * 4 + 1] = v.y;
    m.m[row * 4 + 2] = v.z;
}

// Column 3 of rows 0 to 2 zero, and row 3 = -(in row 3 * out's 3x3).
void FinishInverse(Matrix4& out, const float* in_translation) {
    // The 3x3 part of out must already hold its inverse, because the translation row is computed
    // from it. in_translation must not point into out.
    float* r = out.m;
    for (int i = 0; i < 3; ++i) r[i * 4 + 3] = 0.0f;
    for (int j = 0; j < 3; ++j) {
        r[12 + j] = -(in_translation[0] * r[j] + in_translation[1] * r[4 + j] + in_translation[2] * r[8 + j]);
    }
    r[15] = 1.0f;
}

}  // namespace

// The w of the result is not computed, so a matrix with a projective column 3 needs
// TransformPoint4 and a divide by w.
Vector3& TransformPointByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z) {
    const float* e = m.m;
    float rx = x * e[0] + y * e[4] + z * e[8] + e[12];
    float ry = x * e[1] + y * e[5] + z * e[9] + e[13];
    float rz = x * e[2] + y * e[6] + z * e[10] + e[14];
    out = {rx, ry, rz};
    return out;
}

Vector3& ApplyMatrixToPoint(Vector3& out, const Matrix4& m, float x, float y, float z) {
    return TransformPointByMatrix(out, m, x, y, z);
}

// Leaves out the translation row, as a direction has no position. Any scale in the matrix still
// changes the length.
Vector3& RotateVectorByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z) {
    const float* e = m.m;
    float rx = x * e[0] + y * e[4] + z * e[8];
    float ry = x * e[1] + y * e[5] + z * e[9];
    float rz = x * e[2] + y * e[6] + z * e[10];
    out = {rx, ry, rz};
    return out;
}

Vector3& ApplyMatrixToDirection(Vector3& out, const Matrix4& m, float x, float y, float z) {
    return RotateVectorByMatrix(out, m, x, y, z);
}

float* TransformPoint4(float out[4], const Matrix4& m, float x, float y, float z) {
    const float* e = m.m;
    // Written element by element while m is still being read, so out must not overlap the matrix.
    for (int j = 0; j < 4; ++j) out[j] = x * e[j] + y * e[4 + j] + z * e[8 + j] + e[12 + j];
    return out;
}

// Holds only for a 3x3 part of orthonormal rows, whose inverse is its transpose. With a scale of 2
// the transpose would keep 2 where the inverse needs 0.5; use InvertAffineMatrix there.
Matrix4& InvertRigidMatrix(Matrix4& out, const Matrix4& in) {
    const float* e = in.m;
    Matrix4 inverse;
    float* r = inverse.m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i * 4 + j] = e[j * 4 + i];
    }
    FinishInverse(inverse, e + 12);
    out = inverse;
    return out;
}

// Allows scale and shear, but the 3x3 part must have a nonzero determinant and column 3 is taken
// as 0, 0, 0, 1.
Matrix4& InvertAffineMatrix(Matrix4& out, const Matrix4& in) {
    const float* e = in.m;
    // Cofactors of the 3x3 part, already transposed (the adjugate).
    const float c00 = e[5] * e[10] - e[6] * e[9];
    const float c01 = e[2] * e[9] - e[1] * e[10];
    const float c02 = e[1] * e[6] - e[2] * e[5];
    const float c10 = e[6] * e[8] - e[4] * e[10];
    const float c11 = e[0] * e[10] - e[2] * e[8];
    const float c12 = e[2] * e[4] - e[0] * e[6];
    const float c20 = e[4] * e[9] - e[5] * e[8];
    const float c21 = e[1] * e[8] - e[0] * e[9];
    const float c22 = e[0] * e[5] - e[1] * e[4];
    // Expansion along the first input row, whose cofactors lie in column 0 of the transposed set.
    const float determinant = e[0] * c00 + e[1] * c10 + e[2] * c20;
    const float inverse_determinant = 1.0f / determinant;
    const float adjugate[9] = {c00, c01, c02, c10, c11, c12, c20, c21, c22};
    Matrix4 inverse;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) inverse.m[i * 4 + j] = adjugate[i * 3 + j] * inverse_determinant;
    }
    FinishInverse(inverse, e + 12);
    out = inverse;
    return out;
}

Matrix4& MultiplyMatrices(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    // Gathered in a local so that out may be the same matrix as a or b.
    Matrix4 product;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + column];
            product.m[row * 4 + column] = sum;
        }
    }
    out = product;
    return out;
}

Matrix4& SetIdentityMatrix(Matrix4& m) {
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int k = 0; k < 16; ++k) m.m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
    return m;
}

Matrix4& TransposeMatrix(Matrix4& out, const Matrix4& in) {
    Matrix4 transposed;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) transposed.m[i * 4 + j] = in.m[j * 4 + i];
    }
    out = transposed;
    return out;
}

// Moves along the matrix's own axes: with row 0 at (0, 2, 0), an x of 3 adds 6 to element 13.
void TranslateMatrixLocal(Matrix4& m, float x, float y, float z) {
    for (int j = 0; j < 3; ++j) m.m[12 + j] += x * m.m[j] + y * m.m[4 + j] + z * m.m[8 + j];
}

void TranslateMatrix(Matrix4& m, float x, float y, float z) {
    m.m[12] += x;
    m.m[13] += y;
    m.m[14] += z;
}

namespace {

// Rows a and b become c a + s b and c b - s a (the old rows on the right).
void TurnRows(Matrix4& m, int a, int b, float c, float s) {
    for (int j = 0; j < 4; ++j) {
        // Both old values are read first, since each new one needs both.
        const float ra = m.m[a * 4 + j];
        const float rb = m.m[b * 4 + j];
        m.m[a * 4 + j] = c * ra + s * rb;
        m.m[b * 4 + j] = c * rb - s * ra;
    }
}

// In every row, columns a and b become c a + s b and c b - s a.
void TurnColumns(Matrix4& m, int a, int b, float c, float s) {
    for (int i = 0; i < 4; ++i) {
        const float ca = m.m[i * 4 + a];
        const float cb = m.m[i * 4 + b];
        m.m[i * 4 + a] = c * ca + s * cb;
        m.m[i * 4 + b] = c * cb - s * ca;
    }
}

}  // namespace

// Turning the identity by 90 degrees makes row 1 (0, 0, 1), so positive angles carry y towards z.
void RotateMatrixX(Matrix4& m, float angle) { TurnRows(m, 1, 2, std::cos(angle), std::sin(angle)); }

// Row 0 = c row 0 - s row 2, row 2 = s row 0 + c row 2.
void RotateMatrixY(Matrix4& m, float angle) { TurnRows(m, 0, 2, std::cos(angle), -std::sin(angle)); }

void RotateMatrixZ(Matrix4& m, float angle) { TurnRows(m, 0, 1, std::cos(angle), std::sin(angle)); }

// x = c x + s z, z = c z - s x: the same R as RotateMatrixY, on the right.
void RotateMatrixWorldY(Matrix4& m, float angle) { TurnColumns(m, 0, 2, std::cos(angle), std::sin(angle)); }

// x = c x - s y, y = s x + c y.
void RotateMatrixWorldZ(Matrix4& m, float angle) { TurnColumns(m, 0, 1, std::cos(angle), -std::sin(angle)); }

Matrix4& BuildMatrixFromAxes(Matrix4& out, Vector3 a, Vector3 b, uint32_t rows) {
    SetIdentityMatrix(out);
    // Bits 0 and 1 pick the row for a, bits 2 and 3 the row for b: a value of 4 puts a in row 0
    // and b in row 1, leaving row 2 for the cross product.
    const uint32_t row_a = rows & 3;
    const uint32_t row_b = (rows >> 2) & 3;
    const Vector3 unit_a = Normalised(a);
    const float along = unit_a.x * b.x + unit_a.y * b.y + unit_a.z * b.z;
    // Removes the part of b along a, so a keeps its direction and b gives way. For a = (2, 0, 0)
    // and b = (3, 4, 0), along is 3 and unit_b is (0, 1, 0). Parallel inputs leave nothing to
    // normalise.
    const Vector3 unit_b = Normalised({b.x - along * unit_a.x, b.y - along * unit_a.y, b.z - along * unit_a.z});
    SetRow(out, row_a, unit_a);
    SetRow(out, row_b, unit_b);
    const uint32_t remaining = 3 - row_a - row_b;
    // Two zero rows give 3, and a sum above 3 wraps to a huge unsigned value; both skip the write.
    if (remaining < 3) SetRow(out, remaining, CrossOf(unit_a, unit_b));
    return out;
}

Matrix4& BuildShadowMatrix(Matrix4& out, PlaneEquation plane, PlaneEquation light) {
    const double d = plane.Dot(light);
    const double p[4] = {plane.a, plane.b, plane.c, plane.d};
    const double l[4] = {light.a, light.b, light.c, light.d};
    for (int i = 0; i < 4; ++i) {
        // A row vector v becomes d * v - (v . p) * l, so points on the plane stay put after the
        // divide by w. For plane (0, 1, 0, 0) and light (0, 10, 0, 1), d is 10 and the point (1,
        // 5, 0) gives (10, 0, 0, 5), a shadow at (2, 0, 0).
        for (int j = 0; j < 4; ++j) out.m[i * 4 + j] = static_cast<float>((i == j ? d : 0.0) - p[i] * l[j]);
    }
    return out;
}
