// Pure Matrix4 arithmetic on caller matrices (row vectors: p' = p * M).
#pragma once

#include "engine/MathTypes.h"

// (x, y, z, 1) * m, three components; returns out.
Vector3& TransformPointByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z);

// (x, y, z) * the 3x3 part of m (the translation row is ignored); returns out.
Vector3& RotateVectorByMatrix(Vector3& out, const Matrix4& m, float x, float y, float z);

// The inverse of a rotation plus translation: the transposed 3x3 part, and
// the translation row -(in row 3 * that transpose). out may be in.
Matrix4& InvertRigidMatrix(Matrix4& out, const Matrix4& in);
