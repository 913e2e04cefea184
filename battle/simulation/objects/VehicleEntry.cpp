/*
 * Carries one vehicle through its frames and answers geometric questions about it. The model-space
 * boxes are copied from the vehicle when it is made or read; UpdateBoxes then poses them by the
 * vehicle's current matrices, and the box queries use those cached results, so they are only as
 * fresh as the last UpdateBoxes. Tests against the model itself come after a cheaper box test and
 * run under a temporary World matrix. Release frees the vehicle but leaves the entry for its list
 * to delete, so a null vehicle is a normal state here.
 */
#include "battle/simulation/objects/VehicleEntry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/Model.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/text/FlatPrimitives.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The ground offset from the box centre to the centre of one face: component 0 gives x, 1 gives z.
// With half size 3, an axis x of 1 and sign -1 the x offset is -3.
float Along(const OrientedBox& box, int axis, float sign, int component) {
    const Vector3& a = box.axis[axis];
    const float c = component == 0 ? a.x : a.z;
    return sign * box.half_size[axis] * c;
}

}  // namespace

// ---- Construction and reading -----------------------------------------

VehicleEntry::VehicleEntry() = default;

VehicleEntry::VehicleEntry(uint32_t entryKey, uint32_t vehicleType, int32_t number, float x, float y, float z,
                           float heading)
    : key(entryKey), storedWord(entryKey), type(vehicleType) {
    vehicle = new Vehicle(vehicleType, number, x, y, z, heading);
    // The copy must come first, since UpdateBoxes starts from the model-space boxes.
    CopyVehicleBoxes();
    UpdateBoxes();
}

VehicleEntry::~VehicleEntry() { delete vehicle; }

bool VehicleEntry::Read(ObjectsFileCursor& file) {
    storedWord = file.ReadU32();
    type = file.ReadU32();
    if (file.Failed()) return false;
    // Every per-type table is indexed by it, and the record after it cannot
    // be read safely.
    if (type >= kVehicleTypeCount) {
        file.Fail("vehicle entry type " + std::to_string(type) + " out of range");
        return false;
    }
    // The key is the type, not the stored word, so entries read from a file sort by vehicle type
    // and many may share a key.
    key = type;
    vehicle = ReadVehicleRecord(file);
    if (!vehicle) return false;
    CopyVehicleBoxes();
    UpdateBoxes();
    return true;
}

void VehicleEntry::CopyVehicleBoxes() {
    if (!vehicle) return;
    hullBox = vehicle->hullBox;
    turretBox = vehicle->turretBox;
    turretGunBox = vehicle->turretGunBox;
}

// Each world box starts again from its model-space box because the transform works in place;
// reusing last frame's result would pile one movement on another. The gun box turns with the
// turret matrix, and the ground rect comes last because it is taken from the finished hull world
// box.
void VehicleEntry::UpdateBoxes() {
    if (!vehicle) return;
    Matrix4 world, turret;
    vehicle->GetWorldMatrix(world);
    vehicle->GetTurretMatrix(turret);
    hullWorldBox = hullBox;
    TransformOrientedBox(&hullWorldBox, &world);
    turretWorldBox = turretBox;
    TransformOrientedBox(&turretWorldBox, &turret);
    turretGunWorldBox = turretGunBox;
    TransformOrientedBox(&turretGunWorldBox, &turret);
    GetBoxGroundRect(&groundRect, &hullWorldBox);
}

// Without a vehicle this answers with the side of type 0, not with a special value.
int32_t VehicleEntry::GetSide() const { return GetVehicleType(vehicle ? vehicle->type : 0).side; }

// Folds every negative id into the one value that FindById refuses to look up.
void VehicleEntry::NormaliseId() {
    if (vehicle && vehicle->placementId < 0) vehicle->placementId = kNoPlacementId;
}

// ---- Frame work ---------------------------------------------------------

void VehicleEntry::Draw() {
    if (!vehicle) return;
    Matrix4 world;
    vehicle->GetWorldMatrix(world);
    bool visible;
    {
        // The bounds are in model space, so the vehicle's matrix has to be the World matrix while
        // they are taken to view space. The scope closes before the drawing below, which therefore
        // starts with the caller's matrix back in place.
        WorldMatrixScope scope(world);
        AxisBox view;
        TransformBoxToViewSpace(vehicle->modelBounds, view);
        visible = ClassifyViewBox(view) != FrustumOutside;
    }
    if (!visible) return;
    vehicle->Draw();
    if (vehicle->passengers && vehicle->passengers->head) vehicle->passengers->DrawPassengers(*vehicle);
}

