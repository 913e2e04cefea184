// The engine's software copy of the device transforms, one global record:
// the World and View slots, the projection and viewport with the frustum
// values culling reads, the combined matrices, and the push and pop stack.
// Changes only set dirty bits; the products are formed, and the device
// told, at most once between draws. Game thread only.
#pragma once

#include <cstdint>

#include "engine/geometry/MathTypes.h"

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

// --- Slots ---

void SetWorldMatrix(const Matrix4& m);
// Copies into View and keeps its rigid inverse as CameraMatrix.
void SetViewMatrix(const Matrix4& m);
void GetWorldMatrix(Matrix4& out);
void GetViewMatrix(Matrix4& out);
// Brings WorldView up to date first.
void GetWorldViewMatrix(Matrix4& out);
// Row 3 of CameraMatrix; returns out.
Vector3& GetCameraPosition(Vector3& out);

// slot = slot * m: m acts after the slot, in the parent frame.
void PostMultiplyMatrix(const Matrix4& m, MatrixSlot slot);
// slot = m * slot: m acts in the slot's own frame, as for a child node.
void PreMultiplyMatrix(const Matrix4& m, MatrixSlot slot);
void LoadIdentityMatrix(MatrixSlot slot);

// upload = 0: WorldView and Total are recomputed when a slot changed since.
// upload != 0: the changed slots go to the device.
void CommitTransforms(int32_t upload);

// --- The matrix stack ---

// The one push and pop stack shared by both slots, as a chain of blocks;
// the first block exists, empty, from CreateMatrixStack to FreeMatrixStack.
constexpr uint32_t kMatrixStackBlockEntries = 256;

struct MatrixStackBlock {
    Matrix4 entries[kMatrixStackBlockEntries];
    uint32_t count;             // entries in use
    MatrixStackBlock* previous;  // the older block, or null
};

struct MatrixStack {
    MatrixStackBlock* top = nullptr;  // the newest block
    // Pushes lost because a block could not be allocated; the pops that
    // match them change nothing.
    uint32_t dropped_pushes = 0;
};

extern MatrixStack TheMatrixStack;

// Clears the dirty word and makes the first, empty block (display start-up).
void CreateMatrixStack();
// Frees every block, newest first (display shut-down).
void FreeMatrixStack();
// Copies the slot onto the stack; the dirty bits are not touched.
void PushMatrix(MatrixSlot slot);
// Copies the newest entry into the slot and marks the slot. Callers pop into
// the slot they pushed, in reverse order; a pop of an empty stack changes
// nothing.
void PopMatrix(MatrixSlot slot);

// --- Projection and viewport ---

// The viewport rectangle and the Viewport matrix (clip space after the
// divide to pixels), with the half sizes as integer halvings; then
// ProjectionViewport and Total with the WorldView that is stored.
void SetViewportTransform(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float min_z, float max_z);
// fov is the whole vertical angle in radians; the horizontal half angle is
// aspect * fov / 2. Needs the viewport first. Sends the projection at once.
void SetPerspective(float fov, float near_plane, float far_plane);
float GetNearPlane();
// (z - near) / (far - near).
float GetNormalizedDepth(float z);

// --- View-space queries ---

enum FrustumClass : int32_t { FrustumOutside = 0, FrustumInside = 1, FrustumCrossing = 2 };

// A camera-space box (x right, y up, z forward) against the frustum. The
// side planes are tested at the box's extreme depths only, so a box near a
// corner may be kept although outside; a visible one is never culled.
FrustumClass ClassifyViewBox(const AxisBox& box);
// (p, 1) * WorldView.
Vector3& TransformToViewSpace(Vector3& out, const Vector3& p);
// Screen x and y in pixels, depth and 1 / w, as a transformed vertex wants
// them. A w of exactly 0 is taken as -0.000001.
void ProjectPoint(float out[4], float x, float y, float z);
// The world-space direction from the camera through pixel (x, y), with a
// camera-space z of 1 (not normalised).
Vector3& ScreenPointToRay(Vector3& out, int32_t x, int32_t y);
// The axis box that encloses the box after WorldView, or after World.
void TransformBoxToViewSpace(const AxisBox& in, AxisBox& out);
void TransformBoxToWorldSpace(const AxisBox& in, AxisBox& out);

// A camera at eye looking at target with up as near its vertical as it can
// be; when up is along the view, the world y axis, then the world z axis.
// 0, changing nothing, when the camera is degenerate.
int32_t SetLookAtView(const Vector3* eye, const Vector3* target, const Vector3* up);
