// The frame's questions answered from the level's objective list.
#include "battle/mission/frame/MissionLogic.h"
#include "battle/mission/objectives/Objectives.h"
#include "battle/mission/objectives/TriggerZone.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

// The middle of a box's top face.
Vector3 BoxTop(const OrientedBox& box) {
    // Goes up the box's own second axis, so the top of a tilted box leans with it. An upright box
    // centred at height 100 with a half size of 50 gives 150.
    Vector3 up, top;
    box.axis[1].Scaled(up, box.half_size[1]);
    return box.centre.Plus(up, top);
}

class LevelObjectiveQueries final : public ObjectiveQueries {
public:
    uint32_t CountOpen(int32_t group) const override { return TheObjectives.CountOpen(group); }
    int32_t GetGroupKind(int32_t group) const override { return TheObjectives.GetGroupKind(group); }
    uint32_t IsFailed(int32_t group) const override { return TheObjectives.IsFailed(group); }

    bool FindNearestOpen(int32_t group, const Vector3& from, ObjectiveMark* out) const override {
        // Neither 0 nor 1, the kinds MarkObjective draws, so an objective whose kind the search
        // leaves unset gets no marker.
        int32_t kind = 2;
        const Objective* objective = TheObjectives.FindNearestOpen(group, from.x, from.y, from.z, &kind);
        if (!objective) return false;
        // Filled here and copied out only on success: when the result is false, the caller's mark
        // is untouched.
        ObjectiveMark mark;
        mark.kind = kind;
        // The first target that is set decides, in the order vehicle entry, map object, zone. An
        // entry without a vehicle falls back to the centre of its hull box.
        if (const VehicleEntry* entry = objective->targetEntry) {
            mark.top = BoxTop(entry->hullWorldBox);
            mark.position = entry->vehicle ? entry->vehicle->GetPosition(mark.position) : entry->hullWorldBox.centre;
        } else if (const MapObject* object = objective->targetObject) {
            mark.top = BoxTop(object->worldBox);
            mark.position = object->position;
        } else if (const TriggerZone* zone = objective->targetZone) {
            // A zone is marked from its centre, not its top face, so the marker's height counts
            // from there.
            mark.top = mark.position = zone->box.centre;
        } else {
            return false;
        }
        *out = mark;
        return true;
    }
};

}  // namespace

const ObjectiveQueries& LevelObjectives() {
    // Holds no state and asks TheObjectives at each call, so the reference may be kept from frame
    // to frame.
    static const LevelObjectiveQueries queries;
    return queries;
}
