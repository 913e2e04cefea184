/*
 * Turns the objectives into one block whose first word tells a reader which layout follows: all
 * ones for the current records, otherwise a plain count of words.
 */
#include "ObjectiveRecordWriter.h"

#include <string>

namespace {

std::string Indexed(const std::string& name, size_t i) { return name + "[" + std::to_string(i) + "]"; }

}  // namespace

ObjectsFileBytes WriteObjectivesBlock(const ObjectivesDescription& d) {
    ObjectsFileBytes out;
    // The objectives are ignored here; three oldWords give marker 3 and 16 bytes, none give a
    // single zero word.
    if (d.oldLayout) {
        out.PutU32("objectives.marker", static_cast<uint32_t>(d.oldWords.size()));
        for (size_t k = 0; k < d.oldWords.size(); ++k) out.PutU32(Indexed("objectives.word", k), d.oldWords[k]);
        return out;
    }
    out.PutU32("objectives.marker", 0xFFFFFFFFu);
    out.PutU32("objectives.count", static_cast<uint32_t>(d.objectives.size()));
    // A record is nine words, so two objectives make 8 + 2 * 36 = 80 bytes.
    for (size_t i = 0; i < d.objectives.size(); ++i) {
        const ObjectiveDescription& o = d.objectives[i];
        const std::string p = Indexed("objective", i) + ".";
        out.PutU32(p + "done", o.done);
        out.PutI32(p + "group", o.group);
        for (size_t k = 0; k < o.reserved.size(); ++k) out.PutI32(Indexed(p + "reserved", k), o.reserved[k]);
        out.PutU32(p + "kind", o.kind);
        out.PutI32(p + "target", o.target);
        out.PutU32(p + "trailing", o.trailing);
    }
    return out;
}
