/*
 * Reads vegetation sprites from the level objects file, draws them as textured quads and lets a
 * segment pick them. The list creates each sprite, has it read its own record and keeps or deletes
 * it by the result. Drawing culls by a world-aligned box around the sprite before its billboard is
 * queued, while picking and the selection outline share the box from Box(). Positions are set on
 * the terrain when a sprite is made or read.
 */
#include "battle/simulation/objects/SpriteObject.h"

#include <algorithm>
#include <cmath>

#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectsFileSource.h"
#include "battle/simulation/objects/WorldMatrixScope.h"
#include "engine/display/FramePresentation.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// Radians for each millisecond: a full turn takes about 7.4 seconds.
constexpr float kEditorTurnPerMs = 0.00085f;
constexpr uint32_t kCellsPerAtlas = 16;
constexpr float kCellSize = 0.25f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

D3DMATERIAL7 WhiteMaterial() {
    D3DMATERIAL7 material{};
    material.diffuse = material.ambient = material.specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    return material;
}

// Corrects by one turn at most, so the angle must be less than a turn outside the range. An angle
// of 6.5 becomes about 0.217.
float WrapTurn(float angle) {
    if (angle >= 2.0f * kPi) return angle - 2.0f * kPi;
    if (angle < 0.0f) return angle + 2.0f * kPi;
    return angle;
}

}  // namespace

SpriteObject::SpriteObject(uint32_t spriteCell, float x, float /*y*/, float z) : cell(spriteCell) {
    position = {x, BattleTerrainHeight(x, z), z};
    Vector3 camera;
    GetCameraPosition(camera);
    const float dx = camera.x - x;
    const float dz = camera.z - z;
    const float length = std::sqrt(dx * dx + camera.y * camera.y + dz * dz);
    // Without a usable length the heading keeps its default of 0.
    if (length > 0.0f && std::isfinite(length)) {
        float angle = std::acos(std::clamp(dx / length, -1.0f, 1.0f));
        // acos covers only half a turn, so the sign of dz chooses the other half. With camera.y at
        // 0 and the camera straight along +x, the angle is a full turn and the heading 1.5 pi.
        if (dz >= 0.0f) angle = 2.0f * kPi - angle;
        heading = angle - 0.5f * kPi;
    }
}

bool SpriteObject::Read(ObjectsFileCursor& file, const char** why) {
    cell = file.ReadU32();
    const float x = file.ReadF32();
    file.ReadF32();  // the height: replaced by the terrain's
    const float z = file.ReadF32();
    width = file.ReadF32();
    height = file.ReadF32();
    const uint32_t extra = file.ReadU32();
    flags = 0;
    heading = 0.0f;
    // The caller has made sure of the 28 bytes of the short record only; the two further words are
    // covered by the Failed test below.
    if (extra & kSpriteRecordExtended) {
        flags = file.ReadU32();
        heading = file.ReadF32();
    }
    if (file.Failed()) return false;
    // This comes after the whole record has been read, so a skipped sprite leaves the cursor at
    // the next record. It also keeps a non-finite x or z from the terrain lookup.
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(heading)) {
        *why = "its position, size or heading is not a finite number";
        return false;
    }
    position = {x, BattleTerrainHeight(x, z), z};
    return true;
}

Billboard SpriteObject::MakeBillboard() const {
    Billboard billboard{};
    const bool spins = (flags & kSpriteSpins) != 0;
    billboard.flags = spins ? kSpinningSpriteBillboardFlags : kSpriteBillboardFlags;
    billboard.position = position;
    billboard.width = width;
    billboard.height = height;
    // Cells 16 to 31 continue below the first atlas (v from 1 to 2): the
    // second atlas is drawn with the texture repeating.
    const float u0 = static_cast<float>(cell & 3u) * kCellSize;
    // The low two bits give the column and the rest the row: cell 6 starts at u 0.5, v 0.25, and
    // cell 18 at u 0.5, v 1.0.
    const float v0 = static_cast<float>(cell >> 2) * kCellSize;
    const float u1 = u0 + kCellSize, v1 = v0 + kCellSize;
    billboard.u[0] = u0, billboard.v[0] = v0;  // top-left
    billboard.u[1] = u1, billboard.v[1] = v0;  // top-right
    billboard.u[2] = u0, billboard.v[2] = v1;  // bottom-left
    billboard.u[3] = u1, billboard.v[3] = v1;  // bottom-right
    // Only a spinning sprite has a fixed normal, made by turning -z about the vertical by the
    // heading; for the others axis and normal stay zero.
    if (spins) {
        billboard.axis = {0.0f, 1.0f, 0.0f};
        Matrix4 turn;
        SetIdentityMatrix(turn);
        RotateMatrixY(turn, heading);
        RotateVectorByMatrix(billboard.normal, turn, 0.0f, 0.0f, -1.0f);
    }
    return billboard;
}

