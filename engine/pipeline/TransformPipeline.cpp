/*
 * Holds the engine's matrices in the global Transforms and derives the combined ones on demand.
 * Changing a slot writes the matrix and marks it twice through MarkSlot: CommitTransforms(0)
 * settles one mark when a query needs WorldView or Total, and CommitTransforms(1) settles the
 * other by sending the slot to the device. Viewport and projection changes skip the marks and
 * rebuild their products at once. SetViewportTransform must precede SetPerspective, which derives
 * the aspect from it, and both must precede the frustum and picking queries. Points are row
 * vectors, so translations sit in m[12] to m[14].
 */
#include "engine/pipeline/TransformPipeline.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/VertexBuffers.h"

namespace {

constexpr Matrix4 kIdentity = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

constexpr uint32_t kRecombineBits = 0x00FFu;
constexpr uint32_t kUploadBits = 0xFF00u;

// With every factor the identity, the stored products already agree with them, so a dirty word of
// 0 is correct at the start.
TransformPipeline MakeInitialPipeline() {
    TransformPipeline pipeline;
    pipeline.World = pipeline.View = pipeline.Projection = pipeline.Viewport = kIdentity;
    pipeline.ProjectionViewport = pipeline.WorldView = pipeline.Total = pipeline.CameraMatrix = kIdentity;
    return pipeline;
}

Matrix4& SlotMatrix(MatrixSlot slot) { return slot == MatrixSlotView ? Transforms.View : Transforms.World; }

// World sets 0x101 and View 0x202. The two halves are cleared separately, so a query between two
// draws does not lose the pending upload.
void MarkSlot(MatrixSlot slot) { Transforms.dirty |= (1u << slot) | (1u << (slot + 8)); }

void RecombineProjection() {
    MultiplyMatrices(Transforms.ProjectionViewport, Transforms.Projection, Transforms.Viewport);
    // WorldView may be stale here. That does no harm, because its dirty bit is still set and
    // CommitTransforms(0) then forms Total again.
    MultiplyMatrices(Transforms.Total, Transforms.WorldView, Transforms.ProjectionViewport);
}

// out = translation + the per-axis minimum and maximum of the products.
void TransformBox(const Matrix4& m, const AxisBox& in, AxisBox& out) {
    const float mins[3] = {in.min_x, in.min_y, in.min_z};
    const float maxs[3] = {in.max_x, in.max_y, in.max_z};
    float low[3];
    float high[3];
    for (int j = 0; j < 3; ++j) {
        // The box is copied before out is written, so in and out may be the same object. Each axis
        // starts from the translation.
        low[j] = high[j] = m.m[12 + j];
        for (int i = 0; i < 3; ++i) {
            const float a = m.m[i * 4 + j] * mins[i];
            const float b = m.m[i * 4 + j] * maxs[i];
            // A negative factor swaps the ends, hence the comparison: a factor of -2 on the range
            // 1..3 gives -2 and -6, so low takes -6 and high takes -2.
            low[j] += a < b ? a : b;
            high[j] += a < b ? b : a;
        }
    }
    out = {low[0], low[1], low[2], high[0], high[1], high[2]};
}

float LengthOf(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

TransformPipeline Transforms = MakeInitialPipeline();
MatrixStack TheMatrixStack;

// --- Slots ---

void SetWorldMatrix(const Matrix4& m) {
    Transforms.World = m;
    MarkSlot(MatrixSlotWorld);
}

void SetViewMatrix(const Matrix4& m) {
    Transforms.View = m;
    InvertRigidMatrix(Transforms.CameraMatrix, m);
    MarkSlot(MatrixSlotView);
}

void GetWorldMatrix(Matrix4& out) { out = Transforms.World; }

void GetViewMatrix(Matrix4& out) { out = Transforms.View; }

void GetWorldViewMatrix(Matrix4& out) {
    CommitTransforms(0);
    out = Transforms.WorldView;
}

Vector3& GetCameraPosition(Vector3& out) {
    const float* row = Transforms.CameraMatrix.m + 12;
    out = {row[0], row[1], row[2]};
    return out;
}

void PostMultiplyMatrix(const Matrix4& m, MatrixSlot slot) {
    Matrix4& target = SlotMatrix(slot);
    // The slot is both a factor and the result, so this relies on MultiplyMatrices accepting an
    // output that is also an input.
    MultiplyMatrices(target, target, m);
    MarkSlot(slot);
}

void PreMultiplyMatrix(const Matrix4& m, MatrixSlot slot) {
    Matrix4& target = SlotMatrix(slot);
    MultiplyMatrices(target, m, target);
    MarkSlot(slot);
}

void LoadIdentityMatrix(MatrixSlot slot) {
    SetIdentityMatrix(SlotMatrix(slot));
    MarkSlot(slot);
}

void CommitTransforms(int32_t upload) {
    if (upload == 0) {
        // Either slot's low bit is enough, since both products depend on World and View alike.
        if (!(Transforms.dirty & kRecombineBits)) return;
        MultiplyMatrices(Transforms.WorldView, Transforms.World, Transforms.View);
        // Total is built from the WorldView of the line above, so the order matters.
        MultiplyMatrices(Transforms.Total, Transforms.WorldView, Transforms.ProjectionViewport);
        Transforms.dirty &= ~kRecombineBits;
        return;
    }
    // Uploading leaves the low bits alone: the device gets the separate matrices and needs neither
    // product.
    if (!(Transforms.dirty & kUploadBits)) return;
    if (Transforms.dirty & (1u << (MatrixSlotWorld + 8))) SetWorldTransform(Transforms.World);
    if (Transforms.dirty & (1u << (MatrixSlotView + 8))) SetViewTransform(Transforms.View);
    Transforms.dirty &= ~kUploadBits;
}

// --- The matrix stack ---

void CreateMatrixStack() {
    FreeMatrixStack();  // a second start-up must not keep the old chain
    // Pending marks are forgotten, so slots should be set after this call; one set earlier is
    // neither recombined nor sent until it is marked again.
    Transforms.dirty = 0;
    TheMatrixStack.top = new (std::nothrow) MatrixStackBlock{};
}

void FreeMatrixStack() {
    while (MatrixStackBlock* block = TheMatrixStack.top) {
        // The link is read before the delete, because it lives inside the block being freed.
        TheMatrixStack.top = block->previous;
        delete block;
    }
    TheMatrixStack.dropped_pushes = 0;
}

void PushMatrix(MatrixSlot slot) {
    MatrixStackBlock* top = TheMatrixStack.top;
    // The 257th push finds the first block full and chains a second. A null top, as after
    // FreeMatrixStack, also gets a new block here.
    if (!top || top->count == kMatrixStackBlockEntries) {
        auto* block = new (std::nothrow) MatrixStackBlock{};
        if (!block) {
            ++TheMatrixStack.dropped_pushes;
            return;
        }
        block->previous = top;
        TheMatrixStack.top = top = block;
    }
    top->entries[top->count++] = SlotMatrix(slot);
}

void PopMatrix(MatrixSlot slot) {
    // A dropped push saved nothing, so its matching pop must not consume an entry that belongs to
    // an outer push. The slot keeps its current value.
    if (TheMatrixStack.dropped_pushes > 0) {
        --TheMatrixStack.dropped_pushes;
        return;
    }
    MatrixStackBlock* top = TheMatrixStack.top;
    // A block found empty is freed; its predecessor goes on. The first block
    // stays, so an empty stack ends here.
    if (top && top->count == 0 && top->previous) {
        // An emptied block is kept until the next pop. After 257 pushes, the first pop leaves the
        // second block at count 0; the next frees it and takes entry 255 of the first. Pushes and
        // pops that alternate across the boundary thus do not allocate each time.
        TheMatrixStack.top = top->previous;
        delete top;
        top = TheMatrixStack.top;
    }
    if (!top || top->count == 0) {
#ifndef NDEBUG
        std::fputs("PopMatrix: the matrix stack is empty\n", stderr);
#endif
        return;
    }
    --top->count;
    // The entry is copied out and the slot marked, since the products and the device may still
    // reflect the matrix that was replaced.
    SlotMatrix(slot) = top->entries[top->count];
    MarkSlot(slot);
}

// --- Projection and viewport ---

void SetViewportTransform(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float min_z, float max_z) {
    Transforms.viewport_rect[0] = static_cast<int32_t>(x);
    Transforms.viewport_rect[1] = static_cast<int32_t>(y);
    Transforms.viewport_rect[2] = static_cast<int32_t>(x + width);
    Transforms.viewport_rect[3] = static_cast<int32_t>(y + height);
    Matrix4& viewport = Transforms.Viewport;
    viewport = Matrix4{};
    viewport.m[0] = static_cast<float>(width >> 1);
    // Negative because pixel rows grow downwards while clip y grows upwards. For 640 x 480 at (0,
    // 0), m[5] is -240 and m[13] is 240, so clip y 1 lands on row 0 and -1 on row 480.
    viewport.m[5] = -static_cast<float>(height >> 1);
    // Depth 0..1 after the divide maps linearly to min_z..max_z.
    viewport.m[10] = max_z - min_z;
    viewport.m[12] = static_cast<float>((width >> 1) + x);
    viewport.m[13] = static_cast<float>((height >> 1) + y);
    viewport.m[14] = min_z;
    viewport.m[15] = 1.0f;
    RecombineProjection();
}

void SetPerspective(float fov, float near_plane, float far_plane) {
    // The minus cancels the negative y scale: 320 / -240 gives an aspect of 1.333. With the
    // initial identity viewport it would be -1.
    const float aspect = -(Transforms.Viewport.m[0] / Transforms.Viewport.m[5]);
    const float h = fov * 0.5f;
    const float hh = aspect * h;
    Matrix4& projection = Transforms.Projection;
    projection = Matrix4{};
    projection.m[0] = 1.0f / std::tan(hh);
    projection.m[5] = 1.0f / std::tan(h);
    // The two planes must differ. With near 1 and far 101, m[10] is 1.01 and m[14] is -1.01: z = 1
    // gives 0, and z = 101 gives 101, which the divide by w = 101 turns into 1.
    projection.m[10] = far_plane / (far_plane - near_plane);
    projection.m[14] = -projection.m[10] * near_plane;
    // Copies camera z into w, which makes the later divide a perspective one.
    projection.m[11] = 1.0f;
    // The projection has no dirty bit, so it is sent here and not by CommitTransforms.
    SetProjectionTransform(projection);
    RecombineProjection();
    Transforms.aspect = aspect;
    Transforms.cos_h = std::cos(hh);
    Transforms.sin_h = std::sin(hh);
    Transforms.tan_h = Transforms.sin_h / Transforms.cos_h;
    Transforms.cos_v = std::cos(h);
    Transforms.sin_v = std::sin(h);
    Transforms.tan_v = Transforms.sin_v / Transforms.cos_v;
    Transforms.near_plane = near_plane;
    Transforms.far_plane = far_plane;
}

float GetNearPlane() { return Transforms.near_plane; }

float GetNormalizedDepth(float z) {
    // Linear in camera z and not clamped: values outside the planes fall below 0 or above 1. Both
    // planes are 0 until SetPerspective has run.
    return (z - Transforms.near_plane) / (Transforms.far_plane - Transforms.near_plane);
}

// --- View-space queries ---

FrustumClass ClassifyViewBox(const AxisBox& b) {
    const float near_plane = Transforms.near_plane;
    const float far_plane = Transforms.far_plane;
    const float tan_h = Transforms.tan_h;
    const float tan_v = Transforms.tan_v;
    // The box's depth range is cut to the planes. The frustum is narrowest at z1 and widest at z2.
    const float z1 = b.min_z > near_plane ? b.min_z : near_plane;
    const float z2 = b.max_z < far_plane ? b.max_z : far_plane;
    // Rejection uses the widest section, z2. With tan_h = 1, a box with x 5..6 and z 2..4 has 5 >
    // 4 and is outside. A box wholly before the near plane shows up as z1 > max_z.
    if (z1 > b.max_z || b.min_z > far_plane || b.min_x > tan_h * z2 || b.min_y > tan_v * z2 ||
        b.max_x < -tan_h * z2 || b.max_y < -tan_v * z2) {
        return FrustumOutside;
    }
    // Full containment is tested at the narrowest section: x 1..3 with z 2..4 passes the
    // rejection, but 3 > 2 makes it a crossing box.
    if (b.min_x >= -tan_h * z1 && b.max_x <= tan_h * z1 && b.min_y >= -tan_v * z1 && b.max_y <= tan_v * z1 &&
        b.min_z >= near_plane && b.max_z <= far_plane) {
        return FrustumInside;
    }
    return FrustumCrossing;
}

Vector3& TransformToViewSpace(Vector3& out, const Vector3& p) {
    CommitTransforms(0);
    return TransformPointByMatrix(out, Transforms.WorldView, p.x, p.y, p.z);
}

void ProjectPoint(float out[4], float x, float y, float z) {
    CommitTransforms(0);
    float projected[4];
    TransformPoint4(projected, Transforms.Total, x, y, z);
    float w = projected[3];
    // Keeps the division finite for a point in the camera plane.
    if (w == 0.0f) w = -0.000001f;
    out[3] = 1.0f / w;
    for (int j = 0; j < 3; ++j) out[j] = projected[j] * out[3];
}

Vector3& ScreenPointToRay(Vector3& out, int32_t x, int32_t y) {
    const Matrix4& viewport = Transforms.Viewport;
    // The inverse of the viewport and projection scaling: at 640 pixels wide, x = 480 gives (480 -
    // 320) / 320 = 0.5 of tan_h. For y, dividing by the negative m[5] turns rows above the centre
    // into positive values.
    const float dx = (static_cast<float>(x) - std::trunc(viewport.m[12])) / viewport.m[0] * Transforms.tan_h;
    const float dy = (static_cast<float>(y) - std::trunc(viewport.m[13])) / viewport.m[5] * Transforms.tan_v;
    Matrix4 camera;
    // Inverted from View as it stands now, so changes made directly to the slot count as well.
    InvertRigidMatrix(camera, Transforms.View);
    return RotateVectorByMatrix(out, camera, dx, dy, 1.0f);
}

void TransformBoxToViewSpace(const AxisBox& in, AxisBox& out) {
    CommitTransforms(0);
    TransformBox(Transforms.WorldView, in, out);
}

void TransformBoxToWorldSpace(const AxisBox& in, AxisBox& out) {
    CommitTransforms(0);
    TransformBox(Transforms.World, in, out);
}

void AxisBox::AddPoint(const Vector3& p) {
    // The box must already enclose a point, for example with min and max both set to the first
    // one: a value that lowers the minimum is not compared with the maximum.
    if (p.x < min_x) {
        min_x = p.x;
    } else if (p.x > max_x) {
        max_x = p.x;
    }
    if (p.y < min_y) {
        min_y = p.y;
    } else if (p.y > max_y) {
        max_y = p.y;
    }
    if (p.z < min_z) {
        min_z = p.z;
    } else if (p.z > max_z) {
        max_z = p.z;
    }
}

int32_t SetLookAtView(const Vector3* eye, const Vector3* target, const Vector3* up) {
    constexpr float kShortest = 0.000001f;
    float fx = target->x - eye->x;
    float fy = target->y - eye->y;
    float fz = target->z - eye->z;
    const float forward_length = LengthOf(fx, fy, fz);
    if (forward_length < kShortest) return 0;
    fx /= forward_length;
    fy /= forward_length;
    fz /= forward_length;
    // Removing the part of up that lies along the view direction leaves the orthogonal rest; its
    // length is near 0 when the two are parallel.
    const float along = fx * up->x + fy * up->y + fz * up->z;
    float ux = up->x - along * fx;
    float uy = up->y - along * fy;
    float uz = up->z - along * fz;
    float up_length = LengthOf(ux, uy, uz);
    if (up_length < kShortest) {  // the world y axis, made orthogonal to f
        ux = -fx * fy;
        uy = 1.0f - fy * fy;
        uz = -fz * fy;
        up_length = LengthOf(ux, uy, uz);
    }
    if (up_length < kShortest) {  // the world z axis
        ux = -fx * fz;
        uy = -fy * fz;
        uz = 1.0f - fz * fz;
        up_length = LengthOf(ux, uy, uz);
    }
    if (up_length < kShortest) return 0;
    ux /= up_length;
    uy /= up_length;
    uz /= up_length;
    // Right is up cross forward: up (0, 1, 0) and forward (0, 0, 1) give (1, 0, 0).
    const float rx = uy * fz - uz * fy;
    const float ry = uz * fx - ux * fz;
    const float rz = ux * fy - uy * fx;
    // The rows are right, up, forward and eye, which is camera to world; View needs its inverse.
    const Matrix4 camera = {{rx, ry, rz, 0.0f, ux, uy, uz, 0.0f, fx, fy, fz, 0.0f, eye->x, eye->y, eye->z, 1.0f}};
    Matrix4 view;
    SetViewMatrix(InvertRigidMatrix(view, camera));
    return 1;
}
