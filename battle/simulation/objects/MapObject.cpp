/*
 * Keeps the objects placed on the battlefield: their boxes, shadow, smoke, burning and
 * destruction, and their answers to rays, sweeps and vehicle contacts. The local boxes are
 * measured from the type's models; a change of position, heading or destruction then goes through
 * UpdatePlacement, which renews the matrix, world boxes, ground rectangle, shadow and grid entry
 * that the queries rely on. The costlier queries try a box or rectangle before the model itself.
 * Release belongs before deletion, since the destructor frees only the shadow and smoke and leaves
 * the grid and other lists pointing here.
 */
#include "battle/simulation/objects/MapObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "battle/simulation/common/BattleEvents.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "battle/simulation/effects/SpawnEffects.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/ContactRecord.h"
#include "battle/simulation/objects/DelayedDamage.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "engine/display/FramePresentation.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/shell/Clock.h"
#include "engine/terrain/GroundPieceList.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/text/FlatPrimitives.h"

namespace {

// Radians per millisecond: a frame of 20 ms turns 0.017, about one degree, and a full circle takes
// some 7.4 seconds.
constexpr float kEditorTurnPerMs = 0.00085f;
// The whole model at rest, in world space: with World the identity, the
// model's own space.
constexpr uint32_t kRestBoundsWalk = NodeWalkChildren | NodeWalkWorldSpace;
// The shadow lies this far above the ground.
constexpr float kShadowOffset = 2.0f;
// A camera ray this close makes the object see-through for the frame.
constexpr float kSeeThroughDistance = 1000.0f;
// Obstacle levels of a moving vehicle: a tracked vehicle busy attacking or
// fleeing ignores what only stops the careful ones.
constexpr int32_t kBusyTankObstacleLevel = 3;
// The level of a vehicle that is not a busy tank, and of a sweep made without a vehicle.
constexpr int32_t kObstacleLevel = 1;
// A map object sends out one soldier per this many seconds at most.
constexpr int32_t kBazookaSpawnSeconds = 10;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Null for an invalid id, so the table is not indexed with it; callers must check.
const TypeModelSet* ModelsOf(ObjectId id) {
    return IsValidObjectId(id) ? &TheTypeModels.objects[ObjectTypeIndex(id)] : nullptr;
}

bool IsFiniteBox(const AxisBox& b) {
    return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.min_z) && std::isfinite(b.max_x) &&
           std::isfinite(b.max_y) && std::isfinite(b.max_z);
}

AxisBox RestBounds(Model* model) {
    AxisBox bounds = EmptyAxisBox();
    if (!model || !model->root) return bounds;
    // The scope puts the caller's world matrix back on return; the identity loaded inside it makes
    // world space equal the model's own.
    WorldMatrixScope scope;
    LoadIdentityMatrix(MatrixSlotWorld);
    model->GetBounds(bounds, kRestBoundsWalk);
    return bounds;
}

// Takes the larger distance, so that rounding in the centre cannot leave one face outside the box.
float HalfSize(float low, float high, float centre) { return std::max(std::fabs(low - centre), std::fabs(high - centre)); }

// Centre in the middle, identity axes, per axis the larger distance from the
// centre to a face; all zero for bounds that hold nothing.
OrientedBox BoxFromBounds(const AxisBox& b) {
    OrientedBox box{};
    if (!IsFiniteBox(b)) return box;
    // Each bound is halved before the sum, so two very large values cannot overflow. Bounds of 10
    // and 30 give a centre of 20 and a half size of 10.
    box.centre = {b.min_x * 0.5f + b.max_x * 0.5f, b.min_y * 0.5f + b.max_y * 0.5f, b.min_z * 0.5f + b.max_z * 0.5f};
    box.axis[0] = {1.0f, 0.0f, 0.0f};
    box.axis[1] = {0.0f, 1.0f, 0.0f};
    box.axis[2] = {0.0f, 0.0f, 1.0f};
    box.half_size[0] = HalfSize(b.min_x, b.max_x, box.centre.x);
    box.half_size[1] = HalfSize(b.min_y, b.max_y, box.centre.y);
    box.half_size[2] = HalfSize(b.min_z, b.max_z, box.centre.z);
    return box;
}

