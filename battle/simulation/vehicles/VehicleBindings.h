// The named parts of a vehicle model, bound once per level load to node and
// material indices: node indices are positions in the model's pre-order node
// array, material indices positions in its material array, -1 when the model
// lacks the part. Every user acts on a model through that model's own binding,
// skips what is -1 and loops over a numbered family up to its own count.
#pragma once

#include <cstdint>
#include <vector>

class Model;

// A numbered node family ("faroizq01", "faroizq02", ...), counted to the
// first missing number.
struct NodeFamily {
    uint32_t count = 0;
    std::vector<int32_t> nodes;  // count entries
};

// The wheels of one side, with the inverse of each wheel's radius: the spin
// of a wheel per unit of distance rolled.
struct WheelFamily {
    uint32_t count = 0;
    std::vector<int32_t> nodes;
    std::vector<float> spinFactors;
};

// The track materials of one side, with the texture scroll per unit of track
// travel of each.
struct TrackFamily {
    uint32_t count = 0;
    std::vector<int32_t> materials;
    std::vector<float> scrollFactors;
};

constexpr uint32_t kVehicleSeatCount = 6;

struct VehicleNodeBinding {
    uint8_t hasDigits = 0;  // any of the three digit materials
    int32_t hundreds = -1, tens = -1, units = -1;  // materials "centenas", "decenas", "unidades"
    NodeFamily leftLights, rightLights;  // "faroizq%02u", "faroder%02u"
    NodeFamily leftDust, rightDust;      // "polvoizq%02u", "polvoder%02u"
    int32_t base = -1;                   // "base", the sprung body
    NodeFamily exhausts;                 // "tuboescape%02u"
    int32_t centre = -1;                 // "cm"
    int32_t coaxialGun = -1;             // "metralleta"
    int32_t turret = -1;                 // "torreta"
    int32_t gunBase = -1;                // "canyonbase"
    int32_t gun = -1;                    // "canyon", the muzzle
    int32_t propeller = -1;              // "helice"
    int32_t mgMount = -1;                // "machinegunsoporte"
    int32_t mgBase = -1;                 // "machinegunbase"
    int32_t machineGun = -1;             // "machinegun"
    int32_t cameraFixed = -1;            // "camarafija"
    int32_t cameraTurret = -1;           // "camaratorreta"
    int32_t cameraPrimary = -1;          // "camaraprimaria"
    int32_t cameraDriver = -1;           // "camaraconductor"
    int32_t cameraMachineGun = -1;       // "camaramachinegun"
    int32_t cameraPower = -1;            // "camarapower"
    WheelFamily leftWheels, rightWheels;  // "ruedaizq%02u", "ruedader%02u"
    TrackFamily leftTrack, rightTrack;    // materials "cadenaizq%02u", "cadenader%02u"
    uint8_t hasGun = 0;                   // turret, gun base and gun all found
    uint8_t hasMachineGun = 0;            // mount, base and machine gun all found
    int32_t frontLeftWheel = -1;          // "ruedaizq01"
    int32_t frontRightWheel = -1;         // "ruedader01"
    int32_t steeringWheel = -1;           // "volante"
    int32_t door = -1;                    // "puerta"
    int32_t seats[kVehicleSeatCount] = {-1, -1, -1, -1, -1, -1};  // "posa0000".."posa0002", "posb0000".."posb0002"
};

// The smoke points of one map-object model.
struct ObjectSmokeNodes {
    uint32_t smokeCount = 0;
    uint32_t chimneySmokeCount = 0;
    std::vector<int32_t> smokeNodes;         // "humo%04u" from 0001
    std::vector<int32_t> chimneySmokeNodes;  // "humochimenea%04u" from 0001
};

// Fill the type's binding of its detailed or its low-detail model. The
// binding is cleared first, so a second call replaces the first; a null or
// empty model leaves every index -1 and every count 0.
void BindVehicleModelNodes(Model* model, uint32_t type);
void BindLowDetailModelNodes(Model* model, uint32_t type);
// Only "torreta", "canyonbase", "machinegunbase" and "machinegunsoporte";
// a null model changes nothing.
void BindWreckModelNodes(Model* model, uint32_t type);
// Empties the numbered families of the detailed binding (level teardown).
void FreeVehicleTypeNodeArrays(uint32_t type);

void BindObjectSmokeNodes(Model* model, uint32_t objectModel);
void FreeObjectSmokeNodes(uint32_t objectModel);

// The binder itself, on any binding (the type binders and the tests use it).
void BindModelNodes(Model* model, VehicleNodeBinding& binding);
