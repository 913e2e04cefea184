#include "engine/text/FlatPrimitives.h"

#include <cmath>

#include "engine/models/DrawQueue.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/pipeline/VertexBuffers.h"

namespace {

// The corner order of every quad strip, as indices into the u and v fields.
enum Corner { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };
constexpr Corner kStripOrder[4] = {BottomLeft, BottomRight, TopLeft, TopRight};

struct ViewportRect {
    float x, y, width, height;
};

ViewportRect GetViewportRect() {
    const int32_t* r = Transforms.viewport_rect;
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2] - r[0]),
            static_cast<float>(r[3] - r[1])};
}

// The depth-buffer value of a view depth, kept in this order of operations
// so that a depth at the near plane gives exactly 0.
float ScreenDepth(float d) {
    const float* p = Transforms.Projection.m;
    const float* v = Transforms.Viewport.m;
    return ((p[10] * d + p[14]) * v[10] + v[14] * d) / d;
}

// positions[corner] are screen points in the corner order of the fields.
void DrawQuadStrip(const ScreenQuad& quad, const Vector2 positions[4], uint32_t color) {
    const float z = ScreenDepth(quad.depth);
    const float rhw = 1.0f / quad.depth;
    TLVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        const Corner c = kStripOrder[i];
        strip[i] = {positions[c].x, positions[c].y, z, rhw, color, color, quad.u[c], quad.v[c]};
    }
    DrawTriangleStrip(strip, 4, VertexKindTL);
}

Vector3 Add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Mul(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vector3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// False for a vector of zero (or non-finite) length, which has no direction.
bool Unit(Vector3 a, Vector3* out) {
    const float length = Length(a);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    *out = Mul(a, 1.0f / length);
    return true;
}

// A normal of zero length stays zero rather than becoming NaN.
Vector3 UnitOrZero(Vector3 a) {
    Vector3 out{0.0f, 0.0f, 0.0f};
    Unit(a, &out);
    return out;
}

void DrawCameraFacing(const Billboard& b, uint32_t color) {
    CommitTransforms(0);
    Matrix4 turn;
    SetIdentityMatrix(turn);
    RotateMatrixZ(turn, b.angle);
    Matrix4 m;
    MultiplyMatrices(m, Transforms.WorldView, turn);
    // Columns, not rows: the camera's right and up axes in World space.
    const Vector3 right{m.m[0], m.m[4], m.m[8]};
    const Vector3 up{m.m[1], m.m[5], m.m[9]};
    Vector3 corners[4];
    corners[BottomLeft] = Sub(Sub(b.position, Mul(right, b.width / 2.0f)), Mul(up, b.height / 2.0f));
    corners[BottomRight] = Add(corners[BottomLeft], Mul(right, b.width));
    corners[TopLeft] = Add(corners[BottomLeft], Mul(up, b.height));
    corners[TopRight] = Add(corners[TopLeft], Mul(right, b.width));
    LitVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        const Corner c = kStripOrder[i];
        strip[i] = {corners[c].x, corners[c].y, corners[c].z, 0u, color, color, b.u[c], b.v[c]};
    }
    DrawTriangleStrip(strip, 4, VertexKindLit);
}

// The direction from the camera that Upright and AxisFacing turn across:
// (P - K) + F * width, with P the position through World and K and F the
// camera's position and forward axis.
Vector3 ViewDirection(const Billboard& b) {
    const float* camera = Transforms.CameraMatrix.m;
    const Vector3 eye{camera[12], camera[13], camera[14]};
    const Vector3 forward{camera[8], camera[9], camera[10]};
    Vector3 world;
    TransformPointByMatrix(world, Transforms.World, b.position.x, b.position.y, b.position.z);
    return Add(Sub(world, eye), Mul(forward, b.width));
}

// The quad spans e = unit_e * width along the bottom and axis * height up,
// with the "curved" normals that shade it like part of a cylinder.
void DrawLitByDevice(const Billboard& b, Vector3 axis, Vector3 unit_e, Vector3 e) {
    const Vector3 up = Mul(axis, b.height);
    Vector3 corners[4];
    corners[BottomLeft] = Sub(b.position, Mul(e, 0.5f));
    corners[BottomRight] = Add(b.position, Mul(e, 0.5f));
    corners[TopLeft] = Add(corners[BottomLeft], up);
    corners[TopRight] = Add(corners[BottomRight], up);
    const Vector3 q = Cross(axis, unit_e);
    Vector3 normals[4];
    normals[BottomLeft] = UnitOrZero(Add(Sub(q, unit_e), axis));
    normals[BottomRight] = UnitOrZero(Add(Add(q, unit_e), axis));
    normals[TopLeft] = axis;
    normals[TopRight] = axis;
    UnlitVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        const Corner c = kStripOrder[i];
        strip[i] = {corners[c].x, corners[c].y, corners[c].z, normals[c].x, normals[c].y, normals[c].z,
                    b.u[c], b.v[c]};
    }
    DrawTriangleStrip(strip, 4, VertexKindUnlit);
}

