// Blasts: the damage and delay by distance, the factors by kind, what they
// skip, and the soldiers they throw; then the delayed damage list.
#include "battle/simulation/common/FloatToInt.h"
#include "shots_fixtures.h"

using namespace shots_fixtures;

namespace {

// Drives Blast and the delayed damage list it fills. A blast gives buildings and vehicles within
// its radius a node holding damage and delay, while soldiers are hit inside the call itself.
// UpdateDelayedDamage then advances the list by 20 ms a call and applies a node once its delay has
// passed. The list, the effect definitions and the exclusions are globals, so factors and
// exclusions must be set before the blast that is to see them.
class BlastTest : public ShotsTest {
protected:
    // Returns the live definition, not a copy: a factor written here also counts for plain
    // buildings already placed, at their next blast.
    DamageBlock& PlainBlock() {
        return *TheEffectDefinitions.objects[ObjectTypeIndex(MakeObjectId(MapObjectClassBuilding, kPlainBuilding))]
                    .damage;
    }
    // Gives only the first node for the object. When several may be queued, clear the list or let
    // the earlier ones run out first, or an old node may be read.
    static const DelayedDamage* NodeFor(const MapObject* object) {
        for (const DelayedDamage* n = TheDelayedDamage.head; n; n = n->next)
            if (n->building == object) return n;
        return nullptr;
    }
};

TEST_F(BlastTest, DamageAndDelayByDistance) {
    PlainBlock().afectaExpansiva = 1.0f;
    MapObject* centre = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    MapObject* middle = AddBuilding(kPlainBuilding, 55.0f, 0.0f);
    MapObject* edge = AddBuilding(kPlainBuilding, 100.0f, 0.0f);
    // The arguments after the position are the delay scale, radius, damage and kind. Damage falls
    // with the square of the distance: at 55 of 100 the share is 1 - 0.55 x 0.55 = 0.6975.
    Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 100.0f, 150.0f, kExplosionKind);
    const DelayedDamage* atCentre = NodeFor(centre);
    const DelayedDamage* atMiddle = NodeFor(middle);
    ASSERT_TRUE(atCentre && atMiddle);
    // At exactly the radius the share is 1 - 1 = 0, so nothing is queued.
    EXPECT_EQ(NodeFor(edge), nullptr);
    EXPECT_EQ(atCentre->amount, 150);
    EXPECT_EQ(atCentre->delay, 0.0f);
    EXPECT_EQ(atMiddle->amount, 104);  // int(0.6975 x 150)
    // The delay is the distance over the radius times the scale: 55 / 100 x 1.0.
    EXPECT_NEAR(atMiddle->delay, 0.55f, 1e-6f);
    EXPECT_NEAR(atMiddle->direction.x, 55.0f, 1e-4f);
    // The centre's damage comes at the next update, the middle's after 0.55 s.
    UpdateDelayedDamage();
    EXPECT_EQ(centre->health, kBuildingLife - 150.0f);
    EXPECT_EQ(middle->health, kBuildingLife);
    // Starts at 1 because the update that damaged the centre has already aged this node by 20 ms.
    int frames = 1;
    while (middle->health == kBuildingLife && frames < 100) {
        UpdateDelayedDamage();
        ++frames;
    }
    EXPECT_EQ(frames, 28);  // 27 x 20 ms = 0.54, 28 x 20 ms = 0.56 s
    EXPECT_EQ(middle->health, kBuildingLife - 104.0f);
    // The delay scales.
    Blast(0, 0.0f, kFlatHeight, 0.0f, 2.0f, 100.0f, 150.0f, kExplosionKind);
    // The middle's first node went when it was applied, so this lookup finds the new one: 0.55 x
    // 2.0.
    EXPECT_NEAR(NodeFor(middle)->delay, 1.1f, 1e-6f);
}

