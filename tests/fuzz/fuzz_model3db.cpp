// A .3db model from the input bytes, read through a memory file and, when
// it loads, asked every query that needs no device: node counts and
// lookups, bounds, a few rays, an instance, and collision of the model with
// its instance (with triangles only for small models, to keep runs fast).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/models/Model.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

constexpr uint32_t kTriangleCollisionLimit = 200;

uint32_t TriangleCount(Model& model) {
    uint64_t count = 0;
    for (ModelNode* node : model.nodes)
        for (FaceGroup* group = node->GetMeshNode()->groups; group; group = group->next) count += group->triangle_count;
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(count);
}

void Query(Model& model) {
    model.root->CountNodes();
    for (ModelNode* node : model.nodes) model.FindNode(node->GetName());
    AxisBox box;
    model.GetBounds(box, NodeWalkChildren);
    model.GetBounds(box, NodeWalkChildren | NodeWalkWorldSpace);
    const Vector3 rays[][2] = {{{0, 0, -1000}, {0, 0, 1}}, {{0, 1000, 0}, {0, -1, 0}}, {{-500, 3, 7}, {1, 0.01f, 0}}};
    float distance;
    for (const auto& ray : rays) model.RayTest(ray[0], ray[1], distance);
    std::unique_ptr<ModelInstance> instance(CreateModelInstance(&model));
    if (!instance) return;
    Matrix4 place{};
    place.m[0] = place.m[5] = place.m[10] = place.m[15] = 1.0f;
    Vector3 contact;
    model.CollideWithTree(instance.get(), place, 1, &contact);
    if (TriangleCount(model) <= kTriangleCollisionLimit) model.CollideWithTree(instance.get(), place, 0, &contact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool stack_made = (CreateMatrixStack(), true);  // once, as display start-up does
    (void)stack_made;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // fmemopen needs a buffer even for no input
    FILE* file = fmemopen(bytes.data(), size, "rb");
    Model model;
    if (file && model.Read(file)) Query(model);
    if (file) fclose(file);
    return 0;
}
