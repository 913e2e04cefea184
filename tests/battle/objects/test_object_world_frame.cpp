// The object world's frame and the questions its vehicles ask during it: a
// wall nearer than a vehicle clears the sweep's blocking vehicle, the camera
// probe keeps its margin in front of a vehicle, the vehicle cells hold where
// the vehicles stood before the frame's moves, and a vehicle that leaves the
// battle leaves no pointer in the cells.
#include <algorithm>

#include "objects_test_support.h"

namespace objects_tests {
namespace {

constexpr uint32_t kTankType = 3;
constexpr uint32_t kAircraftType = 34;

class ObjectWorldFrame : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Install(kHouse, Box({-50, 0, -50}, {50, 100, 50}));
        Define(kHouse);
        InstallVehicleType(kTankType);
        DefineVehicle(kTankType);
        // The vehicle that asks, far from everything.
        asking_ = Tank(-1800.0f, -1800.0f);
    }

    VehicleEntry* Tank(float x, float z) { return World().AddVehicle(kTankType, kTankType, 0, x, kGround, z, 0.0f); }

    // Every vehicle cell that holds the entry, as (column, row).
    std::vector<std::pair<uint32_t, uint32_t>> CellsHolding(const VehicleEntry* entry) {
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        for (uint32_t row = 0; row < World().Rows(); ++row)
            for (uint32_t column = 0; column < World().Columns(); ++column) {
                const auto& entries = World().VehicleCellAt(column, row).entries;
                if (std::find(entries.begin(), entries.end(), entry) != entries.end()) cells.push_back({column, row});
            }
        return cells;
    }

    const ObjectId kHouse = TypeId(1, 0);
    VehicleEntry* asking_ = nullptr;
};

using Cells = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(ObjectWorldFrame, AWallNearerThanTheVehicleMetFirstClearsTheBlockingVehicle) {
    // Southward from z = 1900: the rows run from the south, so the tank at
    // z = -1500 is met first, the house at z = 500 after it but nearer.
    VehicleEntry* tank = Tank(500.0f, -1500.0f);
    World().FillVehicleCells();
    const float behindTank = World().SweepAhead(500.0f, 1900.0f, 0.0f, -1.0f, 100.0f, 3800.0f, asking_->vehicle);
    EXPECT_GT(behindTank, 0.0f);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, tank->vehicle);

    World().AddMapObject(kHouse, 500.0f, kGround, 500.0f, 0.0f, 0.0f);
    const float behindHouse = World().SweepAhead(500.0f, 1900.0f, 0.0f, -1.0f, 100.0f, 3800.0f, asking_->vehicle);
    EXPECT_NEAR(behindHouse, 1.0f - 1350.0f / 3800.0f, 0.01f);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, nullptr);
}

TEST_F(ObjectWorldFrame, TheCameraProbeStopsTwentyShortOfAVehicle) {
    VehicleEntry* tank = Tank(500.0f, 500.0f);
    const float height = tank->hullWorldBox.centre.y;
    // From z = -100 to z = 1100 through the tank: L = 1200.
    const Vector3 centre{500.0f, height, 500.0f};
    const Vector3 offset{0.0f, 0.0f, -600.0f};
    ModelNode* node = nullptr;
    float t = -1.0f;
    ASSERT_EQ(World().vehicleEntries.RayTestNearest({500.0f, height, -100.0f}, {0, 0, 1}, &node, &t, nullptr), tank);
    ASSERT_GT(t, 100.0f);
    EXPECT_NEAR(World().ProbeSegment(nullptr, 1.0f, centre, offset), (t - 20.0f) / 600.0f - 1.0f, 1e-5f);
    // The vehicle it belongs to is not in its way.
    EXPECT_FLOAT_EQ(World().ProbeSegment(tank->vehicle, 1.0f, centre, offset), 1.0f);
}

TEST_F(ObjectWorldFrame, TheCellsHoldWhereTheVehiclesStoodBeforeTheFramesMoves) {
    VehicleEntry* tank = Tank(500.0f, 500.0f);
    World().FillVehicleCells();
    ASSERT_EQ(CellsHolding(tank), (Cells{{2, 2}}));
    // Moved since its boxes were last placed: the frame places them anew.
    tank->vehicle->x = -500.0f;
    World().Update();
    EXPECT_LT(tank->groundRect.centre.x, 0.0f);
    EXPECT_EQ(CellsHolding(tank), (Cells{{2, 2}}));
    World().Update();
    EXPECT_EQ(CellsHolding(tank), (Cells{{1, 2}}));
}

TEST_F(ObjectWorldFrame, AVehicleThatLeavesTheBattleLeavesNoPointerInTheCells) {
    // An aircraft more than 20000 from the player's vehicle leaves at the
    // end of the frame; its cell is the grid's north-east corner.
    GetVehicleType(kAircraftType).physics.Vehiculo = VehicleClassAircraft;
    InstallVehicleType(kAircraftType);
    PlayerVehicleEntry = asking_;
    VehicleEntry* staying = Tank(1500.0f, 1500.0f);
    VehicleEntry* leaving =
        World().AddVehicle(kAircraftType, kAircraftType, 0, 19000.0f, kGround + 1000.0f, 1500.0f, 0.0f);
    World().FillVehicleCells();
    ASSERT_EQ(CellsHolding(leaving), (Cells{{3, 3}}));

    World().Update();
    ASSERT_EQ(World().vehicleEntries.count, 2u);
    ASSERT_EQ(World().FindEntryOfVehicle(staying->vehicle), staying);
    EXPECT_TRUE(CellsHolding(leaving).empty());
    EXPECT_EQ(CellsHolding(staying), (Cells{{3, 3}}));
    // A sweep through that cell before the next frame meets only the tank
    // (a pointer left behind would be read here after its entry was freed).
    EXPECT_GT(World().SweepAhead(1500.0f, 1000.0f, 0.0f, 1.0f, 100.0f, 800.0f, asking_->vehicle), 0.0f);
    EXPECT_EQ(TheObjectWorldState.blockingVehicle, staying->vehicle);

    // Deleting the whole list leaves every cell empty.
    World().vehicleEntries.DeleteAll();
    for (uint32_t row = 0; row < World().Rows(); ++row)
        for (uint32_t column = 0; column < World().Columns(); ++column)
            EXPECT_TRUE(World().VehicleCellAt(column, row).entries.empty()) << column << " " << row;
    EXPECT_EQ(World().SweepAhead(1500.0f, 1000.0f, 0.0f, 1.0f, 100.0f, 800.0f, nullptr), 0.0f);
}

}  // namespace
}  // namespace objects_tests
