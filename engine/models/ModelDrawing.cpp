// Drawing a model's nodes: the vertex buffers made at load, one node's
// visibility test and face groups, and one group's passes. Materials and
// opacity are always the Model's: an instance's node draws through its mesh
// node, whose owner is the model.
#include "engine/models/DrawQueue.h"
#include "engine/images/Material.h"
#include "engine/models/Model.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

constexpr uint32_t kClassMask = 3;  // the FrustumClass in a group's draw flags

// A written buffer: unlocked, then optimised. A buffer that cannot be
// locked is released, so the model draws nothing rather than garbage.
template <typename Fill>
void FillBuffer(IDirect3DVertexBuffer7*& buffer, Fill fill) {
    auto* vertices = static_cast<UnlitVertex*>(LockVertexBuffer(buffer, VertexLockWriteOnly, nullptr));
    if (!vertices) {
        ReleaseVertexBuffer(&buffer);
        return;
    }
    fill(vertices);
    UnlockVertexBuffer(buffer);
    OptimizeVertexBuffer(buffer);
}

}  // namespace

// ---- Vertex buffers ----------------------------------------------------

void Model::CreateHardwareVertexBuffer() {
    if (!root || vertex_count == 0) return;
    vertex_buffer = CreateVertexBuffer(vertex_count, VertexBufferUnlit | VertexBufferWriteOnly);
    if (!vertex_buffer) return;
    FillBuffer(vertex_buffer, [this](UnlitVertex* v) { static_cast<MeshNode*>(root)->FillCornerVertices(v); });
}

void Model::CreateSoftwareVertexBuffers() {
    if (!root || vertex_count == 0) return;
    vertex_buffer =
        CreateVertexBuffer(vertex_count, VertexBufferUnlit | VertexBufferWriteOnly | VertexBufferSystemMemory);
    processed_buffer = CreateVertexBuffer(vertex_count, VertexBufferTL | VertexBufferWriteOnly);
    if (!vertex_buffer || !processed_buffer) {
        ReleaseVertexBuffers();
        return;
    }
    FillBuffer(vertex_buffer, [this](UnlitVertex* v) { static_cast<MeshNode*>(root)->FillGroupVertices(v); });
    if (!vertex_buffer) ReleaseVertexBuffers();
}

void Model::ReleaseVertexBuffers() {
    ReleaseVertexBuffer(&vertex_buffer);
    ReleaseVertexBuffer(&processed_buffer);
}

UnlitVertex MeshNode::CornerVertex(uint16_t corner) const {
    const ModelCorner& c = corners[corner];
    const Vector3& p = positions[c.position];
    return {p.x, p.y, p.z, c.nx, c.ny, c.nz, c.u, c.v};
}

void MeshNode::FillCornerVertices(UnlitVertex* buffer) {
    for (uint32_t i = 0; i < corner_count; ++i) buffer[first_vertex + i] = CornerVertex(static_cast<uint16_t>(i));
    for (ModelNode* child : children) static_cast<MeshNode*>(child)->FillCornerVertices(buffer);
}

void MeshNode::FillGroupVertices(UnlitVertex* buffer) {
    for (FaceGroup* group = groups; group; group = group->next) {
        for (uint32_t i = 0; i < group->distinct_corner_count; ++i)
            buffer[group->first_vertex + i] = CornerVertex(group->distinct_corners[i]);
    }
    for (ModelNode* child : children) static_cast<MeshNode*>(child)->FillGroupVertices(buffer);
}

// ---- Drawing -----------------------------------------------------------

void MeshNode::Draw(const Matrix4& world_view, uint32_t flags) {
    AxisBox view_box;
    TransformBoxToViewSpace(axis_box, view_box);
    const FrustumClass frustum = ClassifyViewBox(view_box);
    if (frustum == FrustumOutside) return;
    Model* model = owner->GetModel();
    const uint32_t group_flags = static_cast<uint32_t>(frustum) | (flags & NodeWalkShadow);
    for (FaceGroup* group = groups; group; group = group->next) {
        if (!model->materials[group->material]->IsTranslucent() && model->opacity == 255) {
            DrawFaceGroup(group, group_flags, 255);
        } else {
            // Every group of the node shares the depth of the node's origin.
            EnqueueFaceGroup(world_view.m[14], this, group, group_flags, model->opacity);
        }
    }
    SetRenderSwitch(RenderSwitchClipping, 1);
}

uint32_t MeshNode::DrawFaceGroup(FaceGroup* group, uint32_t flags, uint32_t alpha) {
    if (flags & NodeWalkShadow) {
        SetRenderSwitch(RenderSwitchClipping, 1);
        SetRenderSwitch(RenderSwitchLighting, 0);
        SetRenderSwitch(RenderSwitchDepthWrite, 0);
        SetTexture(GetBlackTexture(), 0);
        SetSrcBlend(BlendSrcAlpha);
        SetDestBlend(BlendInvSrcAlpha);
        SetColorStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
        SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgDiffuse);
        SetRenderSwitch(RenderSwitchAlphaBlend, 1);
        DrawGroupTriangles(*group, flags);
        SetRenderSwitch(RenderSwitchLighting, 1);
        return 1;
    }
    SetRenderSwitch(RenderSwitchClipping, (flags & kClassMask) == FrustumCrossing ? 1 : 0);
    Material* material = owner->GetModel()->materials[group->material];
    material->ApplyColors();
    const uint32_t passes = material->GetPassCount();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        material->ApplyPass(pass, alpha);
        DrawGroupTriangles(*group, flags);
    }
    return passes;
}

// The hardware path draws from the node's corners; the software path first
// processes the group's own run into the processed buffer (before every
// pass of the normal pass) and draws it with the remapped indices.
void MeshNode::DrawGroupTriangles(const FaceGroup& group, uint32_t flags) {
    Model* model = owner->GetModel();
    if (!model->vertex_buffer) return;
    const auto index_count = static_cast<uint32_t>(group.indices.size());
    if (model->hardware_tnl) {
        DrawVertexBufferTriangles(model->vertex_buffer, first_vertex, corner_count, group.indices.data(), index_count);
        return;
    }
    uint32_t process = VertexProcessClip | VertexProcessExtents;
    if (!(flags & NodeWalkShadow)) {
        process = VertexProcessLight | VertexProcessExtents;
        if ((flags & kClassMask) == FrustumCrossing) process |= VertexProcessClip;
    }
    ProcessVertexBuffer(model->processed_buffer, group.first_vertex, group.distinct_corner_count,
                        model->vertex_buffer, group.first_vertex, process, 0);
    DrawVertexBufferTriangles(model->processed_buffer, group.first_vertex, group.distinct_corner_count,
                              group.remapped.data(), index_count);
}
