// The node trees of the nine archetypes, in their detailed, low-detail and
// wreck forms. Every position is in model space (README.md: front -z, "izq"
// +x, up +y, world units) and scales with the type's length L, width W and
// height H.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ModelBuilder.h"
#include "VehicleSet.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"

namespace vehicle_set {

namespace {

constexpr uint32_t kDetailedSegments = 12;
constexpr uint32_t kLowSegments = 6;
// The highest wheel number a low-detail side may have; RoadWheels cuts its count to fit.
constexpr uint32_t kLowDetailWheelsPerSide = 3;
constexpr float kDigitWidthU = 0.098f;  // one digit's share of "digits.tga"
constexpr float kTrackFrameV = 0.5f;    // frame 0 of "track.tga"
constexpr float kDustHeight = 2.0f;
constexpr float kSteeringColumnTilt = 0.52359878f;  // 30 degrees back toward the driver

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Pads to two digits: "ruedaizq" and 1 give "ruedaizq01". A longer result than the buffer holds is
// cut off.
std::string Numbered(const char* stem, uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02u", stem, n);
    return name;
}

enum class Form { Detailed, LowDetail };

// One detailed or low-detail model of a type.
class VehicleModel {
public:
    // The type indexes both row tables and must be valid in each. The row is kept by reference,
    // and the lower-case type name becomes the root node's name.
    VehicleModel(uint32_t type, Form form)
        : row_(kVehicleSetRows[type]),
          low_(form == Form::LowDetail),
          b_(Lower(kVehicleTypeRows[type].name)),
          L(row_.length),
          W(row_.width),
          H(row_.height) {
        segments_ = low_ ? kLowSegments : kDetailedSegments;
        // Every model registers these two first, so they are materials 0 and 1 in that order.
        hull_ = b_.Material("hull", row_.texture);
        metal_ = b_.Material("metal", "hull_grey.tga");
    }

    // Call it once per object: the archetype methods add their nodes to the same builder, so a
    // second call would add them all again.
    Model3dbDescription Build() {
        switch (row_.archetype) {
        case Archetype::Tank: Tank(); break;
        case Archetype::AssaultGun: AssaultGun(); break;
        case Archetype::HalfTrack: HalfTrack(); break;
        case Archetype::SelfPropelledGun: SelfPropelledGun(); break;
        case Archetype::Wheeled: Wheeled(); break;
        case Archetype::FieldGun: FieldGun(); break;
        case Archetype::Bunker: Bunker(); break;
        case Archetype::Aircraft: Aircraft(); break;
        case Archetype::Barge: Barge(); break;
        }
        return b_.Build();
    }

private:
    static constexpr int kRoot = ModelBuilder::kRoot;

    bool Has(uint32_t flag) const { return (row_.variant & flag) != 0; }
    // With L = 600 and a share of 0.45 the barrel is 270 long, or 364.5 with the long-barrel
    // variant.
    float BarrelLength(float share) const { return L * share * (Has(VariantLongBarrel) ? 1.35f : 1.0f); }

    // Points and cameras that the low-detail model leaves out.
    int Point(const std::string& name, int parent, Vector3 at) { return low_ ? -1 : b_.Add(name, parent, At(at)); }
    // The -1 returned for low detail is not a node index, so the result must not serve as a parent
    // or take a mesh.
    int Camera(const std::string& name, int parent, Vector3 at) { return low_ ? -1 : b_.Add(name, parent, TurnedAt(at)); }

    // Turning this frame does not affect how its children are placed: they too are given in model
    // space, and Assemble works out their local matrices against the turned one.
    int Base(Vector3 pivot) { return b_.Add("base", kRoot, TurnedAt(pivot)); }

    // x is the distance from the centre line; the loop mirrors it, with "izq" at +x. The
    // low-detail model has neither the nodes nor their boxes.
    void Lights(int parent, float x, float y, float z) {
        if (low_) return;
        for (int side : {1, -1}) {
            int light = b_.Add(side > 0 ? "faroizq01" : "faroder01", parent, At({side * x, y, z}));
            b_.Box(light, {side * x - 4, y - 4, z - 3}, {side * x + 4, y + 4, z + 1}, metal_);
        }
    }

    void Exhausts(int parent, uint32_t count, float x, float y, float z) {
        for (uint32_t i = 1; i <= count; ++i) {
            // A single exhaust keeps the sign of x, so the caller chooses the side. With two, the
            // first is at x and the second at -x.
            const float px = count == 1 ? x : (i == 1 ? x : -x);
            Point(Numbered("tuboescape", i), parent, {px, y, z});
        }
    }

    void Dust(uint32_t perSide, float x0, float x1, float z) {
        for (int side : {1, -1}) {
            for (uint32_t i = 1; i <= perSide; ++i) {
                // With one point per side only x0 is used, and callers pass 0 for x1.
                const float px = perSide == 1 ? x0 : (i == 1 ? x0 : x1);
                Point(Numbered(side > 0 ? "polvoizq" : "polvoder", i), kRoot, {side * px, kDustHeight, z});
            }
        }
    }

    // A wheel: a cylinder along x with its origin at the axle.
    void Wheel(const std::string& name, Vector3 axle, float radius, float width) {
        // Looked up for each wheel, which returns the same index after the first. A model without
        // wheels therefore does not list the material.
        const uint32_t material = b_.Material("wheel", "wheel.tga");
        int wheel = b_.Add(name, kRoot, At(axle));
        // Centred on the node's own position, so in the node's frame the mesh lies around the
        // origin and the wheel spins about its axle.
        b_.Cylinder(wheel, axle, 0, radius, width, segments_, material);
    }

