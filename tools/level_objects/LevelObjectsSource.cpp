/*
 * Turns level source texts into objects files, one level after another. WriteSampleLevelObjects
 * drives it: it builds the terrain and the set of floating types once, then for each level reads
 * the sea level, has ReadLevelSource parse and check the source, and writes the result under a
 * temporary name before renaming it. ReadLevelSource works in two passes, because zones and
 * objectives refer to placement ids: SourceBuilder first places the things, then ReadMissionRules
 * gets the rule classes set aside on the way. Errors inside a source travel as SourceError and
 * become false with a message at ReadLevelSource.
 */
#include "LevelObjectsSource.h"

#include <filesystem>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "FloatingTypes.h"
#include "MissionRulesSource.h"
#include "PatrolSource.h"
#include "TroopSource.h"
#include "SourceClassReader.h"
#include "TerrainSet.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/vehicles/VehicleTypeTable.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

namespace level_objects {

namespace {

// The n-th vehicle's number in the order of its level's source, as a
// battalion numbers its tanks: the company, the troop, the tank of the troop
// (111, 112, 113, 121, ...), so that no two neighbours share a number.
std::array<uint32_t, 3> HullNumber(size_t n) {
    // The first vehicle (n = 0) gets 1 1 1, n = 3 gets 1 2 1 and n = 27 gets 2 1 1. The company
    // and the troop wrap after 9, so the numbers start again at n = 243.
    return {uint32_t(1 + n / 27 % 9), uint32_t(1 + n / 3 % 9), uint32_t(1 + n % 3)};
}

// The type names lie in one flat table in which each class owns a run beginning at its base. An
// object id wants the class and the place within that run, so the flat index is split here.
uint32_t MapObjectTypeOf(const ClassReader& reader, const std::string& name) {
    for (uint32_t type = 0; type < kMapObjectTypeCount; ++type) {
        if (name != kMapObjectTypeNames[type]) continue;
        // The classes are tried from the last to the first, so the first base not above the type
        // is that of its own class; this needs bases that rise with the class. With bases 0, 10
        // and 25, type 12 would pass over 25, stop at 10 and become number 2 of the second class.
        for (uint32_t c = MapObjectClassBush; c >= MapObjectClassBuilding; --c)
            if (type >= kMapObjectClassBase[c]) return MakeObjectId(c, type - kMapObjectClassBase[c]);
    }
    // Fail must not return: the function has no value to give for an unknown name.
    reader.Fail("Objeto", "no map-object type is named \"" + name + "\"");
}

// The index of the row is the type number, the same numbering that ReadFloatingTypes uses for its
// set, so the result can be looked up there directly.
uint32_t VehicleTypeOf(const ClassReader& reader, const std::string& name) {
    for (uint32_t type = 0; type < kVehicleTypeCount; ++type)
        if (name == kVehicleTypeRows[type].name) return type;
    reader.Fail("Vehiculo", "no vehicle type is named \"" + name + "\"");
}

// Adds one placed thing per call to the description it was given. The description is held by
// reference and must outlive the builder; the ground is copied, but its terrain pointer still
// refers to the caller's terrain. One builder must serve the whole source, since ids_ remembers
// the placement ids across classes.
class SourceBuilder {
public:
    SourceBuilder(const std::string& file, const LevelGround& ground, ObjectsFileDescription& out)
        : file_(file), ground_(ground), out_(out) {}

