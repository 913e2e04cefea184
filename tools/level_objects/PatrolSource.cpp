/*
 * Turns the Ruta, Patrulla and Estado keys of a vehicle class into the route, AI state and patrol
 * mode of its record. ReadPatrol reads and checks the values before it writes to the vehicle, so a
 * failure thrown by the reader leaves the record as it was. These keys are refused beside a
 * transport's, because ReadTransport fills the same route, states and home fields.
 */
#include "PatrolSource.h"

#include "TroopSource.h"
#include "battle/simulation/ai/AIState.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

namespace level_objects {

namespace {

// The range message in ReadPatrol spells out the highest mode, 3, so the two change together.
constexpr int32_t kPatrolModes = 4;
// Random waypoints and the star from the first waypoint choose among the
// waypoints after the first.
constexpr int32_t kFirstModeOfChoice = 2;

bool AnyTransportKey(const ClassReader& reader) {
    for (const std::string& key : TransportKeys())
        if (reader.Has(key)) return true;
    return false;
}

// Empty when Ruta is absent; otherwise Points has already refused an odd count or an empty list.
// Without terrain the points go unchecked.
std::vector<WaypointDescription> ReadRoute(const ClassReader& reader, const LevelGround& ground, bool floats) {
    const std::vector<float> numbers = reader.Points("Ruta", 1);
    std::vector<WaypointDescription> route;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        const float x = numbers[i], z = numbers[i + 1];
        // Counts from 1: the third pair starts at i = 4, and 4 / 2 + 1 names it waypoint 3.
        const std::string which = "waypoint " + std::to_string(i / 2 + 1) + " (" + std::to_string(x) + ", " +
                                  std::to_string(z) + ")";
        if (ground.terrain) {
            float minX, minZ, maxX, maxZ;
            TerrainCutBounds(*ground.terrain, &minX, &minZ, &maxX, &maxZ);
            if (x < minX || x > maxX || z < minZ || z > maxZ) reader.Fail("Ruta", which + " off the map");
            const double height = ground.terrain->GetHeight(x, z, nullptr);
            // Floating types are excused from this check only, not from the map's bounds; ground
            // exactly at sea level passes.
            if (height < ground.seaLevel && !floats) reader.Fail("Ruta", which + " below the sea level");
        }
        route.push_back({x, z});
    }
    return route;
}

}  // namespace

const std::set<std::string>& PatrolKeys() {
    static const std::set<std::string> keys{"Ruta", "Patrulla", "Estado"};
    return keys;
}

void ReadPatrol(const ClassReader& reader, const LevelGround& ground, VehicleRecordDescription& vehicle) {
    bool any = false;
    for (const std::string& key : PatrolKeys()) any = any || reader.Has(key);
    if (!any) return;
    for (const std::string& key : PatrolKeys()) {
        if (reader.Has(key) && AnyTransportKey(reader))
            reader.Fail(key, "a transport's route and state come from its troop keys");
    }
    const bool hasRoute = reader.Has("Ruta");
    const std::vector<WaypointDescription> route =
        ReadRoute(reader, ground, ground.floatingTypes.count(vehicle.type) > 0);
    const int32_t mode = reader.Integer("Patrulla", 0);
    if (reader.Has("Patrulla") && !hasRoute) reader.Fail("Patrulla", "a patrol mode wants a route (Ruta)");
    if (mode < 0 || mode >= kPatrolModes) reader.Fail("Patrulla", "0 to 3");
    if (mode >= kFirstModeOfChoice && route.size() < 2) reader.Fail("Ruta", "patrol mode " + std::to_string(mode) + " wants two waypoints at least");
    // An explicit Estado wins over the route's default, so a vehicle may hold a route and start in
    // a state that does not need one.
    const int32_t state = reader.Integer("Estado", hasRoute ? AIStatePatrulla : AIStateParado);
    if (!IsAIState(state)) reader.Fail("Estado", "one of the AI states 0 to " + std::to_string(kAIStateCount - 1));
    if ((state == AIStatePatrulla || state == AIStateGoto) && !hasRoute)
        reader.Fail("Estado", "state " + std::to_string(state) + " drives a route: it wants Ruta");

    // Created only when absent, so values already set in the block are kept.
    if (!vehicle.longState) vehicle.longState.emplace();
    LongStateDescription& record = *vehicle.longState;
    record.patrolRoute = route;
    record.initialState = record.initialStateCopy = record.controllerState = state;
    // Home is copied from the vehicle, so its place and heading must be filled in before this
    // call.
    record.homeX = vehicle.x;
    record.homeZ = vehicle.z;
    record.homeHeading = vehicle.heading;
    if (!vehicle.aiSearch) vehicle.aiSearch.emplace();
    vehicle.aiSearch->patrolMode = mode;
}

}  // namespace level_objects