// Null for what is not a plant and for a plant whose table entry is empty; callers then fall back
// to another model.
Model* PlantModel(Model* const table[], ObjectId id) {
    if (!IsValidObjectId(id) || ObjectIdClass(id) != MapObjectClassPlant) return nullptr;
    return table[ObjectIdIndex(id)];
}

}  // namespace

// ---- Construction and reading -----------------------------------------

MapObject::MapObject() { SetIdentityMatrix(matrix); }

// The boxes must exist before UpdatePlacement, which copies them and enters the object in the grid
// if there is a world. A type without a definition gets a health of 0.
MapObject::MapObject(ObjectId id, float x, float y, float z) : MapObject() {
    objectId = id;
    key = id;
    position = {x, y, z};
    const DamageBlock* definition = Definition();
    health = definition ? definition->vida : 0.0f;
    collisionResistance = definition ? definition->resistenciaColision : 0.0f;
    BuildLocalBoxes();
    UpdatePlacement();
}

MapObject::~MapObject() {
    FreeShadow();
    EmitterChain::Stop(smoke);
}

// The whole record is read before its values are judged, so a refused record still leaves the
// cursor at the next one. The reason is set only for bad values; false without a reason means the
// file itself failed.
bool MapObject::Read(ObjectsFileCursor& file, const char** why) {
    const ObjectId id = file.ReadU32();
    const PlacementId placement = file.ReadI32();
    const float x = file.ReadF32();
    float y = file.ReadF32();
    const float z = file.ReadF32();
    const float storedHeading = file.ReadF32();
    file.ReadU32();  // not used
    if (file.Failed()) return false;
    if (!IsValidObjectId(id)) {
        *why = "its ObjectId names no type";
        return false;
    }
    // Such values would reach the grid's cell arithmetic and the matrix.
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(storedHeading)) {
        *why = "its position or heading is not a finite number";
        return false;
    }
    // NaN, too, means "on the terrain".
    if (!(y >= -kStoredHeightLimit && y <= kStoredHeightLimit)) y = BattleTerrainHeight(x, z);
    objectId = id;
    key = id;
    placementId = placement;
    position = {x, y, z};
    heading = storedHeading;
    const DamageBlock* definition = Definition();
    health = definition ? definition->vida : 0.0f;
    collisionResistance = definition ? definition->resistenciaColision : 0.0f;
    BuildLocalBoxes();
    // An object that is read again must not keep the smoke of its former place.
    EmitterChain::Stop(smoke);
    UpdatePlacement();
    // After UpdatePlacement, because the chimney positions are worked out from the new matrix.
    if (ObjectClass() == MapObjectClassBuilding) StartChimneySmoke();
    return true;
}

// Null for an invalid id, so the callers test the result before using it.
const DamageBlock* MapObject::Definition() const {
    return IsValidObjectId(objectId) ? TheEffectDefinitions.objects[TypeIndex()].damage : nullptr;
}

// ---- Boxes and placement --------------------------------------------------

void MapObject::BuildLocalBoxes() {
    // Depends only on the type, so moving or turning the object does not need it again. The full
    // box comes from the detailed model; the plain box is the one used for collisions.
    const TypeModelSet* models = ModelsOf(objectId);
    localBounds = RestBounds(models ? models->detailed : nullptr);
    localFullBox = BoxFromBounds(localBounds);
    localBox = localFullBox;
    // A tree is stopped by its trunk, not its crown.
    if (Model* collision = PlantModel(TheTypeModels.plantCollision, objectId)) {
        localBox = BoxFromBounds(RestBounds(collision));
    }
    // A type without a destroyed model gets an all-zero box.
    destroyedBox = models && models->destroyed ? BoxFromBounds(RestBounds(models->destroyed)) : OrientedBox{};
}

