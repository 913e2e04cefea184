// The route list: its operations, its reversal and its file form.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/ObjectsFileCursor.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

// The Route passed in is a head without a waypoint of its own, so the walk starts at its next
// node.
Points PointsOf(const Route& route) {
    Points out;
    for (const Route* node = route.next; node; node = node->next) out.push_back({node->x, node->z});
    return out;
}

std::unique_ptr<Route> Make(const Points& points) {
    auto route = std::make_unique<Route>();
    for (const auto& [x, z] : points) route->Append(x, z);
    return route;
}

TEST(Route, ReversedTakesEveryNodeOfTheOldRoute) {
    auto route = Make({{1, 10}, {2, 20}, {3, 30}});
    // Kept before the move, to compare addresses later: the node of (1, 10) goes from first to
    // third, hence Advance(3) below.
    const Route* first = route->next;
    std::unique_ptr<Route> reversed = Route::Reversed(std::move(route));
    EXPECT_EQ(PointsOf(*reversed), (Points{{3, 30}, {2, 20}, {1, 10}}));
    // The nodes themselves moved: a pointer to a waypoint stays valid.
    EXPECT_EQ(reversed->Advance(3), first);
    EXPECT_EQ(route, nullptr);
    EXPECT_EQ(Route::Reversed(std::make_unique<Route>())->Count(), 0u);
}

TEST(Route, InsertAndRemoveByIndex) {
    Route route;
    // The result is the index the new waypoint got, not the one asked for: 5 becomes 0 here.
    EXPECT_EQ(route.InsertAt(5, 1, 1), 0u);  // the only waypoint of an empty route
    route.Append(3, 3);
    // The new waypoint goes behind the one at the given index, so index 0 puts it at 1, between
    // (1, 1) and (3, 3).
    EXPECT_EQ(route.InsertAt(0, 2, 2), 1u);
    EXPECT_EQ(PointsOf(route), (Points{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(route.InsertAt(1, 9, 9), 2u);  // after index 1
    EXPECT_EQ(PointsOf(route), (Points{{1, 1}, {2, 2}, {9, 9}, {3, 3}}));
    EXPECT_EQ(route.InsertAt(100, 4, 4), 4u);  // past the end: appended
    EXPECT_EQ(route.LastX(), 4.0f);
    EXPECT_EQ(route.RemoveAt(2), 1u);
    // Four waypoints are left, with indices 0 to 3; index 4 removes nothing and the result, the
    // number removed, is 0.
    EXPECT_EQ(route.RemoveAt(4), 0u);
    EXPECT_EQ(PointsOf(route), (Points{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(route.RemoveAt(0), 1u);
    EXPECT_EQ(PointsOf(route), (Points{{2, 2}, {3, 3}, {4, 4}}));
}

TEST(Route, FrontAdvanceLastAndTransform) {
    Route route;
    EXPECT_EQ(route.LastX(), 0.0f);
    EXPECT_EQ(route.LastZ(), 0.0f);
    route.PopFront();  // nothing to pop
    route.PushFront(2, 5);
    route.PushFront(1, 4);
    // Advance counts nodes from the one it is called on: 0 is the head itself, 1 the first
    // waypoint, and a step past the end gives null.
    EXPECT_EQ(route.Advance(0), &route);
    EXPECT_EQ(route.Advance(1)->x, 1.0f);
    EXPECT_EQ(route.Advance(2)->z, 5.0f);
    EXPECT_EQ(route.Advance(3), nullptr);
    EXPECT_EQ(route.Advance(1)->Advance(1), route.Advance(2));
    // Offset x, offset z, then scale, with the scale applied first: x is -1000 + 1 * 250 = -750
    // and z is 500 + 4 * 250 = 1500 for the first waypoint.
    route.Transform(-1000, 500, 250);
    EXPECT_EQ(PointsOf(route), (Points{{-750, 1500}, {-500, 1750}}));
    EXPECT_EQ(route.LastZ(), 1750.0f);
    route.PopFront();
    EXPECT_EQ(PointsOf(route), (Points{{-500, 1750}}));
}

// Lowest byte first whatever the host's byte order: 0x40000000 becomes 00 00 00 40.
std::vector<uint8_t> Le32(std::vector<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

// Copying the bytes gives the float's bit pattern without breaking the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(Route, ReadReplacesTheWaypointsAndChecksTheCount) {
    Route route;
    route.Append(7, 7);
    std::vector<uint8_t> empty = Le32({0});
    ObjectsFileCursor none(empty.data(), empty.size());
    route.Read(none);
    EXPECT_FALSE(none.Failed());
    EXPECT_EQ(route.Count(), 0u);

    std::vector<uint8_t> two = Le32({2, Bits(1.5f), Bits(-2.0f), Bits(3.0f), Bits(4.0f)});
    ObjectsFileCursor cursor(two.data(), two.size());
    route.Read(cursor);
    EXPECT_FALSE(cursor.Failed());
    EXPECT_EQ(PointsOf(route), (Points{{1.5f, -2.0f}, {3.0f, 4.0f}}));

    // A count that the bytes left cannot hold fails before anything is made.
    std::vector<uint8_t> huge = Le32({0x40000000u, Bits(1.0f), Bits(1.0f)});
    // The 8 bytes left hold one waypoint. The count times 8 is 2^33, which wraps to 0 in 32 bits,
    // so a check done by such a product would let it through.
    ObjectsFileCursor bad(huge.data(), huge.size());
    route.Read(bad);
    EXPECT_TRUE(bad.Failed());
    // The two waypoints of the read before are gone as well: a failed read leaves the route empty.
    EXPECT_EQ(route.Count(), 0u);
}

}  // namespace
