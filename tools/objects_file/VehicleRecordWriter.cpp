/*
 * Serialises one vehicle as a head, a flag word and up to four optional parts in the order of
 * their bits. Helpers add the parts to the same image under the names "long.", "ai1." and "ai2.",
 * and a caller can put a prefix such as "vehicle[0]." before them. Counted lists make later
 * offsets vary, so a field is found by its name through Offset rather than by a fixed number.
 */
#include "VehicleRecordWriter.h"

#include <string>

namespace {

std::string Indexed(const std::string& name, size_t i) { return name + "[" + std::to_string(i) + "]"; }

// The count is written even for an empty route, which is then one zero word; two waypoints make 4
// + 2 * 8 = 20 bytes.
void PutRoute(ObjectsFileBytes& out, const std::string& name, const std::vector<WaypointDescription>& route) {
    out.PutU32(name + ".count", static_cast<uint32_t>(route.size()));
    for (size_t i = 0; i < route.size(); ++i) {
        out.PutF32(Indexed(name, i) + ".x", route[i].x);
        out.PutF32(Indexed(name, i) + ".z", route[i].z);
    }
}

// The same shape as a route but with one word per entry: three references take 16 bytes.
void PutReferences(ObjectsFileBytes& out, const std::string& name, const std::vector<uint32_t>& references) {
    out.PutU32(name + ".count", static_cast<uint32_t>(references.size()));
    for (size_t i = 0; i < references.size(); ++i) out.PutU32(Indexed(name, i), references[i]);
}

// Writes the part of bit 0. The order of the calls is the format: nothing in the bytes names a
// field, so swapping two lines of equal size would keep the length right and silently exchange
// their values.
void PutLongState(ObjectsFileBytes& out, const LongStateDescription& d) {
    const std::string p = "long.";
    out.PutF32(p + "mgElevation", d.mgElevation);
    out.PutF32(p + "mgRotation", d.mgRotation);
    out.PutU32(p + "state", d.state);
    out.PutU32(p + "reserved", d.reserved);
    out.PutF32(p + "speed", d.speed);
    out.PutF32(p + "lateralSpeed", d.lateralSpeed);
    out.PutF32(p + "hullTurn", d.hullTurn);
    out.PutF32(p + "spareHeight", d.spareHeight);
    out.PutF32(p + "aircraftTurn", d.aircraftTurn);
    out.PutF32(p + "gunRecoil", d.gunRecoil);
    out.PutF32(p + "mgRecoil", d.mgRecoil);
    out.PutF32(p + "coaxialRecoil", d.coaxialRecoil);
    for (size_t i = 0; i < d.zooms.size(); ++i) out.PutF32(Indexed(p + "zoom", i), d.zooms[i]);
    out.PutU32(p + "cameraMode", d.cameraMode);
    out.PutU32(p + "commands", d.commands);
    // The names are matched to d.drive by index, so entry 6 becomes "long.drivePower". The array
    // must not hold more entries than the ten names, and reordering the names would relabel values
    // without moving a byte. The two name tables below work the same way.
    static const char* const kDrive[] = {"pitch",         "pitchVelocity", "roll",       "rollVelocity",
                                         "rockTimer",     "repulsionSpeed", "drivePower", "turnValue",
                                         "frontWheelSpin", "instantTurn"};
    for (size_t i = 0; i < d.drive.size(); ++i) out.PutF32(p + kDrive[i], d.drive[i]);
    static const char* const kFigures[] = {"frictionForce", "dragCoefficient", "slopeFactor", "topSpeed",
                                           "cruiseSpeed"};
    for (size_t i = 0; i < d.figures.size(); ++i) out.PutF32(p + kFigures[i], d.figures[i]);
    out.PutU32(p + "aiFlags", d.aiFlags);
    out.PutI32(p + "initialState", d.initialState);
    for (size_t i = 0; i < d.spareInts.size(); ++i) out.PutI32(Indexed(p + "spareInt", i), d.spareInts[i]);
    out.PutI32(p + "leashRadius", d.leashRadius);
    for (size_t i = 0; i < d.spareFactors.size(); ++i) out.PutF32(Indexed(p + "spareFactor", i), d.spareFactors[i]);
    out.PutI32(p + "linkedVehicle", d.linkedVehicle);
    out.PutI32(p + "partner", d.partner);
    // From here on offsets depend on the data: with three waypoints, currentWaypoint starts 28
    // bytes after the start of this route's count.
    PutRoute(out, p + "patrolRoute", d.patrolRoute);
    out.PutI32(p + "currentWaypoint", d.currentWaypoint);
    PutRoute(out, p + "path", d.path);
    // One byte among words, with no padding before sweepTimer.
    out.PutU8(p + "sweepStep", d.sweepStep);
    out.PutF32(p + "sweepTimer", d.sweepTimer);
    out.PutU8(p + "glanceStep", d.glanceStep);
    out.PutF32(p + "glanceBase", d.glanceBase);
    out.PutF32(p + "homeX", d.homeX);
    out.PutF32(p + "homeZ", d.homeZ);
    out.PutF32(p + "homeHeading", d.homeHeading);
    out.PutF32(p + "gunTimer", d.gunTimer);
    out.PutF32(p + "spareTimer", d.spareTimer);
    out.PutF32(p + "mgTimer", d.mgTimer);
    static const char* const kAIBytes[] = {"busy", "turretRestored", "mustCloseIn", "engaged", "skirmishing"};
    for (size_t i = 0; i < d.aiBytes.size(); ++i) out.PutU8(p + kAIBytes[i], d.aiBytes[i]);
    out.PutU8(p + "avoidMode", d.avoidMode);
    // Taken from a member of its own, not from initialState, so the two can differ.
    out.PutI32(p + "initialStateCopy", d.initialStateCopy);
    out.PutF32(p + "lastKnownX", d.lastKnownX);
    out.PutF32(p + "lastKnownZ", d.lastKnownZ);
    out.PutF32(Indexed(p + "aimError", 0), d.aimError[0]);
    out.PutF32(Indexed(p + "aimError", 1), d.aimError[1]);
    // Named apart from the byte "long.engaged" above, since Offset returns the first match and
    // would not reach a second field of that name.
    out.PutF32(p + "engagedLastFrame", d.engaged);
    out.PutF32(Indexed(p + "aimMemory", 0), d.aimMemory[0]);
    out.PutF32(Indexed(p + "aimMemory", 1), d.aimMemory[1]);
    out.PutU32(p + "controller.word", d.controllerWord);
    out.PutI32(p + "controller.state", d.controllerState);
    // A message is 16 bytes, so two of them put the leftDust count 36 bytes after the start of
    // this one.
    out.PutU32(p + "controller.count", static_cast<uint32_t>(d.messages.size()));
    for (size_t i = 0; i < d.messages.size(); ++i) {
        const std::string m = Indexed(p + "message", i);
        out.PutF32(m + ".delay", d.messages[i].delay);
        out.PutI32(m + ".kind", d.messages[i].kind);
        out.PutF32(m + ".x", d.messages[i].x);
        out.PutF32(m + ".z", d.messages[i].z);
    }
    PutReferences(out, p + "leftDust", d.leftDust);
    PutReferences(out, p + "rightDust", d.rightDust);
    PutReferences(out, p + "exhausts", d.exhausts);
}

// Nine words and the single sightingMode byte make 37 bytes.
void PutAISearch(ObjectsFileBytes& out, const AISearchDescription& d) {
    out.PutI32("ai1.searchMode", d.searchMode);
    out.PutI32("ai1.chaseMode", d.chaseMode);
    out.PutU8("ai1.sightingMode", d.sightingMode);
    out.PutI32("ai1.transportTotal", d.transportTotal);
    out.PutI32("ai1.transportLoad", d.transportLoad);
    out.PutF32("ai1.loadingTime", d.loadingTime);
    out.PutF32("ai1.spare", d.spare);
    out.PutI32("ai1.waypointPause", d.waypointPause);
    out.PutI32("ai1.homePause", d.homePause);
    out.PutI32("ai1.patrolMode", d.patrolMode);
}

// Six words, 24 bytes; with the search part before it and the sight class after it, the three come
// to 65.
void PutAISkills(ObjectsFileBytes& out, const AISkillsDescription& d) {
    out.PutI32("ai2.usesPathfinding", d.usesPathfinding);
    out.PutI32("ai2.startDelay", d.startDelay);
    out.PutI32("ai2.dormant", d.dormant);
    out.PutI32("ai2.reactionSkill", d.reactionSkill);
    out.PutI32("ai2.fireRateSkill", d.fireRateSkill);
    out.PutI32("ai2.aimSkill", d.aimSkill);
}

// Explicit flags replace the derived word entirely. Otherwise presence sets the bit, so a
// sightClass of 0 still sets bit 3.
uint32_t FlagsOf(const VehicleRecordDescription& d) {
    if (d.flags) return *d.flags;
    return (d.longState ? 1u : 0u) | (d.aiSearch ? 2u : 0u) | (d.aiSkills ? 4u : 0u) | (d.sightClass ? 8u : 0u);
}

}  // namespace

ObjectsFileBytes WriteVehicleRecord(const VehicleRecordDescription& d) {
    ObjectsFileBytes out;
    out.PutU32("type", d.type);
    out.PutI32("placementId", d.placementId);
    out.PutF32("heading", d.heading);
    for (size_t i = 0; i < d.hullNumber.size(); ++i) out.PutU32(Indexed("hullNumber", i), d.hullNumber[i]);
    for (size_t i = 0; i < d.orientation.size(); ++i) out.PutF32(Indexed("orientation", i), d.orientation[i]);
    out.PutF32("gunElevation", d.gunElevation);
    out.PutF32("turretAngle", d.turretAngle);
    out.PutF32("x", d.x);
    out.PutF32("y", d.y);
    out.PutF32("z", d.z);
    out.PutU32("flags", FlagsOf(d));
    // The optionals decide here, not the flag word: explicit flags of 15 without parts still end
    // the record at that word, and flags of 0 with a longState still write it.
    if (d.longState) PutLongState(out, *d.longState);
    if (d.aiSearch) PutAISearch(out, *d.aiSearch);
    if (d.aiSkills) PutAISkills(out, *d.aiSkills);
    if (d.sightClass) out.PutI32("ai3.sightClass", *d.sightClass);
    return out;
}