void MapObject::FreeShadow() {
    // The object owns its shadow; the pointer is cleared so that a later call deletes nothing
    // twice.
    delete shadow;
    shadow = nullptr;
}

// Overwrites the shadow pointer, so the old shadow must be freed first, as UpdatePlacement does.
// It also needs the finished matrix. The full box is used, so a tree's shadow includes its crown.
void MapObject::RebuildShadow() {
    ObjectWorld* world = TheObjectWorld;
    if (!world || !world->terrain || world->terrain->IsEmpty()) return;
    WorldMatrixScope scope(matrix);
    PlaneEquation ground;
    // The plane y - position.y = 0, level ground at the object's own height.
    ground.b = 1.0;
    ground.d = -double(position.y);
    shadow = world->terrain->DrawShadow(TheLevel.shadowDirection, localFullBox, ground, heading, kShadowOffset, 0,
                                        &shadowBounds);
}

// Call this after changing position, heading or the destroyed flag, or the queries go on using the
// old place. The grid entry comes last, when boxes and ground rectangle are up to date.
void MapObject::UpdatePlacement() {
    FreeShadow();
    // The wreck's box replaces the collision box, but the full box stays that of the intact model.
    worldBox = IsDestroyed() ? destroyedBox : localBox;
    worldFullBox = localFullBox;
    SetIdentityMatrix(matrix);
    RotateMatrixY(matrix, heading);
    // The translation is written after the rotation, so the object turns about its own origin and
    // not the world's.
    matrix.m[12] = position.x;
    matrix.m[13] = position.y;
    matrix.m[14] = position.z;
    const DamageBlock* definition = Definition();
    if (definition && definition->sombra != 0) RebuildShadow();
    // Both boxes are fresh copies of the local ones and are transformed in place; without the
    // copying above, each call would add the placement once more.
    TransformOrientedBox(&worldBox, &matrix);
    TransformOrientedBox(&worldFullBox, &matrix);
    GetBoxGroundRect(&groundRect, &worldBox);
    if (TheObjectWorld) TheObjectWorld->InsertInGrid(this);
}

// Stored as given; unlike Rotate, it does not bring the angle into one circle.
void MapObject::SetHeading(float radians) {
    heading = radians;
    UpdatePlacement();
}

void MapObject::MoveBy(float dx, float dy, float dz) {
    position = {position.x + dx, position.y + dy, position.z + dz};
    UpdatePlacement();
}

void MapObject::Rotate(int32_t step) {
    // The turn follows the frame time, so its speed does not depend on the frame rate. Steps of 1
    // and -1 turn at a tenth of the speed: 0.0017 instead of 0.017 in 20 ms. A step below 1, 0
    // included, turns backwards.
    float amount = kEditorTurnPerMs * static_cast<float>(GetFrameTime());
    if (step == 1 || step == -1) amount *= 0.1f;
    heading += step >= 1 ? amount : -amount;
    // One correction is enough for a heading that began inside the circle, as long as a frame
    // turns less than a full circle.
    if (heading >= 2.0f * kPi) heading -= 2.0f * kPi;
    else if (heading < 0.0f) heading += 2.0f * kPi;
    UpdatePlacement();
}

void MapObject::DrawSelectionBox() const { DrawOrientedBoxWireframe(worldBox, kWhite); }

void MapObject::NormaliseId() {
    // Brings the various negative ids to the single value that stands for none.
    if (placementId < 0) placementId = kNoPlacementId;
}

// ---- Life ----------------------------------------------------------------

void MapObject::Update() {
    // Cleared before the pause check, so an object stays see-through only while camera rays go on
    // finding it.
    translucent = 0;
    if (burnTime == 0 || TheMissionState.paused) return;
    // Limited to the time left, because burnTime is unsigned and would wrap below 0. With 10 ms
    // left and a frame of 16 ms, it burns for 10 and ends at 0.
    const uint32_t step = std::min(GetFrameTime(), burnTime);
    const float amount = static_cast<float>(step) * burnRate;
    TakeDamage(amount, position, Vector3{0.0f, 1.0f, 0.0f}, amount, 0.0f, 0);
    burnTime -= step;
}