    void Place(const ConfigClass& config) {
        const ClassReader reader(file_, config);
        const char* kinds[] = {"Objeto", "Sprite", "Vehiculo", kSoldierKindKey};
        // Counting the kind keys catches both a class without a kind and one with two, so exactly
        // one of the branches below runs.
        int found = 0;
        for (const char* kind : kinds) found += reader.Has(kind) ? 1 : 0;
        if (found != 1) reader.Fail("", "wants exactly one of the keys Objeto, Sprite, Vehiculo and Soldado");
        if (reader.Has("Objeto")) PlaceMapObject(reader);
        if (reader.Has("Sprite")) PlaceSprite(reader);
        if (reader.Has("Vehiculo")) PlaceVehicle(reader);
        // The extension must exist before a soldier is placed; ReadLevelSource sets it before it
        // makes the builder.
        if (reader.Has(kSoldierKindKey)) out_.extension->infantry.soldiers.push_back(ReadSoldier(reader, ground_));
    }

private:
    // Refuses a place outside the terrain or under water. The bounds are tested before the height
    // is asked for, so GetHeight gets a point on the map. Points on the very edge pass, and so
    // does ground exactly at the sea level. A floating thing is excused from the water test but
    // not from the bounds.
    void CheckGround(const ClassReader& reader, float x, float z, bool floats = false) const {
        if (!ground_.terrain) return;
        float minX, minZ, maxX, maxZ;
        TerrainCutBounds(*ground_.terrain, &minX, &minZ, &maxX, &maxZ);
        if (x < minX || x > maxX) reader.Fail("X", "off the map (" + std::to_string(minX) + " to " + std::to_string(maxX) + ")");
        if (z < minZ || z > maxZ) reader.Fail("Z", "off the map (" + std::to_string(minZ) + " to " + std::to_string(maxZ) + ")");
        const double height = ground_.terrain->GetHeight(x, z, nullptr);
        if (height < ground_.seaLevel && !floats)
            reader.Fail("X", "the ground there (" + std::to_string(height) + ") is below the sea level");
    }

    // Reads the id and claims it in the same step, so it must be called once per class: a second
    // call would find the id taken by its own class. Map objects and vehicles share one set of
    // ids, and a vehicle can't reuse a map object's number.
    int32_t PlacementId(const ClassReader& reader) {
        const int32_t id = reader.Integer("Id", -1);
        if (id < -1) reader.Fail("Id", "-1 or more");
        // The test for -1 comes first and keeps it out of the set, so any number of things may go
        // without an id.
        if (id != -1 && !ids_.insert(id).second) reader.Fail("Id", std::to_string(id) + " is taken by another class");
        return id;
    }

    void PlaceMapObject(const ClassReader& reader) {
        reader.CheckKeys({"Objeto", "X", "Y", "Z", "Rumbo", "Id"});
        MapObjectDescription object;
        object.objectId = MapObjectTypeOf(reader, reader.Text("Objeto"));
        object.x = reader.Number("X", 0.0f, true);
        object.z = reader.Number("Z", 0.0f, true);
        // Without "Y" the object gets the marker kOnTheTerrain instead of a height.
        object.y = reader.Number("Y", kOnTheTerrain);
        object.heading = reader.Number("Rumbo", 0.0f);
        object.placementId = PlacementId(reader);
        // The check looks at the ground under the object and not at its "Y": an object held high
        // above the sea bed is still refused.
        CheckGround(reader, object.x, object.z);
        out_.mapObjects.push_back(object);
    }

    void PlaceSprite(const ClassReader& reader) {
        reader.CheckKeys({"Sprite", "X", "Z", "Ancho", "Alto", "Gira", "Rumbo"});
        SpriteDescription sprite;
        const int32_t cell = reader.Integer("Sprite", 0);
        if (cell < 0 || cell > 31) reader.Fail("Sprite", "a cell 0 to 31");
        sprite.cell = static_cast<uint32_t>(cell);
        sprite.x = reader.Number("X", 0.0f, true);
        sprite.z = reader.Number("Z", 0.0f, true);
        sprite.width = reader.Number("Ancho", 100.0f);
        sprite.height = reader.Number("Alto", 100.0f);
        // Written as "not above 0" so that a value that is not a number fails as well, which "<=
        // 0" would let through.
        if (!(sprite.width > 0.0f)) reader.Fail("Ancho", "above 0");
        if (!(sprite.height > 0.0f)) reader.Fail("Alto", "above 0");
        const int32_t spins = reader.Integer("Gira", 0);
        if (spins != 0 && spins != 1) reader.Fail("Gira", "0 or 1");
        // A heading without the spin would be dropped without a word, so it is refused.
        // "Gira=0;Rumbo=0.5" fails here, while "Gira=1" alone spins with heading 0.
        if (reader.Has("Rumbo") && !spins) reader.Fail("Rumbo", "only a spinning sprite (Gira=1) keeps a heading");
        if (spins) {
            sprite.extra = 1;
            sprite.flags = 1;
            sprite.heading = reader.Number("Rumbo", 0.0f);
        }
        CheckGround(reader, sprite.x, sprite.z);
        out_.sprites.push_back(sprite);
    }

