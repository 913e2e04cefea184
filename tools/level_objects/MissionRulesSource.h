// The mission rules of a sample level's source: its trigger zones and its
// objectives, one class each, written after (or among) the placed things:
//
//   clase zone_200{               a zone; the class name starts with "zone_"
//       id=200;                   its placement id
//       kind=0;                   who sets it off, 0..4
//       centre=[1500,-21000];     x, z of the centre
//       u_axis=[1,0];             its U direction (normalised; V = (U.z, -U.x))
//       half_sizes=[400,300];     along U and V
//       activations=[1,51,0,52];  optional: (action 0 or 1, vehicle id) pairs
//       spawn_points=[x1,z1,x2,z2];  optional: the ambush soldier's way
//       spawn_object=101;         optional: the map object the ambush starts from
//   }
//   clase objective_1{            an objective; the name starts with "objective_"
//       group=0;                  0..31
//       kind=1;                   0 Destroy, 1 Go To, 2 Defend, 3 Get Supply
//       target=200;               the id of a vehicle, map object or zone
//   }
//
// Every key but the three optional ones of a zone is required, none may come
// twice, and every id must name a record of the right kind.
#pragma once

#include <string>
#include <vector>

#include "ObjectsFileWriter.h"

class ConfigClass;

namespace level_objects {

// Whether the class is one of the mission rules (by its name's prefix).
bool IsMissionRulesClass(const ConfigClass& config);

// Reads the rule classes, in file order, into the description's zones and
// objectives, checking them against its vehicles and map objects. False
// with "<file>: class <name>: key <key>: <what>" in *error.
bool ReadMissionRules(const std::string& file, const std::vector<const ConfigClass*>& rules,
                      ObjectsFileDescription& description, std::string* error);

}  // namespace level_objects