// Does nothing a second time. Debris and the event come before the flag, while the object still
// has its intact placement; the flag must be set before UpdatePlacement, which chooses the wreck's
// box by it.
void MapObject::Destroy(const Vector3& point, const Vector3& direction, float energy) {
    if (IsDestroyed()) return;
    EmitterChain::Stop(smoke);
    if (IsValidObjectId(objectId)) SpawnObjectDebris(TypeIndex(), point, direction, energy, matrix, nullptr, nullptr);
    TheBattleEvents().OnMapObjectDestroyed(this);
    flags |= kMapObjectDestroyed;
    UpdatePlacement();
}

void MapObject::StartChimneySmoke() {
    if (!IsValidObjectId(objectId)) return;
    const TypeModelSet& models = TheTypeModels.objects[TypeIndex()];
    if (!models.detailed) return;
    const ObjectSmokeNodes& nodes = TheVehicleCatalogue.objectSmoke[TypeIndex()];
    for (int32_t node : nodes.chimneySmokeNodes) {
        // Skips unused entries and node numbers that this model does not have.
        if (node < 0 || static_cast<uint32_t>(node) >= models.detailed->NodeCount()) continue;
        Matrix4 placed;
        {
            // The scope ends before the effect is spawned, so the node's matrix is not left as the
            // world matrix.
            WorldMatrixScope scope(matrix);
            models.detailed->ApplyNodeTransform(node);
            GetWorldMatrix(placed);
        }
        // The matrix keeps its position in elements 12 to 14 and its up axis in 4 to 6; the smoke
        // starts at the one and is given the other as its direction.
        const Vector3 origin{placed.m[12], placed.m[13], placed.m[14]};
        const Vector3 up{placed.m[4], placed.m[5], placed.m[6]};
        ParticleEmitter* emitter = SpawnEffect(kEffectChimneySmoke, kNoEffectIndex, origin, up, nullptr, nullptr,
                                               kKeepEnergy);
        // The building never moves: nothing re-places its smoke.
        smoke = EmitterChain::Push(smoke, emitter, Vector3{}, Vector3{}, 0);
    }
}

// Cuts the ties by which others could still reach this object: the grid, the event listeners, the
// bazooka men it sent out, the delayed damage aimed at it and the excluded object. It does not
// delete the object.
void MapObject::Release() {
    if (TheObjectWorld) TheObjectWorld->RemoveFromGrid(this);
    TheBattleEvents().OnRemoved(this);
    ForgetBazookaOwner(this);
    ForgetDelayedDamage(this);
    if (TheObjectWorldState.excludedObject == this) TheObjectWorldState.excludedObject = nullptr;
    EmitterChain::Stop(smoke);
    FreeShadow();
}

void MapObject::SpawnBazookaMan(const Vector2& first, const Vector2& second) {
    // A spawn time of -1 switches spawning off for this object.
    if (IsDestroyed() || spawnTime == -1) return;
    if (first.x == 0.0f && first.y == 0.0f && second.x == 0.0f) return;
    const double now = std::floor(GetTimeSeconds());
    // Whole seconds and a strict comparison: after a spawn at second 20, second 30 is still too
    // early and 31 is allowed.
    if (!(now - kBazookaSpawnSeconds > spawnTime)) return;
    // Limited first, because converting a double beyond the 32-bit range is undefined.
    spawnTime = now >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(now);
    // The points' y becomes the world's z. The object is handed over as the owner, which is why
    // Release has to call ForgetBazookaOwner.
    SpawnSoldier(TheBazookaMen, Vector3{first.x, 0.0f, first.y}, 0, Vector3{second.x, 0.0f, second.y}, this);
}