    // Road wheels numbered from `first`, front to back, on both sides.
    void RoadWheels(uint32_t first, uint32_t count, float x, float y, float radius, float width, float z0, float z1) {
        // The limit counts wheels already numbered before `first`. Starting at 1, five wheels
        // become 3; starting at 2, three become 2, since wheel 01 exists already. `first` must not
        // exceed 4, or the unsigned subtraction wraps.
        if (low_) count = std::min(count, kLowDetailWheelsPerSide - (first - 1));
        for (uint32_t i = 0; i < count; ++i) {
            // Spreads the reduced count over the full length: from -100 to 100, five wheels stand
            // 50 apart and three stand 100 apart. A lone wheel goes in the middle, which also
            // avoids dividing by zero.
            const float z = count == 1 ? (z0 + z1) * 0.5f : z0 + (z1 - z0) * float(i) / float(count - 1);
            Wheel(Numbered("ruedaizq", first + i), {x, y, z}, radius, width);
            Wheel(Numbered("ruedader", first + i), {-x, y, z}, radius, width);
        }
    }

    // The two belts: materials 01 on the belt's faces, 02 on the outer side.
    void Tracks(float inner, float outer, float top, float z0, float z1) {
        // Both belts share one node at the model's origin, so their mesh coordinates stay equal to
        // model space. It hangs on the root and does not move with "base".
        int tracks = b_.Add("cadenas", kRoot, At({0, 0, 0}));
        // One texture repeat for about 60 units of length, rounded to whole repeats: 250 units
        // give 4. A short belt still gets one.
        const float links = std::max(1.0f, std::round((z1 - z0) / 60.0f));
        for (int side : {1, -1}) {
            const char* stem = side > 0 ? "cadenaizq" : "cadenader";
            // All four belt materials use the same texture, but their different names keep
            // Material from merging them, so each side and each face group has its own.
            const uint32_t faces = b_.Material(Numbered(stem, 1), "track.tga");
            const uint32_t flank = b_.Material(Numbered(stem, 2), "track.tga");
            const float xi = side * inner, xo = side * outer;
            // Orders the two edges by x for either side: inner 40 and outer 60 give 40 to 60 on
            // the left and -60 to -40 on the right.
            const float xa = std::min(xi, xo), xb = std::max(xi, xo);
            // Top, bottom and outer flank repeat the texture along their length, while the short
            // ends take it once. v stops at 0.5 in all of them, so only frame 0 shows.
            b_.Quad(tracks, {xa, top, z0}, {xa, top, z1}, {xb, top, z1}, {xb, top, z0}, {0, 1, 0}, faces, 0, links, 0,
                    kTrackFrameV);
            b_.Quad(tracks, {xa, 0, z1}, {xa, 0, z0}, {xb, 0, z0}, {xb, 0, z1}, {0, -1, 0}, faces, 0, links, 0,
                    kTrackFrameV);
            b_.Quad(tracks, {xa, 0, z0}, {xa, top, z0}, {xb, top, z0}, {xb, 0, z0}, {0, 0, -1}, faces, 0, 1, 0,
                    kTrackFrameV);
            b_.Quad(tracks, {xa, top, z1}, {xa, 0, z1}, {xb, 0, z1}, {xb, top, z1}, {0, 0, 1}, faces, 0, 1, 0,
                    kTrackFrameV);
            b_.Quad(tracks, {xo, 0, z1}, {xo, 0, z0}, {xo, top, z0}, {xo, top, z1}, {float(side), 0, 0}, flank, 0,
                    links, 0, kTrackFrameV);
            // The side facing the hull is plain metal, not belt texture.
            b_.Quad(tracks, {xi, 0, z0}, {xi, 0, z1}, {xi, top, z1}, {xi, top, z0}, {-float(side), 0, 0}, metal_, 0, 1,
                    0, 1);
        }
    }

    // Three digit quads on each side at |x| = x, centred on z: hundreds, tens
    // and units read from the viewer's left to right on both sides, each
    // glyph's u growing to the viewer's right.
    void Digits(int parent, float x, float y0, float y1, float zCentre, float width) {
        // Three names for one texture give each digit position a material of its own. All start
        // with the same glyph, u from 0 to 0.098.
        const uint32_t materials[3] = {b_.Material("centenas", "digits.tga"), b_.Material("decenas", "digits.tga"),
                                       b_.Material("unidades", "digits.tga")};
        for (int side : {1, -1}) {
            // The world is left-handed (x east, y up, z north): a viewer
            // looking at the left side (+x) has the front (-z) on his left,
            // one looking at the right side has the rear (+z) there.
            const float step = side > 0 ? width : -width;
            // With a centre of 0 and a width of 10, the left side starts at -15 and runs to 15,
            // while the right side starts at 15 and runs to -15. The hundreds come first in both.
            const float start = zCentre - 1.5f * step;
            // Half a unit outside the wall, so that the digits do not lie in the same plane and
            // flicker.
            const float px = side * (x + 0.5f);
            for (int d = 0; d < 3; ++d) {
                const float za = start + step * float(d), zb = za + step;
                // v runs from 1 at the lower edge y0 to 0 at the upper edge y1, which sets the
                // glyph upright.
                b_.Quad(parent, {px, y0, za}, {px, y0, zb}, {px, y1, zb}, {px, y1, za}, {float(side), 0, 0},
                        materials[d], 0, kDigitWidthU, 1, 0);
            }
        }
    }

