/*
 * Serialises zones as a count and records of varying length. A record starts with a fixed 108
 * bytes that end in the flag word, and this word, given or derived by FlagsOf, decides which
 * optional parts follow. Its low four bits thus match the parts written even where the
 * description's own flags and parts differ.
 */
#include "TriggerZoneRecordWriter.h"

#include <string>

namespace {

std::string Indexed(const std::string& name, size_t i) { return name + "[" + std::to_string(i) + "]"; }

std::array<float, 15> BoxFromRect(const std::array<float, 8>& r) {
    // The rectangle's x, z pairs gain a zero y: the default gives centre 0, 0, 0, axes 1, 0, 0 and
    // 0, 0, 1, up 0, 1, 0 and half sizes 100, 100, 1.
    return {r[0], 0.0f, r[1], r[2], 0.0f, r[3], r[4], 0.0f, r[5], 0.0f, 1.0f, 0.0f, r[6], r[7], 1.0f};
}

uint32_t FlagsOf(const TriggerZoneDescription& d) {
    if (d.flags) return *d.flags;
    // Presence counts, not value: kind 0 still sets bit 1, and an empty activation list sets bit
    // 0.
    return (d.activations ? 1u : 0u) | (d.kind ? 2u : 0u) | (d.spawnPoints ? 4u : 0u) | (d.spawnObject ? 8u : 0u);
}

void PutZone(ObjectsFileBytes& out, const std::string& p, const TriggerZoneDescription& d) {
    out.PutI32(p + "placementId", d.placementId);
    for (size_t k = 0; k < d.reserved.size(); ++k) out.PutU32(Indexed(p + "reserved", k), d.reserved[k]);
    for (size_t k = 0; k < d.rect.size(); ++k) out.PutF32(Indexed(p + "rect", k), d.rect[k]);
    const std::array<float, 15> box = d.box.value_or(BoxFromRect(d.rect));
    for (size_t k = 0; k < box.size(); ++k) out.PutF32(Indexed(p + "box", k), box[k]);
    const uint32_t flags = FlagsOf(d);
    out.PutU32(p + "flags", flags);
    // This and the tests below read the written word, not the optional: a bit without its part
    // writes a default (an empty list, 0, four zeros or -1), and a part without its bit is left
    // out.
    if (flags & 1u) {
        const std::vector<ActivationDescription> none;
        const std::vector<ActivationDescription>& nodes = d.activations ? *d.activations : none;
        out.PutU32(p + "activations.count", static_cast<uint32_t>(nodes.size()));
        for (size_t j = 0; j < nodes.size(); ++j) {
            const std::string a = Indexed(p + "activation", j) + ".";
            out.PutU32(a + "action", nodes[j].action);
            out.PutI32(a + "vehicle", nodes[j].vehicle);
            out.PutU32(a + "reserved", nodes[j].reserved);
        }
    }
    if (flags & 2u) out.PutU32(p + "kind", d.kind.value_or(0));
    if (flags & 4u) {
        const std::array<float, 4> points = d.spawnPoints.value_or(std::array<float, 4>{});
        for (size_t k = 0; k < points.size(); ++k) out.PutF32(Indexed(p + "spawnPoints", k), points[k]);
    }
    if (flags & 8u) out.PutI32(p + "spawnObject", d.spawnObject.value_or(-1));
}

}  // namespace

ObjectsFileBytes WriteTriggerZoneBlock(const std::vector<TriggerZoneDescription>& zones) {
    ObjectsFileBytes out;
    out.PutU32("zones.count", static_cast<uint32_t>(zones.size()));
    for (size_t i = 0; i < zones.size(); ++i) PutZone(out, Indexed("zone", i) + ".", zones[i]);
    return out;
}