TEST_F(BlastTest, FactorByKind) {
    // The building's factors are all distinct: "AfectaExpansiva" 0.8, AP
    // 0.5, HE 0.75, PH 0.4, aircraft 0.6.
    MapObject* target = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    struct Case {
        uint32_t kind;
        int32_t amount;  // of 1000 at the centre
    };
    // The general factor comes first, then the kind's: AP gives 1000 x 0.8 x 0.5 = 400. Aircraft
    // gun and artillery blasts go by the HE factor, 800 x 0.75 = 600; the aircraft factor would
    // give 480. The plain explosion kind stops after the first step at 800.
    const Case cases[] = {
        {ProjectileAP, 400},          {ProjectileHVAP, 400},   {ProjectileGrenade, 400},
        {ProjectileHE, 600},          {ProjectilePH, 320},     {ProjectileAircraftGun, 600},
        {ProjectileArtillery, 600},   {ProjectileMachineGun, 0}, {kExplosionKind, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Nodes are never applied in this loop, so without the clear NodeFor could return the node
        // of an earlier kind.
        ClearDelayedDamage();
        Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 100.0f, 1000.0f, c.kind);
        const DelayedDamage* node = NodeFor(target);
        if (c.amount == 0) {
            // A blast that comes to no damage leaves no node at all, rather than one with amount
            // 0.
            EXPECT_EQ(node, nullptr);
        } else {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->amount, c.amount);
        }
    }
    // Each factor truncates in turn: int(int(0.99 x 1000... ) x 0.8) x 0.5.
    PlainBlock().afectaExpansiva = 0.333f;
    PlainBlock().afectaAP = 0.333f;
    ClearDelayedDamage();
    Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 100.0f, 1000.0f, ProjectileAP);
    // In numbers: 1000 x 0.333 gives 333, and 333 x 0.333 = 110.889 gives 110.
    EXPECT_EQ(NodeFor(target)->amount, FloatToInt(static_cast<float>(FloatToInt(1000.0f * 0.333f)) * 0.333f));
}

TEST_F(BlastTest, SkipsExclusionsWrecksDestroyedAndBushes) {
    MapObject* excluded = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    MapObject* destroyed = AddBuilding(kPlainBuilding, 30.0f, 0.0f);
    // The plain building has no blast radius of its own, so destroying it here queues nothing that
    // would show up among the targets.
    destroyed->Destroy(destroyed->position, {0.0f, 1.0f, 0.0f}, 0.0f);
    MapObject* bush = world_->AddMapObject(MakeObjectId(MapObjectClassBush, 0), 0.0f, kFlatHeight, 30.0f, 0, 0);
    MapObject* reached = AddBuilding(kPlainBuilding, -30.0f, 0.0f);
    // Shows that the bush has a definition, so its absence from the list is not due to a missing
    // one.
    ASSERT_NE(bush->Definition(), nullptr);
    VehicleEntry* excludedTank = AddTank(0.0f, -40.0f);
    VehicleEntry* wreck = AddTank(40.0f, 40.0f);
    wreck->vehicle->state = kVehicleWreckState;
    VehicleEntry* tank = AddTank(-40.0f, 40.0f);
    // The exclusions are not arguments of Blast; it reads them from this global state. Objects and
    // vehicles have separate slots, so one of each can be spared by the same blast.
    TheObjectWorldState.excludedObject = excluded;
    TheObjectWorldState.excludedEntry = excludedTank;
    // Everything placed lies within 57 of the centre, far inside the radius of 200, so a missing
    // target was skipped for what it is and not for its distance.
    Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 200.0f, 1000.0f, ProjectileHE);
    std::vector<const void*> targets;
    for (const DelayedDamage* n : DelayedNodes()) targets.push_back(n->building ? static_cast<const void*>(n->building)
                                                                                  : static_cast<const void*>(n->entry));
    // Sorted on both sides so that the test does not depend on the order in which the list holds
    // its nodes.
    std::sort(targets.begin(), targets.end());
    std::vector<const void*> expected{reached, tank};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
}

TEST_F(BlastTest, SoldiersAreThrownAtOnce) {
    Soldier* near = SpawnSoldier(TheLevelSoldiers, {30.0f, kFlatHeight, 40.0f}, 1, {}, nullptr);
    Soldier* bazooka = SpawnSoldier(TheBazookaMen, {-30.0f, kFlatHeight, 0.0f}, 0, {500.0f, 0.0f, 0.0f}, nullptr);
    Soldier* far = SpawnSoldier(TheLevelSoldiers, {300.0f, kFlatHeight, 0.0f}, 1, {}, nullptr);
    Soldier* hurt = SpawnSoldier(TheLevelSoldiers, {0.0f, kFlatHeight, 10.0f}, 1, {}, nullptr);
    // A soldier who is already hit must keep his first hit: the blast neither changes the cause
    // nor lifts him, although he stands only 10 from the centre.
    hurt->hit = SoldierHitByBullet;
    // Kind 4 reaches soldiers only.
    MapObject* building = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 100.0f, 1000.0f, ProjectileMachineGun);
    EXPECT_EQ(NodeFor(building), nullptr);
    EXPECT_EQ(near->hit, SoldierBlownUp);
    EXPECT_EQ(bazooka->hit, SoldierBlownUp);
    EXPECT_EQ(far->hit, SoldierUnhurt);
    EXPECT_EQ(hurt->hit, SoldierHitByBullet);
    EXPECT_EQ(hurt->lift, 0.0f);
    EXPECT_FLOAT_EQ(near->liftBase, kFlatHeight);
    // The throw starts within the blast call: the soldier is already 5 above his base height
    // before any update has run.
    EXPECT_FLOAT_EQ(near->lift, 5.0f);
    EXPECT_FLOAT_EQ(near->liftSpeed, 4.9f);
    EXPECT_FLOAT_EQ(near->position.y, kFlatHeight + 5.0f);
    EXPECT_FLOAT_EQ(near->slide.x, 3.0f);  // 5 along (30, 40) / 50
    EXPECT_FLOAT_EQ(near->slide.z, 4.0f);
    EXPECT_EQ(near->slide.y, 0.0f);
    EXPECT_EQ(near->blastCentre.y, kFlatHeight);
    // The push does not fade with distance: it is 5 at 30 from the centre, as it is at 50 for the
    // other soldier.
    EXPECT_FLOAT_EQ(bazooka->slide.x, -5.0f);
}