    // "canyonbase" at the trunnions with "canyon" at the muzzle, the barrel
    // reaching back from it along +z; the coaxial gun beside it.
    void Gun(int turret, Vector3 trunnion, float barrel, float radius, bool coaxial) {
        int gunBase = b_.Add("canyonbase", turret, At(trunnion));
        // The block around the trunnions grows with the barrel radius, so thicker guns get a
        // larger mount.
        b_.Box(gunBase, {trunnion.x - radius * 3, trunnion.y - radius * 2.5f, trunnion.z - radius * 2},
               {trunnion.x + radius * 3, trunnion.y + radius * 2.5f, trunnion.z + radius * 2}, hull_);
        // The front is -z, so the muzzle lies at a smaller z. A trunnion at -100 with a barrel of
        // 200 puts it at -300; the cylinder is centred at -200 and ends at the trunnion.
        const Vector3 muzzle{trunnion.x, trunnion.y, trunnion.z - barrel};
        int gun = b_.Add("canyon", gunBase, At(muzzle));
        b_.Cylinder(gun, {muzzle.x, muzzle.y, muzzle.z + barrel * 0.5f}, 2, radius, barrel, segments_, metal_);
        if (coaxial && !low_) {
            // The same scheme as the main barrel: the node marks the tip, and the cylinder of four
            // radii reaches back to the trunnion's z. Its parent is the gun base, so it elevates
            // with the gun.
            const Vector3 tip{trunnion.x + radius * 4, trunnion.y - radius, trunnion.z - radius * 4};
            int mg = b_.Add("metralleta", gunBase, At(tip));
            b_.Cylinder(mg, {tip.x, tip.y, tip.z + radius * 2}, 2, 1.5f, radius * 4, segments_, metal_);
        }
    }

    // Mount, cradle and gun of a machine gun, with its camera.
    void MachineGun(int parent, Vector3 at, float length) {
        // Three nested nodes, mount, cradle and gun, so that a turn of the cradle carries the gun
        // and its camera but leaves the mount in place.
        int mount = b_.Add("machinegunsoporte", parent, At(at));
        b_.Box(mount, {at.x - 3, at.y, at.z - 3}, {at.x + 3, at.y + 8, at.z + 3}, metal_);
        const Vector3 pivot{at.x, at.y + 10, at.z};
        int cradle = b_.Add("machinegunbase", mount, At(pivot));
        b_.Box(cradle, {pivot.x - 3, pivot.y - 2, pivot.z - 4}, {pivot.x + 3, pivot.y + 3, pivot.z + 6}, metal_);
        // The gun's origin is its muzzle, and the barrel reaches back to the pivot's z.
        const Vector3 muzzle{pivot.x, pivot.y + 1, pivot.z - length};
        int gun = b_.Add("machinegun", cradle, At(muzzle));
        b_.Cylinder(gun, {muzzle.x, muzzle.y, muzzle.z + length * 0.5f}, 2, 1.5f, length, segments_, metal_);
        // Above and behind the pivot, looking along the barrel, and attached to the cradle so that
        // it follows the aim.
        Camera("camaramachinegun", cradle, {pivot.x, pivot.y + 12, pivot.z + 14});
    }

    // Tracks, road wheels, dust points and the sprung lower hull of every
    // tracked archetype; the "base" node, returned.
    int TrackedChassis(float trackTop, float trackWidth) {
        // trackTop is the height of the belts and trackWidth the width of one. Belts, road wheels
        // and dust points hang on the root and the hull on "base", so the hull can move without
        // dragging the running gear along.
        const float outer = W * 0.5f, inner = outer - trackWidth;
        Tracks(inner, outer, trackTop, -L * 0.5f, L * 0.5f);
        // Centred at half the belt's height, the wheels reach from 0.08 to 0.92 of it and so stay
        // inside the belt.
        const float radius = trackTop * 0.42f;
        RoadWheels(1, 5, outer - trackWidth * 0.5f, trackTop * 0.5f, radius, trackWidth * 0.9f,
                   -L * 0.5f + radius * 1.2f, L * 0.5f - radius * 1.2f);
        Dust(2, outer - trackWidth * 0.25f, outer - trackWidth * 0.75f, L * 0.5f + 4);
        int base = Base({0, trackTop * 0.8f, 0});
        // Fills only the space between the belts; each archetype adds its own upper hull above
        // trackTop.
        b_.Box(base, {-inner, H * 0.12f, -L * 0.47f}, {inner, trackTop, L * 0.47f}, hull_);
        if (Has(VariantSkirts)) {
            for (int side : {1, -1}) {
                const float x0 = side * outer, x1 = side * (outer + 4);
                // A box needs its smaller corner first, and on the right side the outer edge is
                // the smaller x. With outer = 50 the skirts span 50 to 54 and -54 to -50.
                b_.Box(base, {std::min(x0, x1), H * 0.12f, -L * 0.42f}, {std::max(x0, x1), H * 0.42f, L * 0.42f},
                       hull_);
            }
        }
        Point("cm", base, {0, H * 0.45f, 0});
        Camera("camaraconductor", base, {W * 0.2f, H * 0.62f, -L * 0.4f});
        Camera("camarafija", base, {0, H * 1.1f, L * 0.75f});
        Lights(base, W * 0.38f, H * 0.5f, -L * 0.47f);
        return base;
    }

    // All three hang on the turret and turn with it. z is the point they are placed around, and
    // roof is the height that the nearest one sits 6 units above.
    void TurretCameras(int turret, float roof, float z) {
        Camera("camaraprimaria", turret, {0, H * 1.6f, z + L * 1.2f});
        Camera("camarapower", turret, {0, H * 2.6f, z + L * 2.2f});
        Camera("camaratorreta", turret, {0, roof + 6, z});
    }