void DrawUpright(const Billboard& b) {
    const Vector3 d = ViewDirection(b);
    Vector3 unit_e;
    if (!Unit({d.z, 0.0f, -d.x}, &unit_e)) return;  // the camera straight above
    DrawLitByDevice(b, {0.0f, 1.0f, 0.0f}, unit_e, Mul(unit_e, b.width));
}

void DrawAxisFacing(const Billboard& b) {
    Vector3 unit_e;
    if (!Unit(Cross(b.axis, ViewDirection(b)), &unit_e)) return;  // looking along the axis
    DrawLitByDevice(b, b.axis, unit_e, Mul(unit_e, b.width));
}

void DrawFixed(const Billboard& b) {
    // Not normalised: the axes' lengths scale the quad.
    const Vector3 unit_e = Cross(b.axis, b.normal);
    SetCullMode(CullNone);
    DrawLitByDevice(b, b.axis, unit_e, Mul(unit_e, b.width));
    SetCullMode(CullClockwise);
}

void DrawWireframe(const Vector3 corners[8], uint32_t color) {
    static const uint16_t kIndices[24] = {0, 1, 2, 0, 2, 3, 3, 2, 6, 3, 6, 7, 4, 5, 1, 4, 1, 0, 7, 6, 5, 7, 5, 4};
    TLVertex vertices[8];
    for (int i = 0; i < 8; ++i) {
        float screen[4];
        ProjectPoint(screen, corners[i].x, corners[i].y, corners[i].z);
        vertices[i] = {screen[0], screen[1], screen[2], screen[3], color, color, 0.0f, 0.0f};
    }
    SetTexture(nullptr, 0);
    SetCullMode(CullNone);
    SetRenderSwitch(RenderSwitchClipping, 1);
    SetFillMode(FillWireframe);
    DrawTLTriangles(vertices, 8, kIndices, 24);
    SetCullMode(CullClockwise);
    SetFillMode(FillSolid);
}

}  // namespace

void DrawScreenQuad(const ScreenQuad& quad, uint32_t color) {
    if (!(quad.depth > 0.0f)) return;  // 1/w would be infinite
    const ViewportRect view = GetViewportRect();
    const float left = view.x + quad.x * view.width;
    const float right = view.x + (quad.x + quad.width) * view.width;
    const float top = view.y + quad.y * view.height;
    const float bottom = view.y + (quad.y + quad.height) * view.height;
    Vector2 positions[4];
    positions[TopLeft] = {left, top};
    positions[TopRight] = {right, top};
    positions[BottomLeft] = {left, bottom};
    positions[BottomRight] = {right, bottom};
    DrawQuadStrip(quad, positions, color);
}

void DrawRotatedScreenQuad(const ScreenQuad& quad, const Transform2D& transform, uint32_t color) {
    if (!(quad.depth > 0.0f)) return;
    const ViewportRect view = GetViewportRect();
    const float aspect = view.width / view.height;
    const float hx = aspect * quad.width / 2.0f;
    const float hy = quad.height / 2.0f;
    Transform2D t = transform;
    t.m[2][0] += aspect * quad.x;
    t.m[2][1] += quad.y;
    t.Scale(view.height, view.height);
    t.m[2][0] += view.x;
    t.m[2][1] += view.y;
    const Vector2 local[4] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};  // y downwards
    Vector2 positions[4];
    for (int c = 0; c < 4; ++c) t.TransformPoint(&positions[c], &local[c]);
    DrawQuadStrip(quad, positions, color);
}


void QueueBillboard(const Billboard& billboard, IDirectDrawSurface7* texture, const D3DMATERIAL7& material) {
    EnqueueBillboard(billboard, texture, material);
}

void DrawBillboard(const Billboard& billboard, uint32_t color) {
    CommitTransforms(1);
    switch (billboard.flags & kBillboardModeMask) {
        case BillboardCameraFacing:
            DrawCameraFacing(billboard, color);
            break;
        case BillboardUpright:
            DrawUpright(billboard);
            break;
        case BillboardAxisFacing:
            DrawAxisFacing(billboard);
            break;
        case BillboardFixed:
            DrawFixed(billboard);
            break;
        default:
            break;
    }
}

void DrawBoxWireframe(const AxisBox& box, uint32_t color) {
    const float x[2] = {box.min_x, box.max_x}, y[2] = {box.min_y, box.max_y}, z[2] = {box.min_z, box.max_z};
    const Vector3 corners[8] = {
        {x[0], y[0], z[0]}, {x[0], y[1], z[0]}, {x[1], y[1], z[0]}, {x[1], y[0], z[0]},
        {x[0], y[0], z[1]}, {x[0], y[1], z[1]}, {x[1], y[1], z[1]}, {x[1], y[0], z[1]},
    };
    DrawWireframe(corners, color);
}

void DrawOrientedBoxWireframe(const OrientedBox& box, uint32_t color) {
    // The low and high ends along each axis: -1 and +1 half sizes.
    static const int kEnds[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                    {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 p = box.centre;
        for (int a = 0; a < 3; ++a) p = Add(p, Mul(box.axis[a], static_cast<float>(kEnds[i][a]) * box.half_size[a]));
        corners[i] = p;
    }
    DrawWireframe(corners, color);
}
