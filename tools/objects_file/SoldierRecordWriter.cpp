/*
 * Serialises soldiers into one block, in a form chosen for the block as a whole. Its first word
 * tells the forms apart: all ones with the count behind it, or the count itself. Both forms go
 * through PutSoldier, which stops early for the older one, so the common fields keep the same
 * offsets within a record.
 */
#include "SoldierRecordWriter.h"

#include <string>

namespace {

std::string Indexed(const std::string& name, size_t i) { return name + "[" + std::to_string(i) + "]"; }

void PutVector(ObjectsFileBytes& out, const std::string& name, const std::array<float, 3>& v) {
    for (size_t k = 0; k < v.size(); ++k) out.PutF32(Indexed(name, k), v[k]);
}

void PutSoldier(ObjectsFileBytes& out, const std::string& p, const SoldierDescription& s, bool oldForm) {
    out.PutI32(p + "state", s.state);
    out.PutI32(p + "animation", s.animation);
    // A single byte without padding, so walkMode starts at offset 9; a four-byte write here would
    // shift all later fields.
    out.PutU8(p + "reverse", s.reverse);
    out.PutI32(p + "walkMode", s.walkMode);
    out.PutI32(p + "spare1", s.spare1);
    out.PutI32(p + "animClock", s.animClock);
    out.PutI32(p + "frame", s.frame);
    out.PutF32(p + "width", s.width);
    out.PutF32(p + "height", s.height);
    out.PutF32(p + "speed", s.speed);
    PutVector(out, p + "position", s.position);
    PutVector(out, p + "target", s.target);
    out.PutI32(p + "spare2", s.spare2);
    out.PutF32(p + "lift", s.lift);
    out.PutF32(p + "liftSpeed", s.liftSpeed);
    out.PutF32(p + "liftBase", s.liftBase);
    out.PutI32(p + "hit", s.hit);
    PutVector(out, p + "blastCentre", s.blastCentre);
    PutVector(out, p + "slide", s.slide);
    PutVector(out, p + "lookVector", s.lookVector);
    // The old record ends here at 117 bytes; path, loops and trailing are dropped.
    if (oldForm) return;
    // The tail is 12 bytes plus 8 per waypoint: a path of two gives 117 + 28 = 145 bytes.
    out.PutU32(p + "path.count", static_cast<uint32_t>(s.path.size()));
    for (size_t j = 0; j < s.path.size(); ++j) {
        out.PutF32(Indexed(p + "path", j) + ".x", s.path[j].x);
        out.PutF32(Indexed(p + "path", j) + ".z", s.path[j].z);
    }
    out.PutI32(p + "loops", s.loops);
    out.PutU32(p + "trailing", s.trailing);
}

}  // namespace

ObjectsFileBytes WriteInfantryBlock(const InfantryDescription& d) {
    ObjectsFileBytes out;
    if (d.oldForm) {
        // An empty old block is one zero word, an empty current block two words.
        out.PutU32("infantry.marker", static_cast<uint32_t>(d.soldiers.size()));
    } else {
        out.PutU32("infantry.marker", 0xFFFFFFFFu);
        out.PutU32("infantry.count", static_cast<uint32_t>(d.soldiers.size()));
    }
    for (size_t i = 0; i < d.soldiers.size(); ++i) PutSoldier(out, Indexed("soldier", i) + ".", d.soldiers[i], d.oldForm);
    return out;
}