    void Tank() {
        const float trackTop = H * 0.36f;
        int base = TrackedChassis(trackTop, W * 0.22f);
        // Begins at the belts' top, so it can span the full width without cutting into them.
        b_.Box(base, {-W * 0.5f, trackTop, -L * 0.45f}, {W * 0.5f, H * 0.6f, L * 0.45f}, hull_);
        Exhausts(base, 2, W * 0.25f, H * 0.62f, L * 0.43f);
        const float tz = -L * 0.05f, roof = H * 0.9f;
        int turret = b_.Add("torreta", base, At({0, H * 0.6f, tz}));
        b_.Box(turret, {-W * 0.3f, H * 0.6f, tz - L * 0.2f}, {W * 0.3f, roof, tz + L * 0.22f}, hull_);
        // x equals the turret's half width, which puts the numbers on its side walls.
        Digits(turret, W * 0.3f, H * 0.7f, H * 0.82f, tz, L * 0.07f);
        // The trunnion lies on the turret's front face at -0.25 L, so the muzzle is at -0.7 L,
        // beyond the hull's front at -0.47 L. The radius follows the width but does not fall below
        // 3 units.
        Gun(turret, {0, H * 0.75f, tz - L * 0.2f}, BarrelLength(0.45f), std::max(3.0f, W * 0.025f), true);
        TurretCameras(turret, roof, tz);
        MachineGun(turret, {W * 0.15f, roof, tz + L * 0.05f}, L * 0.12f);
    }

    void AssaultGun() {
        const float trackTop = H * 0.45f;
        int base = TrackedChassis(trackTop, W * 0.22f);
        const float roof = H * 0.9f;
        // The fixed superstructure ends at 0.3 L, where the lower rear deck begins.
        b_.Box(base, {-W * 0.42f, trackTop, -L * 0.3f}, {W * 0.42f, roof, L * 0.3f}, hull_);
        b_.Box(base, {-W * 0.5f, trackTop, 0.3f * L}, {W * 0.5f, H * 0.65f, L * 0.47f}, hull_);
        // The numbers go on the hull's side walls, since the gun mount is too small to carry them.
        Digits(base, W * 0.42f, H * 0.6f, H * 0.75f, 0, L * 0.07f);
        Exhausts(base, 2, W * 0.25f, H * 0.67f, L * 0.45f);
        MachineGun(base, {W * 0.2f, roof, L * 0.1f}, L * 0.12f);
        // A low mount in the front plate; the traverse limit is the data's.
        const float mz = -L * 0.32f;
        // Still a "torreta" node, because Gun and TurretCameras need a parent that traverses,
        // although the superstructure itself does not turn.
        int turret = b_.Add("torreta", base, At({0, H * 0.6f, mz}));
        b_.Box(turret, {-W * 0.12f, H * 0.5f, mz - L * 0.03f}, {W * 0.12f, H * 0.72f, mz + L * 0.05f}, hull_);
        Gun(turret, {0, H * 0.62f, mz - L * 0.03f}, BarrelLength(0.4f), std::max(3.0f, W * 0.025f), false);
        // Uses z = 0 to centre the views on the vehicle; the mount lies far forward at -0.32 L.
        TurretCameras(turret, roof, 0);
    }

    void SelfPropelledGun() {
        const float trackTop = H * 0.33f;
        int base = TrackedChassis(trackTop, W * 0.22f);
        b_.Box(base, {-W * 0.5f, trackTop, -L * 0.47f}, {W * 0.5f, H * 0.55f, L * 0.47f}, hull_);
        // Placed ahead of the casemate, which covers the rear from -0.15 L to 0.45 L.
        Exhausts(base, 2, W * 0.25f, H * 0.57f, -L * 0.3f);
        // The open casemate turns with the gun.
        const float cz = L * 0.15f;
        int turret = b_.Add("torreta", base, At({0, H * 0.55f, cz}));
        // Leaves out the top face, so the fighting compartment is open from above.
        b_.Box(turret, {-W * 0.42f, H * 0.55f, cz - L * 0.3f}, {W * 0.42f, H, cz + L * 0.3f}, hull_, BoxFacePlusY);
        // The trunnion is on the casemate's front wall, so the gun and the walls traverse as one.
        Gun(turret, {0, H * 0.8f, cz - L * 0.3f}, BarrelLength(0.55f), std::max(4.0f, W * 0.03f), false);
        TurretCameras(turret, H, cz);
    }

