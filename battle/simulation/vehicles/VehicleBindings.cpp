/*
 * Turns the part names in a loaded model into index tables in TheVehicleCatalogue, so that later
 * users need no name lookups. BindModelNodes does the full job for one model; the type binders
 * pick the catalogue slot it fills, while wrecks and map objects get smaller bindings of their
 * own. Numbered parts go through FindNumbered, which probes names until one is missing, and wheels
 * and tracks then get one factor per entry. Bindings are cleared before they are filled, so
 * nothing from an earlier model survives a rebind. Measuring the wheels replaces the global World
 * matrix for a moment.
 */
#include "battle/simulation/vehicles/VehicleBindings.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/models/Model.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

constexpr float kInnerTrackScroll = -0.05f;  // track materials 1 and 2
constexpr float kOuterTrackScroll = 0.1f;    // material 3 and every later one

// The order fixes the seat index: 0 to 2 are the "posa" nodes, 3 to 5 the "posb" nodes.
constexpr const char* kSeatNames[kVehicleSeatCount] = {"posa0000", "posa0001", "posa0002",
                                                       "posb0000", "posb0001", "posb0002"};

// The walks read the global World: the bounds are taken in model space with
// World the identity, and World is given back afterwards.
class IdentityWorld {
public:
    IdentityWorld() {
        // World must be saved before the identity is loaded, or the destructor would put back the
        // identity.
        GetWorldMatrix(saved_);
        LoadIdentityMatrix(MatrixSlotWorld);
    }
    // Runs on every way out of the scope, so a caller's early return also restores World.
    ~IdentityWorld() { SetWorldMatrix(saved_); }
    // A copy would write the saved matrix back a second time, possibly over a World set since.
    IdentityWorld(const IdentityWorld&) = delete;
    IdentityWorld& operator=(const IdentityWorld&) = delete;

private:
    Matrix4 saved_;
};

// The pattern must take exactly one unsigned value. The width is a minimum: "ruedaizq%02u" gives
// "ruedaizq01" for 1 and "ruedaizq100" for 100. A result over 63 characters would be cut.
std::string NumberedName(const char* pattern, uint32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Numbers from 1 up to the first that the lookup does not find; names after
// a gap are not seen. Distinct names find distinct entries, so the count
// never exceeds the model's nodes or materials.
template <class Lookup>
std::vector<int32_t> FindNumbered(const char* pattern, Lookup lookup) {
    std::vector<int32_t> found;
    for (uint32_t n = 1;; ++n) {
        // The temporary string lives until the end of this statement, so the pointer is valid
        // during the lookup but must not be kept by it. With 01, 02 and 04 in the model, the miss
        // at 03 ends the walk with two entries.
        int32_t index = lookup(NumberedName(pattern, n).c_str());
        if (index < 0) return found;
        found.push_back(index);
    }
}

std::vector<int32_t> FindNumberedNodes(const Model& model, const char* pattern) {
    return FindNumbered(pattern, [&](const char* name) { return model.FindNode(name); });
}

NodeFamily BindNodeFamily(const Model& model, const char* pattern) {
    NodeFamily family;
    family.nodes = FindNumberedNodes(model, pattern);
    family.count = static_cast<uint32_t>(family.nodes.size());
    return family;
}

// The inverse of the wheel's radius along z, from its bounds in model space
// (its children and the ancestors' transforms included). A wheel that gives
// no finite positive radius (flat, or without geometry) does not spin.
float WheelSpinFactor(Model& model, int32_t node) {
    // Must stand before GetBounds and live through it: the world-space box is a model-space box
    // only while World is the identity.
    IdentityWorld identity;
    AxisBox box;
    model.nodes[node]->GetBounds(box, NodeWalkChildren | NodeWalkAncestors | NodeWalkWorldSpace);
    // Half the z extent: a box from -0.4 to 0.4 gives a radius of 0.4 and so a factor of 2.5.
    const float radius = std::fabs(box.max_z - box.min_z) * 0.5f;
    if (!std::isfinite(radius) || radius <= 0.0f) return 0.0f;
    const float factor = 1.0f / radius;
    // A tiny positive radius can overflow the division to infinity; such a wheel gets 0 as well.
    return std::isfinite(factor) ? factor : 0.0f;
}

WheelFamily BindWheels(Model& model, const char* pattern) {
    WheelFamily wheels;
    wheels.nodes = FindNumberedNodes(model, pattern);
    wheels.count = static_cast<uint32_t>(wheels.nodes.size());
    // Pushed in node order, one per wheel even when the factor is 0, so spinFactors[i] belongs to
    // nodes[i].
    for (int32_t node : wheels.nodes) wheels.spinFactors.push_back(WheelSpinFactor(model, node));
    return wheels;
}

TrackFamily BindTrack(const Model& model, const char* pattern) {
    TrackFamily track;
    track.materials = FindNumbered(pattern, [&](const char* name) { return model.FindMaterial(name); });
    track.count = static_cast<uint32_t>(track.materials.size());
    // i is the number in the material's name, not the vector index: three materials get -0.05,
    // -0.05 and 0.1.
    for (uint32_t i = 1; i <= track.count; ++i) track.scrollFactors.push_back(i <= 2 ? kInnerTrackScroll : kOuterTrackScroll);
    return track;
}

bool HasContents(const Model* model) { return model && model->root && !model->nodes.empty(); }

bool IsVehicleType(uint32_t type) { return type < kVehicleTypeCount; }

}  // namespace

