// Models for the tests, written by the .3db writer and read back through
// Model::Read from memory files.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "Model3dbShapes.h"
#include "Model3dbWriter.h"
#include "engine/models/Model.h"

// The bytes through fmemopen and Model::Read; the result in *result.
inline std::unique_ptr<Model> ReadModelBytes(const std::vector<uint8_t>& bytes, int* result = nullptr) {
    auto model = std::make_unique<Model>();
    std::vector<uint8_t> copy = bytes;
    if (copy.empty()) copy.push_back(0);  // fmemopen needs a buffer
    FILE* file = fmemopen(copy.data(), bytes.size(), "rb");
    int got = model->Read(file);
    if (file) fclose(file);
    if (result) *result = got;
    return model;
}

inline std::unique_ptr<Model> ReadModelDescription(const Model3dbDescription& description, int* result = nullptr) {
    Model3dbImage image = WriteModel3db(description);
    if (!image.ok()) return nullptr;
    return ReadModelBytes(image.bytes, result);
}

// Row-major matrices written out.
inline Matrix4 MakeMatrix(std::initializer_list<float> rows12) {
    Matrix4 m = Model3dbNode::Identity();
    auto it = rows12.begin();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) m.m[row * 4 + column] = *it++;
    return m;
}

inline Matrix4 Translation(float x, float y, float z) { return MakeMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}); }

// x -> y, y -> z, z -> x, then a translation.
inline Matrix4 AxisSwap(float x, float y, float z) { return MakeMatrix({0, 1, 0, 0, 0, 1, 1, 0, 0, x, y, z}); }

inline bool MatricesEqual(const Matrix4& a, const Matrix4& b) {
    for (int k = 0; k < 16; ++k)
        if (a.m[k] != b.m[k]) return false;
    return true;
}