    void HalfTrack() {
        const float outer = W * 0.5f, trackWidth = W * 0.22f, trackTop = H * 0.3f;
        // The belts cover only the rear part, from -0.1 L to 0.5 L; the front axle stands at -0.35
        // L.
        Tracks(outer - trackWidth, outer, trackTop, -L * 0.1f, L * 0.5f);
        const float radius = H * 0.17f;
        Wheel("ruedaizq01", {W * 0.4f, radius, -L * 0.35f}, radius, W * 0.12f);
        Wheel("ruedader01", {-W * 0.4f, radius, -L * 0.35f}, radius, W * 0.12f);
        const float roadRadius = trackTop * 0.42f;
        // Numbering starts at 2 because the front axle holds number 01. Low detail keeps wheels 02
        // and 03, for three per side in all.
        RoadWheels(2, 3, outer - trackWidth * 0.5f, trackTop * 0.5f, roadRadius, trackWidth * 0.9f,
                   -L * 0.1f + roadRadius * 1.2f, L * 0.5f - roadRadius * 1.2f);
        Dust(1, outer - trackWidth * 0.5f, 0, L * 0.5f + 4);
        int base = Base({0, trackTop, 0});
        // Without its top face the box is an open troop compartment.
        b_.Box(base, {-W * 0.45f, H * 0.25f, -L * 0.5f}, {W * 0.45f, H * 0.75f, L * 0.5f}, hull_, BoxFacePlusY);
        Point("cm", base, {0, H * 0.45f, 0});
        Camera("camaraprimaria", base, {0, H * 1.7f, L * 1.2f});
        Camera("camaraconductor", base, {W * 0.2f, H * 0.7f, -L * 0.2f});
        Camera("camarafija", base, {0, H * 1.2f, L * 0.8f});
        Camera("camarapower", base, {0, H * 2.7f, L * 2.2f});
        Lights(base, W * 0.35f, H * 0.5f, -L * 0.5f);
        Exhausts(base, 1, W * 0.3f, H * 0.4f, -L * 0.45f);
        if (!low_) {
            // The rear door, hinged at its lower edge.
            int door = b_.Add("puerta", base, At({0, H * 0.3f, L * 0.5f}));
            // The panel begins at its node's height, so turning the node swings it about that
            // edge. It lies just outside the rear wall.
            b_.Box(door, {-W * 0.2f, H * 0.3f, L * 0.5f}, {W * 0.2f, H * 0.7f, L * 0.5f + 3}, hull_);
            for (int side : {1, -1}) {
                // Bare nodes without a mesh, three on each side at z = -0.05 L, 0.15 L and 0.35 L,
                // named "posa0000" to "posa0002" at +x and "posb..." at -x.
                for (uint32_t i = 0; i < 3; ++i) {
                    char name[16];
                    std::snprintf(name, sizeof name, "%s%04u", side > 0 ? "posa" : "posb", i);
                    b_.Add(name, base, At({side * W * 0.3f, H * 0.4f, L * (-0.05f + 0.2f * float(i))}));
                }
            }
        }
        // A half-track carries either the cannon or the machine gun. HasMachineGun repeats this
        // choice for the wreck.
        if (Has(VariantCannon)) {
            const float tz = -L * 0.1f;
            int turret = b_.Add("torreta", base, At({0, H * 0.75f, tz}));
            b_.Box(turret, {-W * 0.2f, H * 0.75f, tz - L * 0.05f}, {W * 0.2f, H * 0.95f, tz + L * 0.05f}, hull_);
            Gun(turret, {0, H * 0.85f, tz - L * 0.05f}, BarrelLength(0.25f), std::max(3.0f, W * 0.025f), false);
            // Only this camera is added to the turret: the primary and power cameras are on "base"
            // already, so TurretCameras would duplicate their names.
            Camera("camaratorreta", turret, {0, H, tz});
        } else {
            MachineGun(base, {0, H * 0.75f, -L * 0.15f}, L * 0.1f);
        }
    }

