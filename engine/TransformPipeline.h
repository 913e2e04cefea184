// The engine's software copy of the device transforms, one global record.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/MathTypes.h"

// The two matrices that drawing code changes.
enum MatrixSlot : uint32_t { MatrixSlotWorld = 0, MatrixSlotView = 1 };

struct TransformPipeline {
    Matrix4 World;               // model to world
    Matrix4 View;                // world to camera
    Matrix4 Projection;          // camera to clip space
    Matrix4 Viewport;            // clip space (after the divide) to pixels
    Matrix4 ProjectionViewport;  // Projection * Viewport
    Matrix4 WorldView;           // World * View
    Matrix4 Total;               // WorldView * ProjectionViewport
    // Bit s (a MatrixSlot): WorldView and Total are stale; bit s + 8: the
    // slot must still be sent to the device.
    uint32_t dirty = 0;
    float near_plane = 0.0f;
    float far_plane = 0.0f;
    float aspect = 0.0f;
    float cos_h = 0.0f, sin_h = 0.0f, tan_h = 0.0f;  // half the horizontal angle
    float cos_v = 0.0f, sin_v = 0.0f, tan_v = 0.0f;  // half the vertical angle
    int32_t viewport_rect[4] = {};                    // left, top, right, bottom
    Matrix4 CameraMatrix;                             // rigid inverse of View; row 3 is the camera
};

// Every matrix starts as the identity.
extern TransformPipeline Transforms;

// Copies into View and keeps its rigid inverse as CameraMatrix.
void SetViewMatrix(const Matrix4& m);
void GetViewMatrix(Matrix4& out);
