// Pure Matrix4 arithmetic on caller matrices (row vectors: p' = p * M).
// A "local" operation multiplies on the left (it acts in the matrix's own
// frame), a "world" one on the right (it acts in the parent frame). None of
// these touches the transform pipeline.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

// (x, y, z, 1) * m, three components; returns out.
Vector3& TransformPointByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z);
Vector3& ApplyMatrixToPoint(Vector3& out, const Matrix4& m, float x, float y, float z);

// (x, y, z) * the 3x3 part of m (the translation row is ignored); returns out.
Vector3& RotateVectorByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z);
Vector3& ApplyMatrixToDirection(Vector3& out, const Matrix4& m, float x, float y, float z);

// (x, y, z, 1) * m, all four components.
float* TransformPoint4(float out[4], const Matrix4& m, float x, float y, float z);

// The inverse of a rotation plus translation: the transposed 3x3 part, and
// the translation row -(in row 3 * that transpose). out may be in.
Matrix4& InvertRigidMatrix(Matrix4& out, const Matrix4& in);

// The inverse of a linear part plus translation: the 3x3 part by cofactors
// over the determinant, which is not tested for zero. out may be in.
Matrix4& InvertAffineMatrix(Matrix4& out, const Matrix4& in);

// out = a * b, so that p * out applies a first. The product is formed in a
// temporary, so out may be a or b.
Matrix4& MultiplyMatrices(Matrix4& out, const Matrix4& a, const Matrix4& b);

Matrix4& SetIdentityMatrix(Matrix4& m);
// out may be in.
Matrix4& TransposeMatrix(Matrix4& out, const Matrix4& in);

// Row 3 += x * row 0 + y * row 1 + z * row 2: a move in m's own frame.
void TranslateMatrixLocal(Matrix4& m, float x, float y, float z);
// Row 3 += (x, y, z): a move in the parent frame.
void TranslateMatrix(Matrix4& m, float x, float y, float z);

// m = R * m: turns about m's own axis.
void RotateMatrixX(Matrix4& m, float angle);
void RotateMatrixY(Matrix4& m, float angle);
void RotateMatrixZ(Matrix4& m, float angle);
// m = m * R: turns every row, the translation too, about the parent's axis.
void RotateMatrixWorldY(Matrix4& m, float angle);
void RotateMatrixWorldZ(Matrix4& m, float angle);

// An identity with a (normalised) in row (rows & 3), b made orthogonal to a
// and normalised in row ((rows >> 2) & 3), and a x b in the remaining row of
// 0..2. With rows = 9: up in row 1, forward in row 2, right in row 0.
Matrix4& BuildMatrixFromAxes(Matrix4& out, Vector3 a, Vector3 b, uint32_t rows);

// The planar shadow matrix: p * out = d p - (plane . p) light with
// d = plane . light, which moves every point along the line from the light
// onto the plane.
Matrix4& BuildShadowMatrix(Matrix4& out, PlaneEquation plane, PlaneEquation light);