void VehicleEntry::DrawSelectionBox() const {
    DrawOrientedBoxWireframe(hullWorldBox, kWhite);
    DrawOrientedBoxWireframe(turretGunWorldBox, kBlue);
}

uint32_t VehicleEntry::Update() {
    if (!vehicle) return 0;
    // A pause stops burning and drowning only; the vehicle's own Update below still runs.
    if (!TheMissionState.paused) {
        if (burnTime > 0) {
            // Capped at the time left, so the unsigned counter cannot wrap: with 50 left and a
            // frame of 80, the damage is 50 * burnRate and the counter ends at 0.
            const uint32_t step = std::min(GetFrameTime(), burnTime);
            vehicle->TakeDamage(static_cast<float>(step) * burnRate, 0.0f);
            burnTime -= step;
        }
        vehicle->CheckDrowning(static_cast<float>(TheLevel.seaLevel));
    }
    const uint32_t remove = vehicle->Update();
    if (SimulationSwitch) TheBattleEvents().OnVehicleUpdated(Vector3{vehicle->x, vehicle->y, vehicle->z}, this);
    // After the vehicle's Update, so that the boxes follow this frame's movement. The event above
    // is sent before this and still finds the previous boxes in the entry.
    UpdateBoxes();
    // Placed every frame, in view or not: a deploy puts them down there.
    if (vehicle->passengers && vehicle->passengers->head) vehicle->passengers->PlacePassengers(*vehicle);
    return remove;
}

// Vehicles are matched by pointer, so this has to run while the other entry still holds its
// vehicle, that is before its Release.
void VehicleEntry::ForgetVehicle(const VehicleEntry* other) {
    if (!vehicle || !other || !other->vehicle) return;
    if (vehicle->linkedVehicle == other->vehicle) vehicle->linkedVehicle = nullptr;
    if (vehicle->partner == other->vehicle) vehicle->partner = nullptr;
    // A vehicle can leave the world (an air-strike aircraft that has flown
    // off): nothing may keep pointing at it.
    if (vehicle->target == other->vehicle) vehicle->target = nullptr;
    // The messages stay queued and lose only their sender, so whoever handles one must accept a
    // null sender.
    for (AIMessage* message = vehicle->ai.messages; message; message = message->next)
        if (message->sender == other->vehicle) message->sender = nullptr;
}

void VehicleEntry::Release() {
    // Told while the entry still holds its vehicle, which the editor's
    // selection may name.
    TheBattleEvents().OnRemoved(this);
    delete vehicle;
    vehicle = nullptr;
    // Delayed damage is queued against the entry, not the vehicle, so it has to be dropped before
    // the caller frees the entry.
    ForgetDelayedDamage(this);
}

// ---- Queries ---------------------------------------------------------------

float VehicleEntry::SegmentHit(const Vector3& origin, const Vector3& delta) const {
    float t;
    if (!RayHitsOrientedBox(origin.x, origin.y, origin.z, delta.x, delta.y, delta.z, &hullWorldBox, &t)) {
        return kSegmentMiss;
    }
    // The ray runs on without end, while t counts in lengths of delta: 0.5 is halfway along the
    // segment, 1.5 lies past its end and is a miss.
    return t >= 0.0f && t <= 1.0f ? t : kSegmentMiss;
}

uint32_t VehicleEntry::RayTest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode,
                               float* t) const {
    if (!vehicle || !vehicle->detailedModel) return 0;
    float boxT;
    // Either box lets the ray through, as the gun can reach outside the hull. The box distances
    // are thrown away; the result comes from the model's nodes.
    const bool gate =
        RayHitsOrientedBox(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, &hullWorldBox,
                           &boxT) ||
        RayHitsOrientedBox(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, &turretGunWorldBox,
                           &boxT);
    if (!gate) return 0;
    Matrix4 world;
    vehicle->GetWorldMatrix(world);
    float distance;
    ModelNode* node;
    {
        WorldMatrixScope scope(world);
        node = vehicle->detailedModel->RayTest(origin, direction, distance);
    }
    // The negated test also turns away a NaN distance. On a miss neither output is written.
    if (!node || !(distance >= 0.0f)) return 0;
    if (hitNode) *hitNode = node;
    *t = distance;
    return 1;
}

