#include <gtest/gtest.h>
#include <map>

#include "battle/simulation/common/IdLink.h"

namespace {

struct StandInVehicle {
    PlacementId id;
};
struct StandInMapObject {
    PlacementId id;
};

// A record with two links, as the vehicle reader fills them.
struct Record {
    StandInVehicle* linked = nullptr;
    StandInVehicle* partner = nullptr;
};

TEST(IdLink, ResolveFillsEveryTargetAndEmptiesTheList) {
    StandInVehicle seven{7}, nine{9};
    std::map<PlacementId, StandInVehicle*> placed{{7, &seven}, {9, &nine}};
    int calls = 0;
    // Counts its calls so that the test can tell a skipped lookup from one that found nothing;
    // both leave a null pointer.
    auto find = [&](PlacementId id) -> StandInVehicle* {
        ++calls;
        auto found = placed.find(id);
        return found == placed.end() ? nullptr : found->second;
    };

    Record a, b;
    b.partner = &seven;  // overwritten by the link
    IdLinkList<StandInVehicle> links;
    links.Add(&a.linked, 9);
    links.Add(&a.partner, 7);
    links.Add(&b.linked, 12345);  // nothing bears it
    links.Add(&b.partner, kNoPlacementId);
    links.Resolve(find);

    EXPECT_EQ(a.linked, &nine);
    EXPECT_EQ(a.partner, &seven);
    EXPECT_EQ(b.linked, nullptr);
    EXPECT_EQ(b.partner, nullptr);
    EXPECT_EQ(calls, 3);  // -1 is never looked up
    EXPECT_TRUE(links.IsEmpty());

    // Had the link to 9 stayed in the list, the second Resolve would set this field to &nine
    // again.
    a.linked = nullptr;
    links.Resolve(find);  // nothing left to write
    EXPECT_EQ(a.linked, nullptr);
}

TEST(IdLink, ClearWritesNothing) {
    StandInVehicle seven{7};
    Record record;
    record.linked = &seven;
    IdLinkList<StandInVehicle> links;
    // The ids run from 0 to 99 and share one target, which must still point at seven after the
    // clear.
    for (int i = 0; i < 100; ++i) links.Add(&record.linked, i);
    links.Clear();  // LeakSanitizer reports nodes that were not freed
    EXPECT_TRUE(links.IsEmpty());
    EXPECT_EQ(record.linked, &seven);
}

// VehicleIdLinks is shared by the whole program, so the test empties it before it ends. The field
// stays null because the links are dropped, not resolved.
TEST(IdLink, TheGlobalVehicleLinks) {
    Vehicle* field = nullptr;
    Vehicle** target = &field;
    AddIdLink(target, 3);
    AddIdLink(target, 4);
    EXPECT_FALSE(VehicleIdLinks.IsEmpty());
    ClearIdLinks();
    EXPECT_TRUE(VehicleIdLinks.IsEmpty());
    EXPECT_EQ(field, nullptr);
}

// Turns a call that would not compile into a false value, so the tests can assert that it is
// rejected.
template <class Links, class Find>
concept Resolvable = requires(Links& links, Find find) { links.Resolve(find); };

using VehicleFinder = StandInVehicle* (*)(PlacementId);
using MapObjectFinder = StandInMapObject* (*)(PlacementId);
using RealVehicleFinder = Vehicle* (*)(PlacementId);

// The checks are made at compile time; a wrongly accepted finder breaks the build rather than a
// test run.
TEST(IdLink, ALinkResolvesOnlyToItsOwnType) {
    static_assert(Resolvable<IdLinkList<StandInVehicle>, VehicleFinder>);
    static_assert(!Resolvable<IdLinkList<StandInVehicle>, MapObjectFinder>);
    static_assert(Resolvable<IdLinkList<Vehicle>, RealVehicleFinder>);
    static_assert(!Resolvable<IdLinkList<Vehicle>, MapObjectFinder>);
    // Nor through a base pointer or void.
    static_assert(!Resolvable<IdLinkList<Vehicle>, void* (*)(PlacementId)>);
}

}  // namespace
