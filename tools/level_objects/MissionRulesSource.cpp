/*
 * Turns the rule classes of a level source into trigger zones and objectives in the description's
 * extension. RulesBuilder first indexes the placement ids of the vehicles and map objects already
 * in the description, so these must be placed before ReadMissionRules runs. Each zone is then
 * checked and adds its own id to that index, while the objectives are only noted down. Once all
 * classes are read, CheckTargets compares every objective with the full index. RuleReader checks
 * keys and values, and its failures travel as RulesError up to ReadMissionRules.
 */
#include "MissionRulesSource.h"

#include <cmath>
#include <map>
#include <set>

#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/objects/MapObjectTypes.h"

namespace level_objects {

namespace {

// A class is sorted by the start of its name alone; what follows the prefix is free, as in
// "zone_north".
constexpr const char* kZonePrefix = "zone_";
constexpr const char* kObjectivePrefix = "objective_";

// Thrown by RuleReader::Fail and caught in ReadMissionRules, so it does not leave this file.
struct RulesError {
    std::string message;
};

// What a placement id names.
enum class Bearer { None, Vehicle, MapObject, Pickup, Zone };

// Reads and checks the keys of one class. It keeps a reference to the class, which must outlive
// it. Numbers and Integer use the key without testing that it is there: call them for keys that
// CheckKeys requires, or after Has.
class RuleReader {
public:
    RuleReader(const std::string& file, const ConfigClass& config) : file_(file), config_(config) {}

    // Puts the place before the reason, as in "level.kfg: class zone_a: key kind: 7 is not 0 to
    // 4". An empty key leaves out the key part, for faults of the class as a whole.
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        std::string message = file_ + ": class " + config_.GetName();
        if (!key.empty()) message += ": key " + key;
        throw RulesError{message + ": " + what};
    }

    // Must run before any value is read, because it is what guarantees the required keys. Required
    // keys have to be in the known set too, or giving them would fail as unknown.
    void CheckKeys(const std::set<std::string>& known, const std::set<std::string>& required) const {
        std::set<std::string> seen;
        for (int i = 0; i < config_.GetVariableCount(); ++i) {
            const std::string& name = config_.GetVariable(i)->GetName();
            if (!known.count(name)) Fail(name, "not a key of this kind of class");
            if (!seen.insert(name).second) Fail(name, "given twice");
        }
        for (const std::string& key : required)
            if (!seen.count(key)) Fail(key, "missing");
        if (config_.GetSubClassCount() > 0) Fail("", "a rule holds no classes");
    }

    bool Has(const char* key) const { return config_.FindVariable(key) != nullptr; }

    // The key's numbers; exactly `count` of them unless count is 0 (any
    // positive multiple of `multiple`).
    std::vector<float> Numbers(const char* key, size_t count, size_t multiple = 1) const {
        const ConfigVariable* variable = config_.FindVariable(key);
        const size_t n = static_cast<size_t>(variable->GetValueCount());
        if (count && n != count) Fail(key, "wants " + std::to_string(count) + " values, not " + std::to_string(n));
        // For pairs (multiple = 2) a list of 4 values passes, while 3 values or an empty list
        // fail.
        if (!count && (n == 0 || n % multiple != 0))
            Fail(key, "wants a list of " + std::to_string(multiple) + " values per item, not " + std::to_string(n));
        std::vector<float> numbers;
        for (size_t i = 0; i < n; ++i) {
            const ConfigValue* value = variable->GetValue(static_cast<int>(i));
            // Whole numbers and decimals are both taken through floatValue; strings and infinite
            // values are refused, so callers can calculate with the result without testing it
            // again.
            if (value->kind == kConfigString || !std::isfinite(value->floatValue))
                Fail(key, "not a number: " + value->text);
            numbers.push_back(value->floatValue);
        }
        return numbers;
    }

    // Goes by the kind the parser gave the value and reads intValue, so the number does not pass
    // through a float on its way.
    int32_t Integer(const char* key, int32_t low, int32_t high) const {
        const ConfigVariable* variable = config_.FindVariable(key);
        if (variable->GetValueCount() != 1) Fail(key, "wants one value");
        const ConfigValue* value = variable->GetValue(0);
        if (value->kind != kConfigInteger) Fail(key, "not a whole number: " + value->text);
        return CheckRange(key, value->intValue, low, high);
    }

