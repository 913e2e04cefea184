// The mission editor's tree lines: one planted object every 1600 units,
// facing across the line, at the lowest ground under its stretch.
#include "battle/simulation/objects/TreeLine.h"
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

class TreeLineTest : public ShotsTest {
protected:
    std::vector<MapObject*> Planted() {
        std::vector<MapObject*> found;
        for (MapObject* o = world_->mapObjects.head; o; o = o->next)
            if (o->objectId == kTreeLineObjectId) found.push_back(o);
        std::sort(found.begin(), found.end(), [](MapObject* a, MapObject* b) { return a->position.x < b->position.x; });
        return found;
    }
};

TEST_F(TreeLineTest, CountAndPositionsByLength) {
    struct Case {
        float length;
        uint32_t count;
    };
    // The terrain spans -2000..2000; the lines run along +x from -1900.
    for (const Case& c : {Case{0.0f, 0}, Case{1600.0f, 1}, Case{1601.0f, 2}, Case{5000.0f, 4}}) {
        SCOPED_TRACE(c.length);
        world_->mapObjects.DeleteAll();
        EXPECT_EQ(PlaceTreeLine({-1900.0f, 500.0f, 100.0f}, {-1900.0f + c.length, -300.0f, 100.0f}), c.count);
        const std::vector<MapObject*> planted = Planted();
        ASSERT_EQ(planted.size(), c.count);
        for (uint32_t i = 0; i < planted.size(); ++i) {
            EXPECT_FLOAT_EQ(planted[i]->position.x, -1900.0f + 1600.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(planted[i]->position.z, 100.0f);
        }
    }
}

TEST_F(TreeLineTest, FacingAcrossTheLine) {
    // Along +x the facing is (u.z, -u.x) = (0, -1); along +z it is (1, 0).
    PlaceTreeLine({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f});
    PlaceTreeLine({500.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 100.0f});
    const std::vector<MapObject*> planted = Planted();
    ASSERT_EQ(planted.size(), 2u);
    EXPECT_NEAR(planted[0]->heading, HeadingTowards(0.0f, -1.0f, 0.0f), 1e-5f);
    EXPECT_NEAR(planted[1]->heading, HeadingTowards(1.0f, 0.0f, 0.0f), 1e-5f);
}

TEST_F(TreeLineTest, HeightFromTheLowestSample) {
    // Rising 2 levels (16 units) a column eastward: the lowest sample of a
    // stretch is its west end.
    UseSideSlope(2);
    PlaceTreeLine({-1500.0f, 0.0f, 0.0f}, {1500.0f, 0.0f, 0.0f});
    const std::vector<MapObject*> planted = Planted();
    ASSERT_EQ(planted.size(), 2u);
    for (MapObject* object : planted) {
        const float ground = BattleTerrainHeight(object->position.x, 0.0f);
        EXPECT_NEAR(object->position.y, ground - 10.0f, 0.01f);
    }
    // A stretch that starts off the terrain takes its first sample inside.
    world_->mapObjects.DeleteAll();
    PlaceTreeLine({-2100.0f, 0.0f, 0.0f}, {-2000.0f, 0.0f, 0.0f});
    ASSERT_EQ(Planted().size(), 1u);
    EXPECT_NEAR(Planted()[0]->position.y, BattleTerrainHeight(-2000.0f, 0.0f) - 10.0f, 0.01f);
}

TEST_F(TreeLineTest, OffTheTerrainStandsAt10000) {
    PlaceTreeLine({5000.0f, 0.0f, 5000.0f}, {5100.0f, 0.0f, 5000.0f});
    ASSERT_EQ(Planted().size(), 1u);
    EXPECT_EQ(Planted()[0]->position.y, 10000.0f);
}

}  // namespace