    void PlaceVehicle(const ClassReader& reader) {
        std::set<std::string> keys{"Vehiculo", "X", "Z", "Rumbo", "Id"};
        // The begin and the end come from two calls, so TransportKeys and PatrolKeys must each
        // hand out the same lasting set every time.
        keys.insert(TransportKeys().begin(), TransportKeys().end());
        keys.insert(PatrolKeys().begin(), PatrolKeys().end());
        reader.CheckKeys(keys);
        VehicleEntryDescription entry;
        // A reference into the entry: everything below fills the entry itself, and it must all be
        // done before the entry is copied into the list.
        VehicleRecordDescription& vehicle = entry.vehicle;
        vehicle.type = VehicleTypeOf(reader, reader.Text("Vehiculo"));
        vehicle.x = reader.Number("X", 0.0f, true);
        vehicle.z = reader.Number("Z", 0.0f, true);
        vehicle.heading = reader.Number("Rumbo", 0.0f);
        vehicle.placementId = PlacementId(reader);
        // Taken before this vehicle is added, so the size is its own index, counting vehicles
        // alone: sprites and map objects between them leave no gap in the numbers.
        vehicle.hullNumber = HullNumber(out_.vehicles.size());
        // Level ground: up, and the heading's direction as the third row.
        const float s = std::sin(vehicle.heading), c = std::cos(vehicle.heading);
        // Heading 0 gives the identity, with the third row along +Z. A quarter turn (s = 1, c = 0)
        // gives the rows (0, 0, -1), (0, 1, 0) and (1, 0, 0), so the vehicle then points along +X.
        vehicle.orientation = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        // The type must be read before this line, as it decides whether the water is allowed.
        CheckGround(reader, vehicle.x, vehicle.z, ground_.floatingTypes.count(vehicle.type) > 0);
        ReadTransport(reader, ground_, vehicle);
        ReadPatrol(reader, ground_, vehicle);
        out_.vehicles.push_back(entry);
    }

    std::string file_;
    LevelGround ground_;
    ObjectsFileDescription& out_;
    std::set<int32_t> ids_;
};

// Looks at vehicles alone. If a map object took id 0, PlacementId refuses it to any vehicle, so
// such a source can't pass.
bool HasPlayer(const ObjectsFileDescription& description) {
    for (const VehicleEntryDescription& entry : description.vehicles)
        if (entry.vehicle.placementId == 0) return true;
    return false;
}

// The sea level of a level file's "SeaLevel=" line; the default without one.
float ReadSeaLevel(const std::string& levelFile) {
    std::ifstream in(levelFile);
    std::string line;
    float level = 200.0f;
    while (std::getline(in, line)) {
        // The key must stand at the very start of the line, and 9 is the length of "SeaLevel=".
        // The loop reads on after a match, so the last such line counts. A file that can't be
        // opened yields no lines and leaves the default.
        if (line.rfind("SeaLevel=", 0) == 0) level = std::strtof(line.c_str() + 9, nullptr);
    }
    return level;
}

}  // namespace

// Builds into a local description and moves it to *out at the very end, so a failure leaves *out
// as it was.
bool ReadLevelSource(const std::string& path, const LevelGround& ground, ObjectsFileDescription* out,
                     std::string* error) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        if (error) *error = path + ": can't open the file";
        return false;
    }
    ConfigClass root;
    const int parsed = root.LoadStream(file, 0);
    std::fclose(file);
    if (parsed < 0) {
        if (error) *error = path + ":" + std::to_string(-parsed) + ": the statement ending here cannot be read";
        return false;
    }
    if (root.GetVariableCount() > 0) {
        if (error) *error = path + ": key " + root.GetVariable(0)->GetName() + ": outside every class";
        return false;
    }
    ObjectsFileDescription description;
    // Set before the builder runs, since soldiers and mission rules are added inside it.
    description.extension = ObjectsFileExtension{};
    SourceBuilder builder(path, ground, description);
    std::set<std::string> names;
    // These point into root, which therefore has to live until ReadMissionRules is done.
    std::vector<const ConfigClass*> rules;
    try {
        for (int i = 0; i < root.GetSubClassCount(); ++i) {
            const ConfigClass& config = *root.GetSubClass(i);
            // Names are compared across all classes, rules included, because messages identify a
            // class by its name.
            if (!names.insert(config.GetName()).second)
                throw SourceError{path + ": class " + config.GetName() + ": the name is taken by an earlier class"};
            // The zones and objectives name the placed things: they are read
            // once every placed thing is known.
            if (IsMissionRulesClass(config)) rules.push_back(&config);
            else builder.Place(config);
        }
    } catch (const SourceError& failure) {
        if (error) *error = failure.message;
        return false;
    }
    if (!HasPlayer(description)) {
        // The game cannot play a level without the player's vehicle.
        if (error) *error = path + ": no vehicle has Id=0, the player's vehicle";
        return false;
    }
    // Runs after the loop and catches its own errors, which is why it stands outside the try
    // block.
    if (!ReadMissionRules(path, rules, description, error)) return false;
    *out = std::move(description);
    return true;
}