    void Wheeled() {
        const float radius = H * 0.18f, wheelWidth = W * 0.15f;
        // Insets the axle by half a wheel width, so that the outer face of the wheel lies at
        // exactly W / 2.
        const float wx = W * 0.5f - wheelWidth * 0.5f, front = -L * 0.32f, rear = L * 0.32f;
        Wheel("ruedaizq01", {wx, radius, front}, radius, wheelWidth);
        Wheel("ruedader01", {-wx, radius, front}, radius, wheelWidth);
        Wheel("ruedaizq02", {wx, radius, rear}, radius, wheelWidth);
        Wheel("ruedader02", {-wx, radius, rear}, radius, wheelWidth);
        Dust(1, wx, 0, rear + radius + 4);
        int base = Base({0, radius, 0});
        b_.Box(base, {-W * 0.45f, radius, -L * 0.48f}, {W * 0.45f, H * 0.5f, L * 0.48f}, hull_);
        // Decides between a cab with a rear body and an open car, and later whether there is a
        // rear door.
        const bool bodied = Has(VariantTruck) || Has(VariantAmbulance);
        if (bodied) {
            // The cab ends at -0.2 L and the rear body starts at -0.15 L, which leaves a narrow
            // gap between them.
            b_.Box(base, {-W * 0.45f, H * 0.5f, -L * 0.48f}, {W * 0.45f, H * 0.85f, -L * 0.2f}, hull_);
            // A truck's rear body is open on top, an ambulance's is closed. If both flags are set,
            // the truck's open form wins.
            b_.Box(base, {-W * 0.5f, H * 0.5f, -L * 0.15f}, {W * 0.5f, H, L * 0.5f}, hull_,
                   Has(VariantTruck) ? uint32_t{BoxFacePlusY} : 0u);
        } else {
            b_.Quad(base, {-W * 0.4f, H * 0.5f, -L * 0.1f}, {W * 0.4f, H * 0.5f, -L * 0.1f},
                    {W * 0.4f, H * 0.8f, -L * 0.12f}, {-W * 0.4f, H * 0.8f, -L * 0.12f}, {0, 0, -1}, metal_, 0, 1, 0, 1);
        }
        if (Has(VariantAmbulance)) {
            const uint32_t cross = b_.Material("cross", "white_cross.tga");
            for (int side : {1, -1}) {
                // Half a unit outside the body's wall to keep the two surfaces apart. Both sides
                // cover z from 0.05 L to 0.35 L, taken in opposite directions.
                const float px = side * (W * 0.5f + 0.5f), za = side > 0 ? L * 0.35f : L * 0.05f,
                            zb = side > 0 ? L * 0.05f : L * 0.35f;
                b_.Quad(base, {px, H * 0.6f, za}, {px, H * 0.6f, zb}, {px, H * 0.9f, zb}, {px, H * 0.9f, za},
                        {float(side), 0, 0}, cross, 0, 1, 1, 0);
            }
        }
        Point("cm", base, {0, H * 0.45f, 0});
        Camera("camaraprimaria", base, {0, H * 1.8f, L * 1.3f});
        Camera("camaraconductor", base, {W * 0.2f, H * 0.75f, -L * 0.15f});
        Camera("camarafija", base, {0, H * 1.3f, L * 0.8f});
        Camera("camarapower", base, {0, H * 2.8f, L * 2.3f});
        Lights(base, W * 0.32f, H * 0.42f, -L * 0.48f);
        // A negative x puts the single exhaust on the right, since Exhausts keeps the sign for a
        // count of one.
        Exhausts(base, 1, -W * 0.3f, radius, L * 0.48f);
        if (!low_) {
            // The steering wheel: a disc about its local y, the column.
            const Vector3 hub{W * 0.2f, H * 0.62f, -L * (bodied ? 0.3f : 0.12f)};
            int steering = b_.Add("volante", base, TiltedAt(hub, kSteeringColumnTilt));
            b_.Cylinder(steering, hub, 1, W * 0.06f, 1.5f, segments_, metal_);
        }
        if (bodied && !low_) {
            // Like the half-track's door, the node lies on the panel's lower edge, so the door
            // swings down about it.
            int door = b_.Add("puerta", base, At({0, H * 0.5f, L * 0.5f}));
            b_.Box(door, {-W * 0.4f, H * 0.5f, L * 0.5f}, {W * 0.4f, H * 0.95f, L * 0.5f + 2}, hull_);
        }
        // The same node names and spacing as in the half-track, but higher, above the load floor
        // at 0.5 H. An ambulance has none.
        if (Has(VariantTruck) && !low_) {
            for (int side : {1, -1}) {
                for (uint32_t i = 0; i < 3; ++i) {
                    char name[16];
                    std::snprintf(name, sizeof name, "%s%04u", side > 0 ? "posa" : "posb", i);
                    b_.Add(name, base, At({side * W * 0.3f, H * 0.55f, L * (-0.05f + 0.2f * float(i))}));
                }
            }
        }
        // Independent of the body: any wheeled type with this flag gets the gun.
        if (Has(VariantMachineGun)) MachineGun(base, {0, H * 0.6f, L * 0.1f}, L * 0.15f);
    }

    void FieldGun() {
        int base = Base({0, H * 0.3f, 0});
        // Two trail legs from the middle to the rear, mirrored about the centre line with a gap of
        // 0.04 W. They belong to "base" and stay put when the gun traverses.
        for (int side : {1, -1})
            b_.Box(base, {side > 0 ? W * 0.02f : -W * 0.08f, 0, 0}, {side > 0 ? W * 0.08f : -W * 0.02f, H * 0.25f, L * 0.5f},
                   hull_);
        Point("cm", base, {0, H * 0.4f, 0});
        Camera("camarafija", base, {0, H * 1.2f, L * 1.0f});
        const float tz = -L * 0.05f;
        int turret = b_.Add("torreta", base, At({0, H * 0.35f, tz}));
        b_.Box(turret, {-W * 0.2f, H * 0.25f, tz - L * 0.1f}, {W * 0.2f, H * 0.45f, tz + L * 0.1f}, hull_);
        // The gun shield, full width and 0.01 L thick. The trunnion lies behind it, so the barrel
        // passes through.
        b_.Box(turret, {-W * 0.5f, H * 0.3f, tz - L * 0.12f}, {W * 0.5f, H * 0.85f, tz - L * 0.11f}, hull_);
        Gun(turret, {0, H * 0.55f, tz - L * 0.05f}, BarrelLength(0.45f), std::max(3.0f, W * 0.025f), false);
        // The aiming views turn with the gun, while "camarafija" stays on the base.
        Camera("camaraprimaria", turret, {0, H * 1.3f, tz + L * 0.8f});
        Camera("camaraconductor", turret, {W * 0.15f, H * 0.6f, tz - L * 0.02f});
        Camera("camarapower", turret, {0, H * 2.5f, tz + L * 1.8f});
        const float radius = H * 0.25f;
        // The wheels share the turret's z, which puts the axle under the gun. They hang on the
        // root, as on the other archetypes.
        Wheel("ruedaizq01", {W * 0.45f, radius, tz}, radius, W * 0.08f);
        Wheel("ruedader01", {-W * 0.45f, radius, tz}, radius, W * 0.08f);
    }

