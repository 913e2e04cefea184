// Which vehicle types float: those whose physics sets give them the barge
// class. The game takes each type's class from its sets at run time; the
// level source needs it beforehand, to let a barge stand on the water.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace level_objects {

// Reads "<sources>/miscelanea/fisica2.kfg" (each type's base set "default"
// and its partial sets "plus1" to "plus5", a profile file) and
// "<sources>/miscelanea/fisica.kfg" (the sets), as the game layers them: a
// type's class ("Vehiculo") is the last of its sets that gives one. No
// type floats when the sources hold no sets; false with the reason in
// *error when they cannot be read.
bool ReadFloatingTypes(const std::string& sources, std::set<uint32_t>* types, std::string* error);

}  // namespace level_objects