    // For whole numbers inside a list that Numbers has already read as floats: 3.0 becomes 3 and
    // 2.5 fails. The limit of 2e9 comes before the cast because converting a float outside the
    // range of int32_t is undefined.
    int32_t WholeItem(const char* key, float number, int32_t low, int32_t high) const {
        if (number != std::floor(number) || std::fabs(number) > 2e9f) Fail(key, "not a whole number");
        return CheckRange(key, static_cast<int32_t>(number), low, high);
    }

private:
    // Both ends belong to the range.
    int32_t CheckRange(const char* key, int32_t value, int32_t low, int32_t high) const {
        if (value < low || value > high)
            Fail(key, std::to_string(value) + " is not " + std::to_string(low) + " to " + std::to_string(high));
        return value;
    }

    std::string file_;
    const ConfigClass& config_;
};

// The largest int32_t, so a range that ends here limits the id from below alone.
constexpr int32_t kMaxId = 2147483647;

// Holds the state shared by all rule classes of one source: the index of who bears which id, and
// the objectives whose targets are still to be checked. The description is held by reference and
// filled in place.
class RulesBuilder {
public:
    RulesBuilder(const std::string& file, ObjectsFileDescription& out) : file_(file), out_(out) {
        for (const VehicleEntryDescription& entry : out.vehicles) Bear(entry.vehicle.placementId, Bearer::Vehicle);
        for (const MapObjectDescription& object : out.mapObjects) {
            // Pick-ups are map objects of the item class. They are told apart here because an
            // objective of kind 3 accepts nothing else.
            const bool pickup = ObjectIdClass(object.objectId) == MapObjectClassItem;
            Bear(object.placementId, pickup ? Bearer::Pickup : Bearer::MapObject);
        }
    }

    void Zone(const ConfigClass& config) {
        const RuleReader r(file_, config);
        r.CheckKeys({"id", "kind", "centre", "u_axis", "half_sizes", "activations", "spawn_points", "spawn_object"},
                    {"id", "kind", "centre", "u_axis", "half_sizes"});
        TriggerZoneDescription zone;
        zone.placementId = r.Integer("id", -1, kMaxId);
        // Zones share their ids with vehicles and map objects, so emplace fails if any of these or
        // an earlier zone has the number. A zone with -1 is not entered, so it can't be an
        // objective's target.
        if (zone.placementId != -1 && !bearers_.emplace(zone.placementId, Bearer::Zone).second)
            r.Fail("id", std::to_string(zone.placementId) + " is taken by another record");
        zone.kind = static_cast<uint32_t>(r.Integer("kind", 0, 4));
        const std::vector<float> centre = r.Numbers("centre", 2);
        const std::vector<float> u = r.Numbers("u_axis", 2);
        const std::vector<float> half = r.Numbers("half_sizes", 2);
        // The axis may be given in any length and is scaled to 1. [3, 4] has length 5 and becomes
        // (0.6, 0.8); the second axis is then (0.8, -0.6), at a right angle to it.
        const float length = std::sqrt(u[0] * u[0] + u[1] * u[1]);
        // Comes before the division, which a zero length would spoil.
        if (!(length > 0.0f)) r.Fail("u_axis", "a zero axis");
        const float ux = u[0] / length, uz = u[1] / length;
        zone.rect = {centre[0], centre[1], ux, uz, uz, -ux, half[0], half[1]};
        if (r.Has("activations")) {
            std::vector<ActivationDescription> nodes;
            // The values are pairs of an action and a vehicle id: [1, 12, 0, 5] makes two nodes,
            // action 1 for vehicle 12 and action 0 for vehicle 5.
            const std::vector<float> pairs = r.Numbers("activations", 0, 2);
            for (size_t i = 0; i < pairs.size(); i += 2) {
                ActivationDescription node;
                node.action = static_cast<uint32_t>(r.WholeItem("activations", pairs[i], 0, 1));
                node.vehicle = r.WholeItem("activations", pairs[i + 1], 0, kMaxId);
                // Can be checked at once, unlike an objective's target: all vehicles were indexed
                // by the constructor.
                if (Of(node.vehicle) != Bearer::Vehicle)
                    r.Fail("activations", "no vehicle has the id " + std::to_string(node.vehicle));
                nodes.push_back(node);
            }
            zone.activations = nodes;
        }
        if (r.Has("spawn_points")) {
            const std::vector<float> p = r.Numbers("spawn_points", 4);
            zone.spawnPoints = std::array<float, 4>{p[0], p[1], p[2], p[3]};
        }
        if (r.Has("spawn_object")) {
            zone.spawnObject = r.Integer("spawn_object", 0, kMaxId);
            const Bearer b = Of(*zone.spawnObject);
            // A vehicle's or a zone's id is refused here as well as an unknown one.
            if (b != Bearer::MapObject && b != Bearer::Pickup)
                r.Fail("spawn_object", "no map object has the id " + std::to_string(*zone.spawnObject));
        }
        out_.extension->zones.push_back(zone);
    }

