#include "TroopSource.h"

#include <algorithm>
#include <cmath>

#include "VehicleSet.h"
#include "battle/simulation/ai/AIState.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

namespace level_objects {

namespace {

// The game's own figures: the sprite size it gives a new soldier at the
// least, and the length of his look vector.
constexpr float kSoldierSize = 142.0f;
constexpr float kLookDistance = 450.0f;
// A state the game restarts every soldier from at the mission's start: the
// next waypoint (he stands when he has none).
constexpr int32_t kTakeNextWaypoint = 11;
constexpr int32_t kStanding = 0;

constexpr int32_t kSeatsOfATransport = 6;
constexpr float kBoardingSeconds = 3.0f;
// The long state's AI flag of a vehicle that answers calls for help.
constexpr uint32_t kAnswersHelpCalls = 1u;
// The first AI group's search mode that leaves a shot heard alone, and the
// sighting mode that skirmishes instead of turning to attack.
constexpr int32_t kIgnoresShotsHeard = 0;
constexpr uint8_t kSkirmishesOnSight = 1;

struct SoldierKind {
    const char* word;
    bool walks;
    int32_t loops;  // 0 back and forth, 1 round
};
constexpr SoldierKind kSoldierKinds[] = {
    {"patrulla", true, 0},
    {"ronda", true, 1},
    {"centinela", false, 0},
};

// Why the point cannot be stood on, or empty: off the map or below the sea.
std::string GroundFault(const LevelGround& ground, float x, float z) {
    if (!ground.terrain) return {};
    float minX, minZ, maxX, maxZ;
    TerrainCutBounds(*ground.terrain, &minX, &minZ, &maxX, &maxZ);
    if (x < minX || x > maxX || z < minZ || z > maxZ) return "off the map";
    const double height = ground.terrain->GetHeight(x, z, nullptr);
    if (height < ground.seaLevel) return "the ground there (" + std::to_string(height) + ") is below the sea level";
    return {};
}

void CheckPoint(const ClassReader& reader, const LevelGround& ground, const std::string& key, float x, float z,
                const std::string& which) {
    const std::string fault = GroundFault(ground, x, z);
    if (!fault.empty())
        reader.Fail(key, which + " (" + std::to_string(x) + ", " + std::to_string(z) + ") " + fault);
}

// Every point of a "[x1,z1,...]" key, checked against the ground.
std::vector<WaypointDescription> ReadPoints(const ClassReader& reader, const LevelGround& ground,
                                            const std::string& key, size_t least) {
    const std::vector<float> numbers = reader.Points(key, least);
    std::vector<WaypointDescription> points;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        CheckPoint(reader, ground, key, numbers[i], numbers[i + 1], "point " + std::to_string(i / 2 + 1));
        points.push_back({numbers[i], numbers[i + 1]});
    }
    return points;
}

const SoldierKind& SoldierKindOf(const ClassReader& reader) {
    const std::string word = reader.Text(kSoldierKindKey);
    for (const SoldierKind& kind : kSoldierKinds)
        if (word == kind.word) return kind;
    reader.Fail(kSoldierKindKey, "\"" + word + "\" is none of patrulla, ronda and centinela");
}

bool HoldsNode(const Model3dbNode& node, const std::string& name) {
    if (node.name == name) return true;
    for (const Model3dbNode& child : node.children)
        if (HoldsNode(child, name)) return true;
    return false;
}

// The passengers ride on the six seats of the type's model and step out
// from them: a type without them would set its troops down nowhere near it.
bool TypeHasSeats(uint32_t type) {
    const Model3dbDescription model = vehicle_set::MakeDetailedModel(type);
    for (const char* side : {"posa000", "posb000"})
        for (char seat = '0'; seat <= '2'; ++seat)
            if (!HoldsNode(model.root, side + std::string(1, seat))) return false;
    return true;
}

float Size(const ClassReader& reader, const char* key) {
    const float size = reader.Number(key, kSoldierSize);
    if (!(size > 0.0f)) reader.Fail(key, "above 0");
    return size;
}

}  // namespace