// Compares the coordinates with one another, so the dominant one names the face and a point
// slightly off the box still gets an answer. For example (0.1, 0.95, 0.2) gives 4, (0.9, 0.1, 0.2)
// gives 3 and (0.2, 0.1, -0.9) falls through to 0. The order of the tests settles ties on the
// edges.
HitSide HitSideFromUnitPoint(const Vector3& p) {
    const float x = p.x, y = p.y, z = p.z;
    if (y > z && y >= -z && y >= x && y >= -x) return 4;
    if (y <= z && y >= -z && y < x && y < -x) return 5;
    if (z >= x && z >= -x) return 1;
    if (x <= z && z < -x) return 2;
    if (-x <= z && z < x) return 3;
    return 0;
}

HitSide VehicleEntry::GetHitSide(uint32_t* turretFlag, const ModelNode* hitNode, const Vector3& hitPoint) const {
    const ModelNode* turret = nullptr;
    if (vehicle && vehicle->detailedModel) {
        const int32_t index = GetVehicleType(vehicle->type).nodes.turret;
        // A type without a turret node, or an index beyond this model's nodes, leaves the turret
        // null, and the hit then counts as one on the hull.
        if (index >= 0 && static_cast<uint32_t>(index) < vehicle->detailedModel->NodeCount())
            turret = vehicle->detailedModel->nodes[static_cast<size_t>(index)];
    }
    Vector3 unit;
    if (turret && hitNode && hitNode->IsDescendantOf(turret)) {
        *turretFlag = 1;
        turretWorldBox.ToUnitCoordinates(&unit, &hitPoint);
        return HitSideFromUnitPoint(unit);
    }
    *turretFlag = 0;
    hullWorldBox.ToUnitCoordinates(&unit, &hitPoint);
    const HitSide side = HitSideFromUnitPoint(unit);
    // The hull reports sides 2 and 3 exchanged, while the turret branch returns them as they come:
    // a unit x of 0.9 that dominates gives 3 on the turret and 2 on the hull.
    if (side == 2) return 3;
    if (side == 3) return 2;
    return side;
}

// The fraction is written only when 1 is returned, so callers must not read it otherwise. The
// moving vehicle never blocks itself.
uint32_t VehicleEntry::SweepTest(const OrientedRect& mover, const Vehicle* moving, float* fraction) const {
    if (!vehicle || moving == vehicle) return 0;
    if (!OrientedRectsOverlap(&mover, &groundRect)) return 0;
    const Transform2D frame = TravelFrameOf(mover);
    *fraction = SweepRectAgainstRect(&mover, &groundRect, &frame);
    return 1;
}

// The box overlap spares most pairs the costly walk of one model against the other. For that walk
// the other vehicle's matrix is the World matrix and this one's is passed along. A touch returns a
// new record that the caller must free; the touch point found by the walk is not passed on.
ContactRecord* VehicleEntry::CollideWithVehicle(const OrientedBox& box, Vehicle* other) const {
    if (!vehicle || !other || !other->detailedModel || !vehicle->detailedModel) return nullptr;
    if (!OrientedBoxesOverlap(&box, &hullWorldBox)) return nullptr;
    Matrix4 otherWorld, world;
    other->GetWorldMatrix(otherWorld);
    vehicle->GetWorldMatrix(world);
    uint32_t touched;
    {
        WorldMatrixScope scope(otherWorld);
        Vector3 ignored{};
        touched = other->detailedModel->CollideWithTree(vehicle->detailedModel, world, 1, &ignored);
    }
    if (!touched) return nullptr;
    auto* contact = new ContactRecord;
    contact->entry = const_cast<VehicleEntry*>(this);
    return contact;
}

// Stops at the first face the point is behind. For a box at the origin reaching 5 along z and a
// direction of (0, 1), a point at z 6 gives 1 and 11 against the end faces and 6 against the side
// faces, so it passes; at z 4 the near end face gives -1 and it fails.
uint32_t IsAheadOfBoxFaces(const OrientedBox& box, const Vector2& point, const Vector2& direction) {
    // The faces across axes 2 and 0; only the sign of each dot product
    // counts, so the ground direction to the point needs no normalising
    // (and a point on a face centre counts as ahead of it).
    const int axes[2] = {2, 0};
    for (int axis : axes) {
        for (float sign : {1.0f, -1.0f}) {
            const float faceX = box.centre.x + Along(box, axis, sign, 0);
            const float faceZ = box.centre.z + Along(box, axis, sign, 1);
            // The y of a Vector2 holds the ground z here.
            const double dot = double(point.x - faceX) * direction.x + double(point.y - faceZ) * direction.y;
            if (!(dot >= 0.0)) return 0;
        }
    }
    return 1;
}

uint32_t VehicleEntry::IsAheadOfFaces(const Vector2& point, const Vector2& direction) const {
    return IsAheadOfBoxFaces(hullWorldBox, point, direction);
}