// ---- Queries ---------------------------------------------------------------

float MapObject::SegmentHit(const Vector3& origin, const Vector3& delta) const {
    float t;
    if (!RayHitsOrientedBox(origin.x, origin.y, origin.z, delta.x, delta.y, delta.z, &worldBox, &t)) return kSegmentMiss;
    // The box test answers for the whole line, so hits behind the origin or past the end, such as
    // t = 1.2, are refused here.
    return t >= 0.0f && t <= 1.0f ? t : kSegmentMiss;
}

// First the box, then one model: the wreck if destroyed, the crown for a camera ray at a plant,
// the trunk for another ray at a plant, and otherwise the detailed model. Bushes let rays through.
// The outputs are written only on a hit.
uint32_t MapObject::RayTest(const Vector3& origin, const Vector3& direction, ModelNode** hitNode, float* t,
                            uint32_t cameraFlag) {
    const uint32_t objectClass = ObjectClass();
    if (objectClass == MapObjectClassBush) return 0;
    // A plant's ordinary box covers just its trunk and would turn away rays that meet the crown.
    const OrientedBox& gate = objectClass == MapObjectClassPlant ? worldFullBox : worldBox;
    float boxT;
    if (!RayHitsOrientedBox(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, &gate, &boxT)) {
        return 0;
    }
    const TypeModelSet* models = ModelsOf(objectId);
    if (!models) return 0;
    Model* model = models->detailed;
    if (IsDestroyed()) {
        model = models->destroyed;
    } else if (objectClass == MapObjectClassPlant) {
        if (cameraFlag) {
            model = PlantModel(TheTypeModels.plantCameraCollision, objectId);
            // A tree without a crown model stands in the camera's way as a whole.
            if (!model) {
                if (hitNode) *hitNode = nullptr;
                *t = 0.0f;
                translucent = 1;
                return 1;
            }
        } else if (Model* collision = PlantModel(TheTypeModels.plantCollision, objectId)) {
            model = collision;
        }
    }
    // A destroyed object without a wreck model lets the ray through.
    if (!model) return 0;
    float distance;
    ModelNode* node;
    {
        // The model is tested under the object's matrix, so the ray can stay in world coordinates.
        WorldMatrixScope scope(matrix);
        node = model->RayTest(origin, direction, distance);
    }
    // The negated comparison refuses a NaN distance as well as a negative one.
    if (!node || !(distance >= 0.0f)) return 0;
    if (hitNode) *hitNode = node;
    *t = distance;
    // Lasts until the next Update, which clears it.
    if (cameraFlag && distance < kSeeThroughDistance) translucent = 1;
    return 1;
}

// Tells whether the object stands in a mover's path and how far the mover gets. Bushes do not
// count.
uint32_t MapObject::SweepTest(const OrientedRect& mover, const Vehicle* vehicle, float* fraction) const {
    if (ObjectClass() == MapObjectClassBush) return 0;
    int32_t level = kObstacleLevel;
    int32_t side = -1;
    if (vehicle) {
        const VehicleType& type = GetVehicleType(vehicle->type);
        if (type.physics.Vehiculo == VehicleClassTracked && vehicle->busy) level = kBusyTankObstacleLevel;
        side = type.side;
    }
    // Only the Germans' own vehicles steer around their mines.
    if (objectId == kMineObjectId && side != SideGerman) return 0;
    const DamageBlock* definition = Definition();
    const int32_t sees = definition ? definition->veoObjeto : 0;
    // An object whose veoObjeto is 1 stops an ordinary vehicle but not a busy tank at level 3; one
    // with 0 stops neither.
    if (level > sees) return 0;
    if (groundRect.half_u == 0.0f || groundRect.half_v == 0.0f) return 0;
    if (!OrientedRectsOverlap(&groundRect, &mover)) return 0;
    const TypeModelSet* models = ModelsOf(objectId);
    // Overlapping rectangles already count as an obstacle. Without a model to sweep, this infinity
    // is cut to a fraction of 1.
    float swept = std::numeric_limits<float>::infinity();
    if (models && models->detailed && models->detailed->root) {
        const Transform2D frame = TravelFrameOf(mover);
        WorldMatrixScope scope(matrix);
        swept = models->detailed->SweepGroundRect(mover, frame);
    }
    *fraction = std::fmin(swept, 1.0f);
    return 1;
}