TEST_F(BlastTest, BadRadiusOrNegativeAmountDoesNothing) {
    Soldier* soldier = SpawnSoldier(TheLevelSoldiers, {10.0f, kFlatHeight, 0.0f}, 1, {}, nullptr);
    AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    AddTank(0.0f, 50.0f);
    // The distance is divided by the radius, so 0, NaN and infinity have to be turned away before
    // any target is looked at, soldiers included.
    for (float radius : {0.0f, -10.0f, std::nanf(""), INFINITY}) {
        Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, radius, 1000.0f, ProjectileHE);
    }
    Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 100.0f, -1000.0f, ProjectileHE);
    EXPECT_EQ(soldier->hit, SoldierUnhurt);
    EXPECT_EQ(TheDelayedDamage.count, 0u);
    // Nodes of no damage are not kept.
    AddDelayedDamage(0, 0.0f, nullptr, nullptr, {}, {});
    AddDelayedDamage(-5, 0.0f, nullptr, nullptr, {}, {});
    EXPECT_EQ(TheDelayedDamage.count, 0u);
}

TEST_F(BlastTest, HugeAmountSaturates) {
    MapObject* target = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    // 3e9 is beyond the int32 range, and a plain C++ cast of it would be undefined. The amount is
    // held at 2147483647 before the 0.8 is applied, which leaves about 1.718e9, still positive and
    // so still queued.
    Blast(0, 0.0f, kFlatHeight, 0.0f, 1.0f, 100.0f, 3e9f, kExplosionKind);
    ASSERT_NE(NodeFor(target), nullptr);
    EXPECT_EQ(NodeFor(target)->amount, FloatToInt(2147483647.0f * 0.8f));
    UpdateDelayedDamage();
    EXPECT_TRUE(target->IsDestroyed());
}

using DelayedDamageTest = BlastTest;

TEST_F(DelayedDamageTest, AppliedInTheFirstUpdatePastItsDelay) {
    struct Case {
        float delay;
        int frame;
    };
    // A frame is 20 ms, so 0.333 needs 17 of them: 16 reach 0.32, 17 reach 0.34. Apart from 0 the
    // delays avoid multiples of 0.02, where float rounding would decide the frame.
    for (const Case& c : {Case{0.0f, 1}, Case{0.001f, 1}, Case{0.019f, 1}, Case{0.021f, 2}, Case{0.05f, 3},
                          Case{0.07f, 4}, Case{0.333f, 17}}) {
        SCOPED_TRACE(c.delay);
        // The previous target's node has been applied by now, so no node refers to the objects
        // freed here.
        world_->mapObjects.DeleteAll();
        MapObject* target = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
        AddDelayedDamage(10, c.delay, target, nullptr, target->position, {});
        int frame = 0;
        while (target->health == kBuildingLife && frame < 100) {
            UpdateDelayedDamage();
            ++frame;
        }
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(TheDelayedDamage.count, 0u);
    }
}

TEST_F(DelayedDamageTest, NothingAgesWhilePaused) {
    MapObject* target = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    AddDelayedDamage(10, 0.05f, target, nullptr, target->position, {});
    TheMissionState.paused = 1;
    // 100 updates would be 2 s, forty times the delay, if the pause did not hold them.
    for (int i = 0; i < 100; ++i) UpdateDelayedDamage();
    ASSERT_EQ(TheDelayedDamage.count, 1u);
    EXPECT_EQ(TheDelayedDamage.head->delay, 0.05f);
    TheMissionState.paused = 0;
    for (int i = 0; i < 3; ++i) UpdateDelayedDamage();
    EXPECT_EQ(target->health, kBuildingLife - 10.0f);
}

