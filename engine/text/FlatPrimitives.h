// The engine's flat primitives: textured rectangles placed in fractions of
// the viewport (glyphs, the HUD, overlays), the same turned by a 2D
// transform, quads in the world that turn towards the camera (through the
// draw queue), and wireframe boxes. Screen quads set no state: the caller
// binds the texture and sets the blending. Game thread only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/geometry/Collision.h"
#include "engine/geometry/MathTypes.h"
#include "engine/geometry/Transform2D.h"
#include "platform/d3d.h"

// u and v of the corners in the order top-left, top-right, bottom-left,
// bottom-right.
struct ScreenQuad {
    float x, y;           // fractions of the viewport, y downwards
    float width, height;  // fractions of the viewport's width and height
    float depth;          // view depth: the depth-buffer value and 1/w
    float u[4];
    float v[4];
};
static_assert(sizeof(ScreenQuad) == 13 * 4 && std::is_trivially_copyable_v<ScreenQuad>);

// x, y is the top-left corner. A depth of 0 or less draws nothing.
void DrawScreenQuad(const ScreenQuad& quad, uint32_t color);
// x, y is the centre; the transform works in units of the viewport height
// and the quad turns about its centre.
void DrawRotatedScreenQuad(const ScreenQuad& quad, const Transform2D& transform, uint32_t color);

// flags & kBillboardModeMask; any other value draws nothing.
enum BillboardMode : uint32_t {
    BillboardCameraFacing = 0x00,
    BillboardUpright = 0x01,
    BillboardAxisFacing = 0x10,
    BillboardFixed = 0x20,
};
constexpr uint32_t kBillboardModeMask = 0x31;
// Blended by the source alpha (over the screen, or added with
// kBillboardAdditiveAlpha); without it added to the screen with fog off.
constexpr uint32_t kBillboardAlphaBlend = 0x02;
constexpr uint32_t kBillboardAdditiveAlpha = 0x04;

// 21 words, copied whole into the draw queue.
struct Billboard {
    uint32_t flags;
    Vector3 position;  // in World space: the centre (camera facing) or the bottom edge's middle
    float width, height;
    float angle;       // camera facing only: a turn about the viewing direction
    float u[4];        // top-left, top-right, bottom-left, bottom-right
    float v[4];
    Vector3 axis;      // axis facing: the axis it turns about; fixed: the height edge
    Vector3 normal;    // fixed: the face normal
};
static_assert(sizeof(Billboard) == 21 * 4 && std::is_trivially_copyable_v<Billboard>);

// Hands the billboard to the draw queue, which keeps a copy with the World
// and View of now and draws it, blended, when the queue is flushed.
void QueueBillboard(const Billboard& billboard, IDirectDrawSurface7* texture, const D3DMATERIAL7& material);
// Draws it with the current matrices; the queue passes white.
void DrawBillboard(const Billboard& billboard, uint32_t color);

// The four faces around the second axis, in wireframe, untextured; culling
// Clockwise and fill Solid afterwards.
void DrawBoxWireframe(const AxisBox& box, uint32_t color);
void DrawOrientedBoxWireframe(const OrientedBox& box, uint32_t color);