// Null for a destroyed object that has no wreck model; CollideWithVehicle then finds no contact.
Model* MapObject::CollisionModel() const {
    const TypeModelSet* models = ModelsOf(objectId);
    if (!models) return nullptr;
    if (IsDestroyed()) return models->destroyed;
    if (Model* collision = PlantModel(TheTypeModels.plantCollision, objectId)) return collision;
    return models->detailed;
}

ContactRecord* MapObject::CollideWithVehicle(const OrientedBox& box, Vehicle* vehicle) const {
    if (ObjectClass() == MapObjectClassBush || !vehicle || !vehicle->detailedModel) return nullptr;
    // The cheap box test spares most of the distant pairs the comparison of two whole models.
    if (!OrientedBoxesOverlap(&worldBox, &box)) return nullptr;
    Model* model = CollisionModel();
    if (!model) return nullptr;
    Matrix4 vehicleWorld;
    vehicle->GetWorldMatrix(vehicleWorld);
    Vector3 point{};
    uint32_t touched;
    {
        // The vehicle's matrix is the world matrix for its own model, while this object's matrix
        // is passed along for the other.
        WorldMatrixScope scope(vehicleWorld);
        touched = vehicle->detailedModel->CollideWithTree(model, matrix, 0, &point);
    }
    if (!touched) return nullptr;
    auto* contact = new ContactRecord;
    // The query itself changes nothing, but the record offers the object for changing, hence the
    // cast.
    contact->mapObject = const_cast<MapObject*>(this);
    contact->entry = nullptr;
    contact->point = point;
    return contact;
}

uint32_t MapObject::IsAheadOfFaces(const Vector2& point, const Vector2& direction) const {
    return IsAheadOfBoxFaces(worldBox, point, direction);
}

// ---- Shared helpers -------------------------------------------------------

Transform2D TravelFrameOf(const OrientedRect& mover) {
    // The origin is the middle of the rear edge, so x measures across the path and y along it.
    // With centre (10, 20), u (1, 0), v (0, 1) and half_v 5 the start is (10, 15), and the point
    // (12, 18) becomes (2, 3). This holds for u and v of unit length at right angles.
    const Vector2 start{mover.centre.x - mover.v.x * mover.half_v, mover.centre.y - mover.v.y * mover.half_v};
    Transform2D frame;
    frame.SetIdentity();
    frame.m[0][0] = mover.u.x;
    frame.m[0][1] = mover.v.x;
    frame.m[1][0] = mover.u.y;
    frame.m[1][1] = mover.v.y;
    frame.m[2][0] = -(start.x * mover.u.x + start.y * mover.u.y);
    frame.m[2][1] = -(start.x * mover.v.x + start.y * mover.v.y);
    return frame;
}

// The direction (0, -1) gives 0, (-1, 0) gives half pi, (0, 1) gives pi and (1, 0) gives one and a
// half pi. Directions between (0, -1) and (1, 0) come out negative, so the result is not confined
// to 0 to two pi.
float HeadingTowards(float x, float z, float keep) {
    const float length = std::sqrt(x * x + z * z);
    // A zero or non-finite direction has no angle, so the caller's fallback is returned.
    if (!(length > 0.0f) || !std::isfinite(length)) return keep;
    // Rounding may push the quotient just past 1, where acos would give NaN.
    float angle = std::acos(std::clamp(x / length, -1.0f, 1.0f));
    if (z >= 0.0f) angle = 2.0f * kPi - angle;
    return angle - 0.5f * kPi;
}