    void Bunker() {
        int base = Base({0, H * 0.5f, 0});
        // A concrete block with an embrasure in its front wall.
        b_.Box(base, {-W * 0.5f, 0, -L * 0.3f}, {W * 0.5f, H, L * 0.5f}, hull_);
        // Four boxes frame the opening in the front wall: below, above, left and right. What stays
        // free is x from -0.2 W to 0.2 W and y from 0.4 H to 0.65 H; the gun mount must fit inside
        // it.
        b_.Box(base, {-W * 0.5f, 0, -L * 0.5f}, {W * 0.5f, H * 0.4f, -L * 0.3f}, hull_);
        b_.Box(base, {-W * 0.5f, H * 0.65f, -L * 0.5f}, {W * 0.5f, H, -L * 0.3f}, hull_);
        b_.Box(base, {W * 0.2f, H * 0.4f, -L * 0.5f}, {W * 0.5f, H * 0.65f, -L * 0.3f}, hull_);
        b_.Box(base, {-W * 0.5f, H * 0.4f, -L * 0.5f}, {-W * 0.2f, H * 0.65f, -L * 0.3f}, hull_);
        Point("cm", base, {0, H * 0.5f, 0});
        Camera("camarafija", base, {0, H * 1.3f, L * 0.9f});
        const float tz = -L * 0.3f;
        // Set at the inner end of the opening. From there the muzzle reaches -0.3 L - 0.05 L -
        // 0.35 L = -0.7 L, which is 0.2 L beyond the front wall, or more with a long barrel.
        int turret = b_.Add("torreta", base, At({0, H * 0.5f, tz}));
        b_.Box(turret, {-W * 0.1f, H * 0.42f, tz - L * 0.05f}, {W * 0.1f, H * 0.6f, tz + L * 0.05f}, metal_);
        Gun(turret, {0, H * 0.52f, tz - L * 0.05f}, BarrelLength(0.35f), 4.0f, false);
        Camera("camaraprimaria", turret, {0, H * 1.5f, tz + L * 1.3f});
        Camera("camaraconductor", turret, {W * 0.1f, H * 0.56f, tz - L * 0.06f});
        Camera("camarapower", turret, {0, H * 2.5f, tz + L * 2.3f});
    }

    void Aircraft() {
        // The aircraft's body is not turned: it banks about its local z.
        const float y = H * 0.4f;
        // Uses At in place of Base, so the local z axis runs along the fuselage and a bank is a
        // plain turn about it.
        int base = b_.Add("base", kRoot, At({0, y, 0}));
        // The fuselage takes its width from L, because W is the wing span here.
        b_.Box(base, {-L * 0.07f, H * 0.25f, -L * 0.5f}, {L * 0.07f, H * 0.55f, L * 0.5f}, hull_);
        b_.Box(base, {-W * 0.5f, H * 0.35f, -L * 0.15f}, {W * 0.5f, H * 0.4f, L * 0.05f}, hull_);
        // The tailplane, 0.36 of the span; the thin upright box after it is the fin.
        b_.Box(base, {-W * 0.18f, H * 0.45f, L * 0.4f}, {W * 0.18f, H * 0.5f, L * 0.5f}, hull_);
        b_.Box(base, {-2, H * 0.55f, L * 0.38f}, {2, H * 0.9f, L * 0.5f}, hull_);
        const Vector3 nose{0, y, -L * 0.5f};
        int propeller = b_.Add("helice", base, At(nose));
        // Two crossed blades centred on the nose in x and y, so the node can spin about its local
        // z without wobbling.
        b_.Box(propeller, {nose.x - W * 0.08f, nose.y - 3, nose.z - 2}, {nose.x + W * 0.08f, nose.y + 3, nose.z}, metal_);
        b_.Box(propeller, {nose.x - 3, nose.y - W * 0.08f, nose.z - 2}, {nose.x + 3, nose.y + W * 0.08f, nose.z}, metal_);
        Point("cm", base, {0, y, 0});
        Camera("camarafija", base, {0, H * 1.5f, L * 1.2f});
        Camera("camarapower", base, {0, H * 3.0f, L * 2.5f});
    }

    void Barge() {
        int base = Base({0, H * 0.4f, 0});
        b_.Box(base, {-W * 0.5f, 0, -L * 0.5f}, {W * 0.5f, H * 0.6f, L * 0.5f}, hull_);
        // The superstructure near the stern, in metal to set it off from the hull.
        b_.Box(base, {-W * 0.3f, H * 0.6f, L * 0.3f}, {W * 0.3f, H, L * 0.48f}, metal_);
        Point("cm", base, {0, H * 0.4f, 0});
        Camera("camarafija", base, {0, H * 2.0f, L * 0.9f});
        Camera("camarapower", base, {0, H * 4.0f, L * 1.8f});
    }

