// The infantry block of the level objects file: both forms, the order the
// soldiers end up in, every field at its (mostly unaligned) offset, and the
// malformed blocks that must neither allocate without bound nor read past
// the end.
#include "infantry_fixtures.h"

#include "battle/simulation/ai/Route.h"
#include "battle/simulation/common/ObjectsFileCursor.h"
#include "SoldierRecordWriter.h"

using namespace infantry_fixtures;

namespace {

// The seed marks each record so that a test can tell which soldier it holds: seed 3 gives spare1
// 1003, position.x 30, target.z 403, three route points and loops 3. Seed 0 gives an empty route.
SoldierDescription Described(int32_t seed) {
    SoldierDescription s;
    s.state = 11;
    s.animation = 5;
    s.reverse = 1;
    s.walkMode = 2;
    s.spare1 = 1000 + seed;
    s.animClock = 17;
    s.frame = 9;
    s.width = 143.0f;
    s.height = 147.0f;
    s.speed = 100.0f;
    s.position = {10.0f * seed, 80.0f, -20.0f};
    s.target = {300.0f, 0.0f, 400.0f + seed};
    s.spare2 = 77;
    s.lift = 0.0f;
    s.liftSpeed = 4.9f;
    s.liftBase = 12.5f;
    s.hit = 0;
    s.blastCentre = {1.0f, 2.0f, 3.0f};
    s.slide = {4.0f, 5.0f, 6.0f};
    s.lookVector = {450.0f, 0.0f, -1.5f};
    for (int32_t k = 0; k < seed; ++k) s.path.push_back({100.0f * k, -50.0f * k});
    s.loops = seed;
    s.trailing = 0xDEADBEEFu;
    return s;
}

// The cursor ends with the call, so a test that goes on to check the bytes left or the failure
// flag builds its own.
bool LoadBytes(const std::vector<uint8_t>& bytes) {
    ObjectsFileCursor file(bytes.data(), bytes.size());
    const bool ok = TheLevelSoldiers.Load(file);
    return ok;
}

using SoldierFileTest = InfantryTest;

TEST_F(SoldierFileTest, CurrentFormInReverseOrderWithEveryField) {
    InfantryDescription d;
    d.soldiers = {Described(1), Described(3)};
    // Eight bytes come before the first record and walkMode lies nine bytes into it, so it is read
    // from the odd offset 17.
    const ObjectsFileBytes block = WriteInfantryBlock(d);
    // The second record starts right after the first one's route.
    EXPECT_EQ(block.Offset("soldier[0].walkMode"), 8u + 9u);
    ObjectsFileCursor file(block.bytes.data(), block.bytes.size());
    ASSERT_TRUE(TheLevelSoldiers.Load(file));
    EXPECT_EQ(file.Remaining(), 0u);
    ASSERT_EQ(TheLevelSoldiers.count, 2u);
    const Soldier* first = TheLevelSoldiers.head;  // the last in the file
    const Soldier* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    // Each soldier is linked at the head as he is read, so seed 3, written last, comes first.
    EXPECT_EQ(first->spare1, 1003);
    EXPECT_EQ(second->spare1, 1001);
    const Soldier& s = *first;
    EXPECT_EQ(s.state, 11);
    EXPECT_EQ(s.animation, 5);
    EXPECT_EQ(s.reverse, 1);
    EXPECT_EQ(s.walkMode, 2);
    EXPECT_EQ(s.animClock, 17);
    EXPECT_EQ(s.frame, 9);
    EXPECT_EQ(s.width, 143.0f);
    EXPECT_EQ(s.height, 147.0f);
    EXPECT_EQ(s.speed, 100.0f);
    EXPECT_EQ(s.position.x, 30.0f);
    EXPECT_EQ(s.position.z, -20.0f);
    EXPECT_EQ(s.target.z, 403.0f);
    EXPECT_EQ(s.spare2, 77);
    EXPECT_EQ(s.liftSpeed, 4.9f);
    EXPECT_EQ(s.liftBase, 12.5f);
    EXPECT_EQ(s.blastCentre.y, 2.0f);
    EXPECT_EQ(s.slide.z, 6.0f);
    EXPECT_EQ(s.lookVector.z, -1.5f);
    ASSERT_NE(s.path, nullptr);
    ASSERT_EQ(s.path->Count(), 3u);
    // The route is (0, 0), (100, -50), (200, -100), and a point's y becomes the node's z. Both
    // calls must reach the third node, so Advance leaves the route as it was.
    EXPECT_EQ(s.path->Advance(3)->x, 200.0f);
    EXPECT_EQ(s.path->Advance(3)->z, -100.0f);
    EXPECT_EQ(s.loops, 3);
    // Loading gives him the route but does not start him on it.
    EXPECT_EQ(s.pathNode, nullptr);
    EXPECT_EQ(s.blockedRange, 0);
    // Stays as constructed.
    EXPECT_EQ(s.owner, nullptr);
    EXPECT_EQ(s.startPoint.x, 0.0f);
    EXPECT_EQ(s.key, 0u);
}

// Three soldiers at two draws each use up six values, so the next draw after the load must be the
// seventh from seed 5. The routes hold 0, 1 and 2 points, which shows that their length costs no
// draws. One draw more or less would shift every later random value.
TEST_F(SoldierFileTest, EachSoldierDrawsTheSystemGeneratorTwice) {
    InfantryDescription d;
    d.soldiers = {Described(0), Described(1), Described(2)};
    crt::srand(5);
    for (int i = 0; i < 6; ++i) crt::rand();
    const int expected = crt::rand();
    crt::srand(5);
    ASSERT_TRUE(LoadBytes(WriteInfantryBlock(d).bytes));
    EXPECT_EQ(crt::rand(), expected);
}

TEST_F(SoldierFileTest, OldFormIsReadAndDiscarded) {
    InfantryDescription d;
    d.oldForm = true;
    d.soldiers = {Described(0), Described(0)};
    ObjectsFileBytes block = WriteInfantryBlock(d);
    // A four-byte count and two records of 117 bytes make 238. The word appended next reads back
    // intact only if the load consumes exactly that many.
    EXPECT_EQ(block.bytes.size(), 4u + 2u * 117u);
    block.PutU32("after", 0x12345678u);
    ObjectsFileCursor file(block.bytes.data(), block.bytes.size());
    AddSoldier(0.0f, 0.0f);  // the load deletes what was there
    ASSERT_TRUE(TheLevelSoldiers.Load(file));
    EXPECT_EQ(TheLevelSoldiers.count, 0u);
    EXPECT_EQ(file.ReadU32(), 0x12345678u);
}

// The load fails on an empty file, yet the soldiers already in the list are still deleted.
TEST_F(SoldierFileTest, EndOfFileBeforeTheBlockMeansNoInfantry) {
    AddSoldier(0.0f, 0.0f);
    EXPECT_FALSE(LoadBytes({}));
    EXPECT_EQ(TheLevelSoldiers.count, 0u);
}

// A soldier joins the list only once his whole record has been read, so a fault in the second
// record keeps one soldier and a fault in the count keeps none.
TEST_F(SoldierFileTest, MalformedBlocksKeepTheSoldiersBeforeTheFault) {
    InfantryDescription d;
    d.soldiers = {Described(1), Described(2)};
    const ObjectsFileBytes good = WriteInfantryBlock(d);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t kept;
    };
    std::vector<Case> cases;
    {
        ObjectsFileBytes b = good;
        b.OverwriteU32(b.Offset("infantry.count"), 0x7FFFFFFFu);
        cases.push_back({"a count beyond the bytes left", b.bytes, 0});
    }
    {
        ObjectsFileBytes b = good;
        b.OverwriteU32(b.Offset("soldier[1].path.count"), 0x10000000u);
        cases.push_back({"a route count beyond the bytes left", b.bytes, 1});
    }
    {
        std::vector<uint8_t> cut = good.bytes;
        // Everything in the second record up to trailing is intact and two bytes of that field
        // remain, so even a fault this late drops the soldier.
        cut.resize(good.Offset("soldier[1].trailing") + 2);
        cases.push_back({"a record cut short", cut, 1});
    }
    {
        // A first word other than 0xFFFFFFFF is itself the old form's count. Here it is
        // 0x00010000, which would need 65536 * 117 bytes with none left.
        std::vector<uint8_t> marker{0x00, 0x00, 0x01, 0x00};  // 65536 old records
        cases.push_back({"an old count beyond the bytes left", marker, 0});
    }
    {
        // The four 0xFF bytes select the current form, whose count then has only one byte.
        std::vector<uint8_t> marker{0xFF, 0xFF, 0xFF, 0xFF, 0x01};
        cases.push_back({"a count cut short", marker, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each load empties the list first, so a soldier kept by one case does not add to the next
        // one's count.
        ObjectsFileCursor file(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(TheLevelSoldiers.Load(file));
        EXPECT_TRUE(file.Failed());
        EXPECT_EQ(TheLevelSoldiers.count, c.kept);
    }
}

TEST_F(SoldierFileTest, AnimationsOutsideTheTableStand) {
    InfantryDescription d;
    for (int32_t animation : {-1, 0, 33, 34, 1000000}) {
        SoldierDescription s = Described(0);
        s.animation = animation;
        s.frame = 5000;  // outside every sheet
        d.soldiers.push_back(s);
    }
    ASSERT_TRUE(LoadBytes(WriteInfantryBlock(d).bytes));
    std::vector<int32_t> animations;
    for (const Soldier* s = TheLevelSoldiers.head; s; s = s->next) animations.push_back(s->animation);
    // In list order the file's ids are 1000000, 34, 33, 0, -1. Those outside 0 to 33 become 0, the
    // standing animation, and 33 is the last one kept.
    EXPECT_EQ(animations, (std::vector<int32_t>{0, 0, 33, 0, 0}));
    // A frame outside the sheet comes back into its range at the next step.
    Soldier& s = *TheLevelSoldiers.head;
    // Animation 0 has the single frame 0, so 5000 snaps there even though Described sets reverse,
    // which snaps to the last frame instead of the first. A snap does not count as a wrap, hence
    // false.
    EXPECT_FALSE(s.StepAnimation());
    EXPECT_EQ(s.frame, 0);
}

}  // namespace