// Fills the descriptor from the constants of terrain_set and expands the small grid of levels into
// the image that Build takes. Each level becomes a block of kBlock pixels a side, so both sides of
// the image are kBlock times those of the grid.
bool BuildSampleTerrain(TerrainCore& core) {
    TerrainDescriptor d;
    d.Scale = terrain_set::kScale;
    d.YScale = terrain_set::kYScale;
    d.XZRes[0] = terrain_set::kTilesX;
    d.XZRes[1] = terrain_set::kTilesZ;
    d.TexDims[0] = terrain_set::kTextureWidth;
    d.TexDims[1] = terrain_set::kTextureHeight;
    d.HWTexSize = terrain_set::kHardwareTextureSize;
    // The level files' kernel sums to a power of two over blocks of equal
    // pixels, so the identity gives the very same heights.
    d.Filter[0] = 1.0f;
    const std::vector<uint8_t> levels = terrain_set::Heights();
    const std::vector<uint8_t> pixels = terrain_set::ExpandHeightmap(levels, terrain_set::kColumns, terrain_set::kRows);
    const uint32_t width = terrain_set::kColumns * terrain_set::kBlock;
    return core.Build(pixels.data(), width, terrain_set::kRows * terrain_set::kBlock, width, d);
}

// An empty file is no error: it gives an empty list. The old words are dropped only once the file
// is open.
bool ReadLevelList(const std::string& path, std::vector<std::string>* words, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": can't open the file";
        return false;
    }
    words->clear();
    std::string word;
    while (in >> word) words->push_back(word);
    return true;
}

// Stops at the first level that fails; the files of the levels before it are already written and
// stay.
bool WriteSampleLevelObjects(const std::string& sources, const std::string& gameFolder, std::string* error) {
    std::vector<std::string> words;
    if (!ReadLevelList(sources + "/data/levelslist.txt", &words, error)) return false;
    TerrainCore terrain;
    if (!BuildSampleTerrain(terrain)) {
        if (error) *error = "can't build the sample terrain";
        return false;
    }
    std::set<uint32_t> floating;
    // Read before any level is written, so unreadable physics sets leave every level file
    // untouched.
    if (!ReadFloatingTypes(sources, &floating, error)) return false;
    for (const std::string& word : words) {
        LevelGround ground;
        // The terrain is lent, not copied: all levels stand on the same one, and only the sea
        // level differs.
        ground.terrain = &terrain;
        ground.floatingTypes = floating;
        ground.seaLevel = ReadSeaLevel(sources + "/data/" + word + ".txt");
        ObjectsFileDescription description;
        if (!ReadLevelSource(sources + "/levels/" + word + ".kfg", ground, &description, error)) return false;
        // Through a temporary name, so that an interrupted build leaves no
        // half file under the level's name.
        const std::string path = gameFolder + "/data/" + word + ".dat";
        const std::string partial = path + ".partial";
        std::error_code renamed;
        // The rename is tried only after the write succeeded. The comma expression runs it and
        // then yields its error code, so the branch is taken when either step fails.
        if (!WriteObjectsFileBytes(partial, WriteObjectsFile(description).bytes) ||
            (std::filesystem::rename(partial, path, renamed), renamed)) {
            // The error code is reused here to keep remove from throwing; its result is not looked
            // at.
            std::filesystem::remove(partial, renamed);
            if (error) *error = "can't write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace level_objects
