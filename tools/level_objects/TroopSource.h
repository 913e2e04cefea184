// The infantry of a sample level's source: placed soldiers, and the troops
// that a transport vehicle carries and sets down.
//
//   clase soldado_1{          a soldier of the level's infantry
//       Soldado=patrulla;     what he does: "patrulla" walks his path to its
//                             end and back again, "ronda" walks it round
//                             (from the last waypoint on to the first),
//                             "centinela" stands where he is
//       X=...;Z=...;          where he stands at the start
//       Ruta=[x1,z1,x2,z2];   his waypoints, walked in this order (one at
//                             least for "patrulla" and "ronda"; none for
//                             "centinela")
//       Rumbo=0;              the way he looks at the start, as a vehicle's
//                             heading (0 south, 3.1416 north); kept in the
//                             file, the game turns him by his walk alone
//       Ancho=142;Alto=142;   his sprite's size (142 by default)
//   }
//
// Every soldier walks at the game's one pace (100 units a second), stops
// while a vehicle stands in his way, and throws grenades at the player's
// vehicle within 1500 units; the game starts each on his path at the
// mission's start.
//
// A transport is a vehicle class, of a type with seats for troops (the
// half-tracks and the trucks), with these keys beside its own:
//       Tropas=12;            the soldiers it brings in all (1 or more)
//       Carga=6;              how many ride on one trip (1 to Tropas; 6 by
//                             default, a half-track's or a truck's seats)
//       TiempoCarga=3;        seconds for one trip's load to board (above 0;
//                             3 by default)
//       Recogida=[x,z];       where they board (where the vehicle stands by
//                             default)
//       Destino=[x1,z1,...];  where they are set down: one point or more, a
//                             trip drives to one of them at random
// The transport drives to where they board, takes a load aboard, drives to
// a point where they are set down, opens its door and lets them out, and
// goes back for the next load until it has brought them all; the soldiers
// set down stand and fight where they stepped out. Tropas and Destino come
// together; the other three only with them.
#pragma once

#include <set>
#include <string>

#include "LevelObjectsSource.h"
#include "SoldierRecordWriter.h"
#include "SourceClassReader.h"

namespace level_objects {

// The soldier class's kind key.
inline constexpr const char* kSoldierKindKey = "Soldado";

// Reads a soldier class (kind key "Soldado"), checking its place and its
// waypoints against the ground. Throws SourceError.
SoldierDescription ReadSoldier(const ClassReader& reader, const LevelGround& ground);

// The keys a vehicle class may add to make it a transport.
const std::set<std::string>& TransportKeys();

// When the class holds transport keys: the vehicle's route, states and
// troop figures in its long state block and first AI group. Throws
// SourceError.
void ReadTransport(const ClassReader& reader, const LevelGround& ground, VehicleRecordDescription& vehicle);

}  // namespace level_objects