SoldierDescription ReadSoldier(const ClassReader& reader, const LevelGround& ground) {
    reader.CheckKeys({kSoldierKindKey, "X", "Z", "Ruta", "Rumbo", "Ancho", "Alto"});
    const SoldierKind& kind = SoldierKindOf(reader);
    SoldierDescription soldier;
    const float x = reader.Number("X", 0.0f, true);
    const float z = reader.Number("Z", 0.0f, true);
    CheckPoint(reader, ground, "X", x, z, "his place");
    if (kind.walks && !reader.Has("Ruta")) reader.Fail("Ruta", "missing: a soldier who walks needs his waypoints");
    if (!kind.walks && reader.Has("Ruta")) reader.Fail("Ruta", "a sentry walks no path");
    soldier.path = ReadPoints(reader, ground, "Ruta", 1);
    soldier.loops = kind.loops;
    soldier.state = kind.walks ? kTakeNextWaypoint : kStanding;
    soldier.width = Size(reader, "Ancho");
    soldier.height = Size(reader, "Alto");
    const float y = ground.terrain ? static_cast<float>(ground.terrain->GetHeight(x, z, nullptr)) : 0.0f;
    soldier.position = {x, y, z};
    soldier.target = soldier.path.empty() ? soldier.position : std::array<float, 3>{soldier.path[0].x, y, soldier.path[0].z};
    // The way a vehicle of this heading drives.
    const float heading = reader.Number("Rumbo", 0.0f);
    soldier.lookVector = {-kLookDistance * std::sin(heading), 0.0f, -kLookDistance * std::cos(heading)};
    return soldier;
}

const std::set<std::string>& TransportKeys() {
    static const std::set<std::string> keys{"Tropas", "Carga", "TiempoCarga", "Recogida", "Destino"};
    return keys;
}

void ReadTransport(const ClassReader& reader, const LevelGround& ground, VehicleRecordDescription& vehicle) {
    bool any = false;
    for (const std::string& key : TransportKeys()) any = any || reader.Has(key);
    if (!any) return;
    if (!reader.Has("Tropas")) reader.Fail("Tropas", "missing: a transport's keys come with the troops it brings");
    if (!TypeHasSeats(vehicle.type)) reader.Fail("Tropas", "the vehicle's type has no seats for troops");
    if (!reader.Has("Destino")) reader.Fail("Destino", "missing: a transport needs where it sets its troops down");
    const int32_t total = reader.Integer("Tropas", 0);
    if (total < 1) reader.Fail("Tropas", "1 or more");
    const int32_t load = reader.Integer("Carga", std::min(kSeatsOfATransport, total));
    if (load < 1 || load > total) reader.Fail("Carga", "1 to Tropas (" + std::to_string(total) + ")");
    const float boarding = reader.Number("TiempoCarga", kBoardingSeconds);
    if (!(boarding > 0.0f)) reader.Fail("TiempoCarga", "above 0");

    // The route: where they board first, then where they may be set down.
    std::vector<WaypointDescription> route;
    if (reader.Has("Recogida")) {
        route = ReadPoints(reader, ground, "Recogida", 1);
        if (route.size() != 1) reader.Fail("Recogida", "wants one point");
    } else {
        route.push_back({vehicle.x, vehicle.z});
    }
    for (const WaypointDescription& point : ReadPoints(reader, ground, "Destino", 1)) route.push_back(point);

    if (!vehicle.longState) vehicle.longState.emplace();
    LongStateDescription& state = *vehicle.longState;
    state.patrolRoute = route;
    state.initialState = state.initialStateCopy = state.controllerState = AIStateSoldtransport;
    // A transport keeps to its route: it answers no other vehicle's call
    // for help and goes after no shot it hears (either takes it off the
    // route for good), and fights what it sees without leaving the route.
    state.aiFlags &= ~kAnswersHelpCalls;
    state.homeX = vehicle.x;
    state.homeZ = vehicle.z;
    state.homeHeading = vehicle.heading;
    if (!vehicle.aiSearch) vehicle.aiSearch.emplace();
    vehicle.aiSearch->transportTotal = total;
    vehicle.aiSearch->transportLoad = load;
    vehicle.aiSearch->loadingTime = boarding;
    vehicle.aiSearch->searchMode = kIgnoresShotsHeard;
    vehicle.aiSearch->sightingMode = kSkirmishesOnSight;
}

}  // namespace level_objects