    // Must stay declared before L, W and H: members are initialised in declaration order, and
    // those three read from this row.
    const VehicleSetRow& row_;
    bool low_;
    ModelBuilder b_;
    float L, W, H;
    uint32_t segments_ = kDetailedSegments;
    uint32_t hull_ = 0;
    uint32_t metal_ = 0;
};

// Lists the archetypes whose detailed model always has a "torreta" node. The cannon half-track
// depends on its variant and is tested separately by the wreck.
bool HasTurret(Archetype a) {
    return a == Archetype::Tank || a == Archetype::AssaultGun || a == Archetype::SelfPropelledGun ||
           a == Archetype::FieldGun || a == Archetype::Bunker;
}

// Must agree with the places where VehicleModel calls MachineGun, so that a wreck shows a machine
// gun only if the intact vehicle had one.
bool HasMachineGun(const VehicleSetRow& row) {
    return row.archetype == Archetype::Tank || row.archetype == Archetype::AssaultGun ||
           ((row.archetype == Archetype::HalfTrack && !(row.variant & VariantCannon)) ||
            (row.archetype == Archetype::Wheeled && (row.variant & VariantMachineGun)));
}

}  // namespace

int32_t ArchetypeClass(Archetype archetype) {
    // Has no default, so a compiler can warn when a new archetype is not listed. The tracked types
    // leave the switch and share the final return.
    switch (archetype) {
    case Archetype::FieldGun:
    case Archetype::Bunker: return 0;
    case Archetype::Wheeled: return 2;
    case Archetype::Aircraft: return 3;
    case Archetype::Barge: return 4;
    case Archetype::Tank:
    case Archetype::AssaultGun:
    case Archetype::HalfTrack:
    case Archetype::SelfPropelledGun: break;
    }
    return 1;
}

// Builds from a temporary, so each call starts with an empty node list.
Model3dbDescription MakeDetailedModel(uint32_t type) { return VehicleModel(type, Form::Detailed).Build(); }

Model3dbDescription MakeLowDetailModel(uint32_t type) { return VehicleModel(type, Form::LowDetail).Build(); }

// The wreck: the burnt hull as "fijo" with the parts that the wreck poses,
// and "cacho", whose children fly off as debris.
Model3dbDescription MakeWreckModel(uint32_t type) {
    const VehicleSetRow& row = kVehicleSetRows[type];
    const float L = row.length, W = row.width, H = row.height;
    ModelBuilder b(Lower(kVehicleTypeRows[type].name));
    const uint32_t burnt = b.Material("burnt", "burnt.tga");
    int hull = b.Add("fijo", ModelBuilder::kRoot, At({0, 0, 0}));
    // An aircraft wreck lies on the ground as a flat fuselage with the wings cut to 0.6 of the
    // span; the others become one block of 0.55 H.
    if (row.archetype == Archetype::Aircraft) {
        b.Box(hull, {-L * 0.07f, 0, -L * 0.5f}, {L * 0.07f, H * 0.3f, L * 0.5f}, burnt);
        b.Box(hull, {-W * 0.3f, 0, -L * 0.15f}, {W * 0.3f, H * 0.1f, L * 0.05f}, burnt);
    } else {
        b.Box(hull, {-W * 0.45f, 0, -L * 0.45f}, {W * 0.45f, H * 0.55f, L * 0.45f}, burnt);
    }
    const bool cannonHalfTrack = row.archetype == Archetype::HalfTrack && (row.variant & VariantCannon);
    int mgParent = hull;
    if (HasTurret(row.archetype) || cannonHalfTrack) {
        // One position serves every turreted type, so the wreck's turret need not stand where the
        // detailed model has it.
        const Vector3 t{0, H * 0.55f, -L * 0.05f};
        int turret = b.Add("torreta", hull, At(t));
        b.Box(turret, {-W * 0.28f, t.y, t.z - L * 0.18f}, {W * 0.28f, H * 0.85f, t.z + L * 0.2f}, burnt);
        const Vector3 trunnion{0, H * 0.7f, t.z - L * 0.18f};
        int gunBase = b.Add("canyonbase", turret, At(trunnion));
        // Centred 0.15 L ahead of the trunnion and 0.3 L long, so the stump starts right at it. It
        // belongs to the gun base itself, with no separate "canyon" node.
        b.Cylinder(gunBase, {0, trunnion.y, trunnion.z - L * 0.15f}, 2, std::max(3.0f, W * 0.025f), L * 0.3f, 6,
                   burnt);
        // Follows the detailed models: a tank's machine gun sits on the turret, an assault gun's
        // on the hull, where mgParent already points.
        if (row.archetype == Archetype::Tank) mgParent = turret;
    }
    if (HasMachineGun(row)) {
        const Vector3 at{W * 0.15f, H * 0.85f, 0};
        int mount = b.Add("machinegunsoporte", mgParent, At(at));
        b.Box(mount, {at.x - 3, at.y, at.z - 3}, {at.x + 3, at.y + 8, at.z + 3}, burnt);
        // The cradle is 10 units above the mount, as in the detailed model. Its box stands for the
        // gun too, so there is no "machinegun" node.
        int cradle = b.Add("machinegunbase", mount, At({at.x, at.y + 10, at.z}));
        b.Box(cradle, {at.x - 2, at.y + 8, at.z - 10}, {at.x + 2, at.y + 12, at.z + 4}, burnt);
    }
    // Four to eight pieces, by type.
    int pieces = b.Add("cacho", ModelBuilder::kRoot, At({0, H * 0.5f, 0}));
    // Type 7 gives 4 + 2 = 6. The count cannot exceed 8, the length of the name table.
    const uint32_t count = 4 + type % 5;
    static const char* const kPieces[8] = {"escotilla", "placa01", "placa02", "rueda",
                                           "caja01",    "caja02",  "caja03",  "caja04"};
    for (uint32_t i = 0; i < count; ++i) {
        // Steps of 45 degrees, so eight pieces close the ring and fewer leave part of it empty.
        const float angle = 0.785398f * float(i);
        // The ring is an ellipse fitted to the vehicle, 0.3 W by 0.3 L. Heights cycle through 0.5,
        // 0.55 and 0.6 H.
        const Vector3 at{std::cos(angle) * W * 0.3f, H * (0.5f + 0.05f * float(i % 3)), std::sin(angle) * L * 0.3f};
        int piece = b.Add(kPieces[i], pieces, At(at));
        // Index 3 is "rueda" in the name table, hence the cylinder. With at least four pieces it
        // occurs in every wreck.
        if (i == 3) {
            b.Cylinder(piece, at, 0, H * 0.12f, W * 0.1f, 6, burnt);
        } else {
            // The first three are flat plates, the later ones small blocks. With W = 100 a plate
            // measures 24 x 4 x 24 and a block 12 x 8 x 12.
            const float size = i < 3 ? W * 0.12f : W * 0.06f;
            b.Box(piece, {at.x - size, at.y - 2, at.z - size}, {at.x + size, at.y + (i < 3 ? 2 : size), at.z + size},
                  burnt);
        }
    }
    return b.Build();
}

}  // namespace vehicle_set