TEST_F(DelayedDamageTest, AVehicleTakesItsNode) {
    VehicleEntry* tank = AddTank(0.0f, 0.0f);
    const float health = tank->vehicle->health;
    AddDelayedDamage(250, 0.01f, nullptr, tank, {}, {});
    UpdateDelayedDamage();
    // The amount is taken off as it stands, with no armour or kind factor: those belong to whoever
    // queues the node.
    EXPECT_EQ(tank->vehicle->health, health - 250.0f);
}

TEST_F(DelayedDamageTest, AChainOfBlastsArrivesOnceEach) {
    // Three blasting buildings 300 apart: each one's blast destroys the next.
    MapObject* chain[3];
    for (int i = 0; i < 3; ++i) {
        chain[i] = AddBuilding(kBlastingBuilding, 300.0f * static_cast<float>(i), 0.0f);
        chain[i]->health = 100.0f;
    }
    chain[0]->TakeDamage(200.0f, chain[0]->position, {0.0f, 1.0f, 0.0f}, 1.0f, 0.0f, 0);
    ASSERT_TRUE(chain[0]->IsDestroyed());
    int frames = 0;
    while (TheDelayedDamage.count > 0 && frames < 500) {
        UpdateDelayedDamage();
        ++frames;
        uint32_t walked = 0;
        for (const DelayedDamage* n = TheDelayedDamage.head; n; n = n->next) ++walked;
        // Later buildings are destroyed from within UpdateDelayedDamage, and their blasts add
        // nodes while it is working through the list. Count and links must still agree after each
        // such update.
        ASSERT_EQ(walked, TheDelayedDamage.count);
    }
    EXPECT_EQ(TheDelayedDamage.count, 0u);
    for (MapObject* object : chain) EXPECT_TRUE(object->IsDestroyed());
    // A blasting building scores 300, so 900 means three destructions counted once each, although
    // a blast also queues damage for the building it came from.
    EXPECT_EQ(TheMissionState.score, 900u);
}

TEST_F(DelayedDamageTest, NoNodeOutlivesItsTarget) {
    MapObject* building = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    MapObject* other = AddBuilding(kPlainBuilding, 500.0f, 0.0f);
    VehicleEntry* tank = AddTank(0.0f, 300.0f);
    AddDelayedDamage(10, 0.5f, building, nullptr, {}, {});
    AddDelayedDamage(10, 0.5f, other, nullptr, {}, {});
    AddDelayedDamage(10, 0.5f, nullptr, tank, {}, {});
    // A second node for the same building: releasing it has to drop all its nodes, not just the
    // first one found.
    AddDelayedDamage(10, 0.6f, building, nullptr, {}, {});
    // Released and freed as the editor and the aircraft do it.
    world_->mapObjects.Remove(building);
    // Removing a map object from its list does not free it, so Release and delete follow by hand,
    // in that order.
    building->Release();
    delete building;
    world_->vehicleEntries.Remove(tank);  // releases and frees it
    ASSERT_EQ(TheDelayedDamage.count, 1u);
    EXPECT_EQ(TheDelayedDamage.head->building, other);
    // 40 updates cover 0.8 s, past the longest delay of 0.6, so a node left behind would be
    // applied to freed memory.
    for (int i = 0; i < 40; ++i) UpdateDelayedDamage();  // the sanitizers see any dangling node
    EXPECT_EQ(other->health, kBuildingLife - 10.0f);
}

TEST_F(DelayedDamageTest, ClearFreesEverything) {
    MapObject* building = AddBuilding(kPlainBuilding, 0.0f, 0.0f);
    for (int i = 0; i < 100; ++i) AddDelayedDamage(10 + i, 0.01f * i, building, nullptr, {}, {});
    EXPECT_EQ(TheDelayedDamage.count, 100u);
    ClearDelayedDamage();
    EXPECT_EQ(TheDelayedDamage.count, 0u);
    EXPECT_EQ(TheDelayedDamage.head, nullptr);
    // 0.2 s would bring due the nodes with the shortest delays, had any survived the clear.
    for (int i = 0; i < 10; ++i) UpdateDelayedDamage();
    EXPECT_EQ(building->health, kBuildingLife);
}

}  // namespace
