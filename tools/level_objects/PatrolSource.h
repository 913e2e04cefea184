// The AI keys of a vehicle class in a sample level's source: its patrol
// route, the way it patrols and the state its AI starts in.
//
//   clase panzer_1{
//       Vehiculo=Pzkpfw IV Verde sin;  X=...;Z=...;Rumbo=...;Id=...;
//       Ruta=[x1,z1,x2,z2];   its patrol route, waypoints driven in this order
//                             (on the map; above the sea but for a barge)
//       Patrulla=1;           how the route is driven: 0 round and round (by
//                             default), 1 to its end and back again, 2 to a
//                             waypoint taken at random each time, 3 out from
//                             the first waypoint to one of the others at
//                             random and back (2 and 3 want two waypoints
//                             at least)
//       Estado=1;             the AI state it starts in and comes back to
//                             when it has nothing to fight, by number:
//                             0 "Parado" stands (by default without a route),
//                             1 "Patrulla" drives its route (by default with
//                             one), 6 "Deambula" roams the map, 9
//                             "DefiendeZona" holds its ground, 15 "Goto"
//                             drives its route once and stops; any of the
//                             game's states 0 to 23
//   }
// Whatever its state, a vehicle that sees an enemy attacks it, chases the
// player's vehicle when it drives off, and, when it has lost it, searches
// and goes back to its state ("Decide" brings a vehicle whose state is 0
// back to where it started). A patrol or "Goto" state wants a route. A
// transport's route and state come from its troop keys (TroopSource.h):
// these keys do not go with them.
#pragma once

#include <set>
#include <string>

#include "LevelObjectsSource.h"
#include "SourceClassReader.h"

namespace level_objects {

// The keys a vehicle class may add for its AI.
const std::set<std::string>& PatrolKeys();

// When the class holds AI keys: the route, the initial state and the patrol
// mode in the vehicle's long state block and first AI group. Throws
// SourceError.
void ReadPatrol(const ClassReader& reader, const LevelGround& ground, VehicleRecordDescription& vehicle);

}  // namespace level_objects
