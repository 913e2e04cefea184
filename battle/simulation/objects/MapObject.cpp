// Stand-in bodies until the map objects land.
#include "battle/simulation/objects/MapObject.h"

#include <cmath>

#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/ContactRecord.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// Centre in the middle, identity axes, each half size the larger distance
// of the centre from the bounds; all zero for a model that holds nothing.
OrientedBox BoxOfModel(Model* model) {
    OrientedBox box{};
    if (!model || !model->root) return box;
    Matrix4 saved;
    GetWorldMatrix(saved);
    LoadIdentityMatrix(MatrixSlotWorld);
    AxisBox bounds;
    model->GetBounds(bounds, NodeWalkChildren | NodeWalkWorldSpace);
    SetWorldMatrix(saved);
    if (!(bounds.min_x <= bounds.max_x && bounds.min_y <= bounds.max_y && bounds.min_z <= bounds.max_z)) return box;
    const float mins[3] = {bounds.min_x, bounds.min_y, bounds.min_z};
    const float maxs[3] = {bounds.max_x, bounds.max_y, bounds.max_z};
    float centre[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = mins[i] * 0.5f + maxs[i] * 0.5f;
        box.half_size[i] = std::fmax(std::fabs(mins[i] - centre[i]), std::fabs(maxs[i] - centre[i]));
    }
    box.centre = {centre[0], centre[1], centre[2]};
    box.axis[0] = {1.0f, 0.0f, 0.0f};
    box.axis[1] = {0.0f, 1.0f, 0.0f};
    box.axis[2] = {0.0f, 0.0f, 1.0f};
    return box;
}

}  // namespace

int32_t MapObjectTypeIndex(uint32_t objectId) {
    const uint32_t objectClass = objectId >> 16;
    const uint32_t index = objectId & 0xFFFFu;
    if (objectClass < 1 || objectClass >= kMapObjectClassCount) return -1;
    const uint32_t type = kMapObjectClassBase[objectClass] + index;
    if (type >= kMapObjectClassBase[objectClass + 1]) return -1;
    return static_cast<int32_t>(type);
}

MapObject::MapObject(uint32_t id, float x, float y, float z) : key(id), objectId(id) {
    position = {x, y, z};
    const int32_t type = MapObjectTypeIndex(id);
    const DamageBlock* damage = type >= 0 ? TheEffectDefinitions.objects[type].damage : nullptr;
    health = damage ? damage->vida : 0.0f;
    collisionResistance = damage ? damage->resistenciaColision : 0.0f;
    BuildLocalBoxes();
    UpdatePlacement();
}

void MapObject::BuildLocalBoxes() {
    const int32_t type = MapObjectTypeIndex(objectId);
    localBox = type >= 0 ? BoxOfModel(TheTypeModels.objects[type].detailed) : OrientedBox{};
    destroyedBox = type >= 0 ? BoxOfModel(TheTypeModels.objects[type].destroyed) : OrientedBox{};
}

void MapObject::UpdatePlacement() {
    SetIdentityMatrix(matrix);
    RotateMatrixY(matrix, heading);
    matrix.m[12] = position.x;
    matrix.m[13] = position.y;
    matrix.m[14] = position.z;
    worldBox = (flags & MapObjectDestroyed) ? destroyedBox : localBox;
    TransformOrientedBox(&worldBox, &matrix);
}

void MapObject::SetHeading(float radians) {
    heading = radians;
    UpdatePlacement();
}

void MapObject::Destroy(const Vector3&, const Vector3&, float) {
    if (flags & MapObjectDestroyed) return;
    flags |= MapObjectDestroyed;
    UpdatePlacement();
}

uint32_t MapObject::IsAheadOfFaces(const Vector2& point, const Vector2& direction) const {
    return IsAheadOfBoxFaces(worldBox, point, direction);
}

uint32_t IsAheadOfBoxFaces(const OrientedBox& b, const Vector2& point, const Vector2& direction) {
    const Vector3 offsets[4] = {
        {b.axis[2].x * b.half_size[2], 0.0f, b.axis[2].z * b.half_size[2]},
        {-b.axis[2].x * b.half_size[2], 0.0f, -b.axis[2].z * b.half_size[2]},
        {b.axis[0].x * b.half_size[0], 0.0f, b.axis[0].z * b.half_size[0]},
        {-b.axis[0].x * b.half_size[0], 0.0f, -b.axis[0].z * b.half_size[0]},
    };
    for (const Vector3& offset : offsets) {
        float dx = point.x - (b.centre.x + offset.x);
        float dz = point.y - (b.centre.z + offset.z);
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f) {
            dx /= length;
            dz /= length;
        }
        if (dx * direction.x + dz * direction.y < 0.0f) return 0;
    }
    return 1;
}

ContactRecord* MapObject::CollideWithVehicle(const OrientedBox& box, Vehicle*) {
    if ((objectId >> 16) == 6 || (flags & MapObjectDestroyed)) return nullptr;
    if (!OrientedBoxesOverlap(&worldBox, &box)) return nullptr;
    auto* contact = new ContactRecord;
    contact->mapObject = this;
    contact->point = {(worldBox.centre.x + box.centre.x) * 0.5f, (worldBox.centre.y + box.centre.y) * 0.5f,
                      (worldBox.centre.z + box.centre.z) * 0.5f};
    return contact;
}