void BindModelNodes(Model* model, VehicleNodeBinding& binding) {
    // Clearing comes before the contents check, so a null or empty model also wipes the old
    // binding.
    binding = VehicleNodeBinding{};
    if (!HasContents(model)) return;
    Model& m = *model;
    binding.leftWheels = BindWheels(m, "ruedaizq%02u");
    binding.rightWheels = BindWheels(m, "ruedader%02u");
    binding.leftTrack = BindTrack(m, "cadenaizq%02u");
    binding.rightTrack = BindTrack(m, "cadenader%02u");
    binding.leftDust = BindNodeFamily(m, "polvoizq%02u");
    binding.rightDust = BindNodeFamily(m, "polvoder%02u");
    binding.leftLights = BindNodeFamily(m, "faroizq%02u");
    binding.rightLights = BindNodeFamily(m, "faroder%02u");
    binding.exhausts = BindNodeFamily(m, "tuboescape%02u");

    binding.hundreds = m.FindMaterial("centenas");
    binding.tens = m.FindMaterial("decenas");
    binding.units = m.FindMaterial("unidades");
    binding.hasDigits = binding.hundreds >= 0 || binding.tens >= 0 || binding.units >= 0;
    binding.base = m.FindNode("base");
    binding.centre = m.FindNode("cm");
    binding.coaxialGun = m.FindNode("metralleta");
    binding.turret = m.FindNode("torreta");
    binding.gunBase = m.FindNode("canyonbase");
    binding.gun = m.FindNode("canyon");
    binding.propeller = m.FindNode("helice");
    binding.mgMount = m.FindNode("machinegunsoporte");
    binding.mgBase = m.FindNode("machinegunbase");
    binding.machineGun = m.FindNode("machinegun");
    binding.cameraFixed = m.FindNode("camarafija");
    binding.cameraTurret = m.FindNode("camaratorreta");
    binding.cameraPrimary = m.FindNode("camaraprimaria");
    binding.cameraDriver = m.FindNode("camaraconductor");
    binding.cameraMachineGun = m.FindNode("camaramachinegun");
    binding.cameraPower = m.FindNode("camarapower");
    // The same name as the first entry of leftWheels, so this is -1 exactly when that family is
    // empty.
    binding.frontLeftWheel = m.FindNode("ruedaizq01");
    binding.frontRightWheel = m.FindNode("ruedader01");
    binding.steeringWheel = m.FindNode("volante");
    binding.door = m.FindNode("puerta");
    for (uint32_t i = 0; i < kVehicleSeatCount; ++i) binding.seats[i] = m.FindNode(kSeatNames[i]);

    // One missing part clears the flag, yet the indices that were found stay set.
    binding.hasMachineGun = binding.mgMount >= 0 && binding.mgBase >= 0 && binding.machineGun >= 0;
    binding.hasGun = binding.turret >= 0 && binding.gunBase >= 0 && binding.gun >= 0;
}

void BindVehicleModelNodes(Model* model, uint32_t type) {
    if (IsVehicleType(type)) BindModelNodes(model, TheVehicleCatalogue.types[type].nodes);
}

void BindLowDetailModelNodes(Model* model, uint32_t type) {
    if (IsVehicleType(type)) BindModelNodes(model, TheVehicleCatalogue.lowDetailNodes[type]);
}

void BindWreckModelNodes(Model* model, uint32_t type) {
    // Unlike BindModelNodes, a null model returns before the clearing, so the previous wreck
    // binding stays.
    if (!model || !IsVehicleType(type)) return;
    VehicleNodeBinding& wreck = TheVehicleCatalogue.wreckNodes[type];
    wreck = VehicleNodeBinding{};
    wreck.turret = model->FindNode("torreta");
    wreck.gunBase = model->FindNode("canyonbase");
    wreck.mgBase = model->FindNode("machinegunbase");
    wreck.mgMount = model->FindNode("machinegunsoporte");
}

// Single indices and flags such as turret and hasGun keep their values, and the low-detail and
// wreck bindings are not touched.
void FreeVehicleTypeNodeArrays(uint32_t type) {
    if (!IsVehicleType(type)) return;
    VehicleNodeBinding& nodes = TheVehicleCatalogue.types[type].nodes;
    // Assigning a fresh family resets count and vector together, so a loop up to count never runs
    // past the emptied vector.
    for (NodeFamily* family : {&nodes.leftLights, &nodes.rightLights, &nodes.leftDust, &nodes.rightDust, &nodes.exhausts})
        *family = NodeFamily{};
    nodes.leftWheels = WheelFamily{};
    nodes.rightWheels = WheelFamily{};
    nodes.leftTrack = TrackFamily{};
    nodes.rightTrack = TrackFamily{};
}

void BindObjectSmokeNodes(Model* model, uint32_t objectModel) {
    if (objectModel >= kMapObjectTypeCount) return;
    ObjectSmokeNodes& smoke = TheVehicleCatalogue.objectSmoke[objectModel];
    // Cleared ahead of the contents check, so a model without contents leaves both counts at 0.
    smoke = ObjectSmokeNodes{};
    if (!HasContents(model)) return;
    smoke.smokeNodes = FindNumberedNodes(*model, "humo%04u");
    smoke.chimneySmokeNodes = FindNumberedNodes(*model, "humochimenea%04u");
    smoke.smokeCount = static_cast<uint32_t>(smoke.smokeNodes.size());
    smoke.chimneySmokeCount = static_cast<uint32_t>(smoke.chimneySmokeNodes.size());
}

void FreeObjectSmokeNodes(uint32_t objectModel) {
    if (objectModel < kMapObjectTypeCount) TheVehicleCatalogue.objectSmoke[objectModel] = ObjectSmokeNodes{};
}
