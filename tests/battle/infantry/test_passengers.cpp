// A transport's passengers on their seat lines: waiting two by two behind
// the door, stepping out at 1.2 legs a second while it deploys them, placed
// every frame whether or not the transport is drawn.
#include "infantry_fixtures.h"

#include <cmath>

#include "battle/simulation/ai/AIState.h"

using namespace infantry_fixtures;
using motion_fixtures::PlacedBox;

namespace {

constexpr uint32_t kTransportType = 1;

class PassengersTest : public InfantryTest {
protected:
    void SetUp() override {
        InfantryTest::SetUp();
        // Seats on either side, the door behind (+z), and a step down.
        Model3dbDescription d = motion_fixtures::TankDescription();
        d.root.children.push_back(PlacedBox("posa0000", -60, 60, 0, {2, 2, 2}));
        d.root.children.push_back(PlacedBox("posa0001", -60, 60, 200, {2, 2, 2}));
        d.root.children.push_back(PlacedBox("posa0002", -60, 100, 300, {2, 2, 2}));
        d.root.children.push_back(PlacedBox("posb0000", 60, 60, 0, {2, 2, 2}));
        d.root.children.push_back(PlacedBox("posb0001", 60, 60, 200, {2, 2, 2}));
        d.root.children.push_back(PlacedBox("posb0002", 60, 100, 300, {2, 2, 2}));
        Model* model = Own(d);
        ASSERT_NE(model, nullptr);
        InstallModels(kTransportType, model, model);
        entry_ = world_->AddVehicle(77, kTransportType, 0, 1000.0f, kFlatHeight, 500.0f, 0.0f);
        ASSERT_NE(entry_, nullptr);
        transport_ = entry_->vehicle;
        transport_->passengers = new SoldierList;
        for (int32_t n = 19; n >= 0; --n) {
            Soldier* s = SpawnSoldier(*transport_->passengers, {}, 1, {}, nullptr);
            s->state = n;  // its passenger number
        }
    }
    Vector3 Node(int32_t seat) const {
        Matrix4 m;
        transport_->GetRestNodeMatrix(GetVehicleType(kTransportType).nodes.seats[seat], m);
        return {m.m[12], m.m[13], m.m[14]};
    }
    Soldier* Passenger(int32_t n) const {
        for (Soldier* s = transport_->passengers->head; s; s = s->next)
            if (s->state == n) return s;
        return nullptr;
    }
    // Where passenger n stands at q along his side's seat line.
    Vector3 Expected(int32_t n, float q) const {
        const int32_t side = n % 2 == 0 ? 0 : 3;
        const Vector3 n0 = Node(side), n1 = Node(side + 1), n2 = Node(side + 2);
        if (q <= 0.0f) return {n1.x + q * (n1.x - n0.x), n1.y + q * (n1.y - n0.y), n1.z + q * (n1.z - n0.z)};
        Vector3 p{n1.x + q * (n2.x - n1.x), n1.y + q * (n2.y - n1.y), n1.z + q * (n2.z - n1.z)};
        if (p.y < n2.y) p.y = n2.y;
        return p;
    }
    // As the placement computes it from the door timer.
    static float QAt(float timer, int32_t n) { return (5.0f - timer) * 1.2f - static_cast<float>(n / 2) - 1.0f; }
    void ExpectAt(int32_t n, float q) const {
        SCOPED_TRACE(n);
        const Vector3 want = Expected(n, q);
        const Soldier* s = Passenger(n);
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->position.x, want.x, 0.01f);
        EXPECT_NEAR(s->position.y, want.y, 0.01f);
        EXPECT_NEAR(s->position.z, want.z, 0.01f);
    }
    VehicleEntry* entry_ = nullptr;
    Vehicle* transport_ = nullptr;
};

TEST_F(PassengersTest, OnTheirSeatsBeforeTheDoorOpens) {
    ASSERT_GE(GetVehicleType(kTransportType).nodes.seats[5], 0);
    // The nodes are where the model puts them on the transport.
    EXPECT_NEAR(Node(0).x, 1000.0f - 60.0f, 0.5f);
    EXPECT_NEAR(Node(4).z, 500.0f + 200.0f, 0.5f);
    transport_->passengers->PlacePassengers(*transport_);
    for (int32_t n = 0; n < 20; ++n) ExpectAt(n, -static_cast<float>(n / 2) - 1.0f);
    EXPECT_EQ(Passenger(3)->frame, 0);
}

TEST_F(PassengersTest, SteppingOutTwoByTwo) {
    transport_->ai.state = AIStateDeployTropas;
    transport_->ai.timer = 5.0f;  // the door has just opened
    transport_->passengers->PlacePassengers(*transport_);
    ExpectAt(0, -1.0f);
    ExpectAt(1, -1.0f);
    // 0.833 s later they pass N1.
    const float atDoor = 5.0f - 1.0f / 1.2f;
    transport_->ai.timer = atDoor;
    transport_->passengers->PlacePassengers(*transport_);
    EXPECT_NEAR(QAt(atDoor, 0), 0.0f, 0.00001f);
    ExpectAt(0, QAt(atDoor, 0));
    ExpectAt(1, QAt(atDoor, 1));
    ExpectAt(2, QAt(atDoor, 2));
    EXPECT_EQ(Passenger(0)->animation, kAnimDieAway);
    // The 5 s end: pair k at 5 - k, raised to N2 beyond N1.
    transport_->ai.timer = 0.0001f;
    transport_->passengers->PlacePassengers(*transport_);
    for (int32_t n = 0; n < 20; ++n) ExpectAt(n, QAt(0.0001f, n));
    EXPECT_NEAR(QAt(0.0001f, 19), -4.0f, 0.001f);  // the last pair four legs behind N1
    EXPECT_GE(Passenger(0)->position.y, Node(2).y);
}

TEST_F(PassengersTest, PlacedInTheUpdateDrawnOrNot) {
    transport_->ai.state = AIStateDeployTropas;
    transport_->ai.timer = 3.0f;
    world_->vehicleEntries.Update();  // no drawing
    std::vector<Vector3> placed;
    for (Soldier* s = transport_->passengers->head; s; s = s->next) placed.push_back(s->position);
    transport_->passengers->PlacePassengers(*transport_);
    size_t i = 0;
    for (Soldier* s = transport_->passengers->head; s; s = s->next, ++i) {
        EXPECT_EQ(s->position.x, placed[i].x);
        EXPECT_EQ(s->position.z, placed[i].z);
    }
    EXPECT_NE(placed[0].z, 0.0f);
}

TEST_F(PassengersTest, ATransportWithoutSeatsPlacesNobody) {
    VehicleEntry* tank = AddTank(0.0f, 0.0f);
    tank->vehicle->passengers = new SoldierList;
    Soldier* s = SpawnSoldier(*tank->vehicle->passengers, {7.0f, 8.0f, 9.0f}, 1, {}, nullptr);
    tank->vehicle->passengers->PlacePassengers(*tank->vehicle);
    EXPECT_EQ(s->position.x, 7.0f);
    EXPECT_EQ(s->position.z, 9.0f);
}

}  // namespace
