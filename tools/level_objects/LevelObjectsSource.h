// The hand-written source of a sample level's objects file,
// "data/levels/<level>.kfg", in the configuration language: one top-level
// class per placed thing, whose kind is named by one key:
//
//   clase iglesia{            a map object
//       Objeto=church;        its type name
//       X=1500;Z=-2000;       where (world units); Y=... keeps a height
//       Rumbo=3.14;           heading in radians (0 by default)
//       Id=7;                 placement id (-1, none, by default)
//   }
//   clase matorral_1{         a sprite
//       Sprite=5;             atlas cell 0..31
//       X=...;Z=...;Ancho=100;Alto=100;   size (100 by default)
//       Gira=1;Rumbo=0.5;     a spinning sprite and its heading
//   }
//   clase jugador{            a vehicle entry
//       Vehiculo=Sherman;     its type name
//       X=...;Z=...;Rumbo=0;Id=0;         the player's vehicle has id 0
//       Tropas=...;Destino=[...];         a transport and its troops
//       Ruta=[...];Patrulla=0;Estado=1;   its patrol route, patrol mode
//                                         and AI state (PatrolSource.h)
//   }
//   clase soldado_1{          a soldier of the level's infantry
//       Soldado=patrulla;     patrulla, ronda or centinela
//       X=...;Z=...;Ruta=[x1,z1,x2,z2];   his place and his waypoints
//   }
// (the soldiers' and the transports' keys in full: TroopSource.h)
//
// The reader checks the source as it builds the file's description: every
// class has exactly one kind key, every key is known to its kind and given
// once, numbers are numbers, names are types, placement ids are unique, and
// every placed thing stands on the terrain above the sea, but a barge, which
// may float on it, and one vehicle has the player's id 0. A failure names
// the file, the class and the key.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ObjectsFileWriter.h"

struct TerrainCore;

namespace level_objects {

// Where things may stand: the terrain (inside its bounds, not below the
// sea level) or anywhere when there is none. A vehicle of a floating type
// (the barge class, see FloatingTypes.h) may also stand on the water.
struct LevelGround {
    const TerrainCore* terrain = nullptr;
    float seaLevel = 200.0f;
    std::set<uint32_t> floatingTypes;
};

// Reads the source into the description (items 1 to 3, and empty blocks for
// items 4 to 7). False with the reason in *error.
bool ReadLevelSource(const std::string& path, const LevelGround& ground, ObjectsFileDescription* out,
                     std::string* error);

// The sample terrain set's core, exactly as the game builds it from the
// level files' "Terrain" section.
bool BuildSampleTerrain(TerrainCore& core);

// The words of a "levelslist.txt", separated by blanks or lines.
bool ReadLevelList(const std::string& path, std::vector<std::string>* words, std::string* error);

// For every word of "<sources>/data/levelslist.txt": reads
// "<sources>/levels/<word>.kfg" (the sea level from "<sources>/data/<word>.txt")
// and writes "<game>/data/<word>.dat". False with the reason in *error.
bool WriteSampleLevelObjects(const std::string& sources, const std::string& gameFolder, std::string* error);

}  // namespace level_objects