void SpriteObject::Draw() const {
    WorldMatrixScope scope;
    // The bounds are already in world coordinates, so the world matrix has to be the identity when
    // they are taken to view space.
    LoadIdentityMatrix(MatrixSlotWorld);
    const float half = width * 0.5f;
    const AxisBox bounds{position.x - half, position.y, position.z - half,
                         position.x + half, position.y + height, position.z + half};
    AxisBox view;
    TransformBoxToViewSpace(bounds, view);
    if (ClassifyViewBox(view) == FrustumOutside) return;
    IDirectDrawSurface7* atlas = TheTypeModels.bushes[cell < kCellsPerAtlas ? 0 : 1];
    QueueBillboard(MakeBillboard(), atlas, WhiteMaterial());
}

OrientedBox SpriteObject::Box() const {
    OrientedBox box{};
    // The position is the foot of the sprite, so the centre is half the height above it. The box
    // is as deep as it is wide and does not turn with the heading.
    box.centre = {position.x, position.y + height * 0.5f, position.z};
    box.axis[0] = {1.0f, 0.0f, 0.0f};
    box.axis[1] = {0.0f, 1.0f, 0.0f};
    box.axis[2] = {0.0f, 0.0f, 1.0f};
    box.half_size[0] = box.half_size[2] = width * 0.5f;
    box.half_size[1] = height * 0.5f;
    return box;
}

float SpriteObject::SegmentHit(const Vector3& origin, const Vector3& delta) const {
    const OrientedBox box = Box();
    float t;
    if (!RayHitsOrientedBox(origin.x, origin.y, origin.z, delta.x, delta.y, delta.z, &box, &t)) return kSegmentMiss;
    // delta is not normalised, so t is a fraction of the segment and a hit outside 0 to 1 is a
    // miss.
    return t >= 0.0f && t <= 1.0f ? t : kSegmentMiss;
}

void SpriteObject::Rotate(uint32_t increase) {
    const float amount = kEditorTurnPerMs * static_cast<float>(GetFrameTime());
    heading = WrapTurn(increase ? heading + amount : heading - amount);
}

void SpriteObject::DrawSelectionBox() const { DrawOrientedBoxWireframe(Box(), (flags & kSpriteSpins) ? kGreen : kWhite); }

// ---- The list ---------------------------------------------------------------

bool SpriteList::Read(ObjectsFileCursor& file, ObjectsFileSource& source) {
    // The old sprites go even if the count then proves bad. After a later stop, the sprites
    // already read stay in the list.
    DeleteAll();
    const uint32_t total = file.ReadU32();
    if (!source.CountFits(file, total, kSpriteRecordSize, "the sprites' count", "sprites")) return false;
    for (uint32_t i = 0; i < total; ++i) {
        const std::string record = RecordName("sprite", i, total);
        if (!source.Fits(file, kSpriteRecordSize, record)) return false;
        auto* sprite = new SpriteObject;
        const char* why = nullptr;
        if (sprite->Read(file, &why)) {
            Add(sprite);
            continue;
        }
        delete sprite;
        // Read returns false for two reasons: a failed cursor ends the whole list, while a bad
        // value costs only this record. Only in the second case is why set.
        if (file.Failed()) {
            source.Stop(record);
            return false;
        }
        source.Skip(record, why);
    }
    return true;
}

SpriteObject* SpriteList::Add(SpriteObject* sprite) {
    // The link is overwritten, so a sprite that is still in another list must not be passed in.
    sprite->next = head;
    head = sprite;
    ++count;
    return sprite;
}

void SpriteList::Draw() const {
    for (const SpriteObject* sprite = head; sprite; sprite = sprite->next) sprite->Draw();
}

SpriteObject* SpriteList::PickBySegment(const Vector3& origin, const Vector3& delta, float* t) const {
    // Just above 1, so that a hit at the very end of the segment passes the strict comparison. On
    // a tie the sprite nearer the head, the one added later, is kept.
    float best = 1.001f;
    SpriteObject* picked = nullptr;
    for (SpriteObject* sprite = head; sprite; sprite = sprite->next) {
        const float hit = sprite->SegmentHit(origin, delta);
        if (hit >= 0.0f && hit < best) {
            best = hit;
            picked = sprite;
        }
    }
    *t = best;
    return picked;
}