    // Objectives may name zones written after them: their targets are
    // checked once every class is read.
    void Objective(const ConfigClass& config) {
        const RuleReader r(file_, config);
        r.CheckKeys({"group", "kind", "target"}, {"group", "kind", "target"});
        ObjectiveDescription objective;
        objective.group = r.Integer("group", 0, 31);
        // The range matters beyond this line: CheckTargets uses the kind as an index into an array
        // of four texts.
        objective.kind = static_cast<uint32_t>(r.Integer("kind", 0, 3));
        objective.target = r.Integer("target", 0, kMaxId);
        // The size is taken before the objective is added, so it is the index the next line fills.
        // An index stays good when the vector grows, which a pointer to the element would not.
        pending_.push_back({&config, out_.extension->objectives.objectives.size()});
        out_.extension->objectives.objectives.push_back(objective);
    }

    // Call it after the last Zone and Objective. For a target borne by a building, kinds 0 and 2
    // fit, while kind 1 wants a zone and kind 3 a pick-up.
    void CheckTargets() const {
        for (const Pending& p : pending_) {
            const ObjectiveDescription& o = out_.extension->objectives.objectives[p.index];
            const Bearer b = Of(o.target);
            bool fits = false;
            switch (o.kind) {
                case 0: fits = b == Bearer::Vehicle || b == Bearer::MapObject || b == Bearer::Pickup; break;
                case 1: fits = b == Bearer::Zone; break;
                case 2: fits = b != Bearer::None; break;
                default: fits = b == Bearer::Pickup; break;
            }
            const char* wanted[] = {"a vehicle or map object", "a zone", "a vehicle, map object or zone", "a pick-up"};
            // A reader is made anew just to have Fail name the class that the objective came from.
            if (!fits)
                RuleReader(file_, *p.config).Fail("target", "no " + std::string(wanted[o.kind]) + " has the id " +
                                                                std::to_string(o.target));
        }
    }

private:
    // The class is pointed to, not copied, so the parsed source must live until CheckTargets has
    // run.
    struct Pending {
        const ConfigClass* config;
        size_t index;
    };

    // Negative ids mean "none" and stay out of the index. emplace keeps the first bearer if a
    // number comes twice.
    void Bear(int32_t id, Bearer bearer) {
        if (id >= 0) bearers_.emplace(id, bearer);
    }

    // An id that nobody bears gives None, which no kind of objective accepts.
    Bearer Of(int32_t id) const {
        const auto found = bearers_.find(id);
        return found == bearers_.end() ? Bearer::None : found->second;
    }

    std::string file_;
    ObjectsFileDescription& out_;
    std::map<int32_t, Bearer> bearers_;
    std::vector<Pending> pending_;
};

// With start position 0, rfind can match at the beginning of the name and nowhere else, so
// "my_zone_1" does not count.
bool StartsWith(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

}  // namespace

// Callers must sort the classes with this test first: ReadMissionRules takes every class that is
// not a zone for an objective.
bool IsMissionRulesClass(const ConfigClass& config) {
    return StartsWith(config.GetName(), kZonePrefix) || StartsWith(config.GetName(), kObjectivePrefix);
}

// On failure the description may already hold some of the zones and objectives, so the caller
// should discard it, as ReadLevelSource does with its local one. An empty list of rules succeeds
// and adds nothing but the extension.
bool ReadMissionRules(const std::string& file, const std::vector<const ConfigClass*>& rules,
                      ObjectsFileDescription& description, std::string* error) {
    if (!description.extension) description.extension = ObjectsFileExtension{};
    try {
        RulesBuilder builder(file, description);
        for (const ConfigClass* config : rules) {
            if (StartsWith(config->GetName(), kZonePrefix)) builder.Zone(*config);
            else builder.Objective(*config);
        }
        // Has to follow the loop, since an objective may name a zone that is written after it.
        builder.CheckTargets();
    } catch (const RulesError& failure) {
        if (error) *error = failure.message;
        return false;
    }
    return true;
}

}  // namespace level_objects
