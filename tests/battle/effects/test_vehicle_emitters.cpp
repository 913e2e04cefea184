// The dust and exhaust emitters that a vehicle makes at its nodes, and what
// happens to them when the vehicle goes.
#include "battle/simulation/effects/EffectNames.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleBindings.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "effects_test_support.h"
#include "engine/models/model_fixtures.h"

namespace effects_tests {
namespace {

class VehicleEmitters : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        ResetVehicleCatalogue();
        Model3dbDescription description;
        description.materials.emplace_back();
        description.root = MakeBoxNode("root", {-1, -1, -1}, {1, 1, 1});
        Model3dbNode dust = MakeBoxNode("polvoizq01", {0, 0, 0}, {1, 1, 1});
        dust.local = Translation(10.0f, 2.0f, 0.0f);
        Model3dbNode exhaust = MakeBoxNode("tuboescape01", {0, 0, 0}, {1, 1, 1});
        exhaust.local = Translation(0.0f, 3.0f, -5.0f);
        description.root.children.push_back(std::move(dust));
        description.root.children.push_back(std::move(exhaust));
        model_ = ReadModelDescription(description);
        ASSERT_NE(model_, nullptr);
        TheTypeModels.vehicles[0].detailed = model_.get();
        BindVehicleModelNodes(model_.get(), 0);
    }
    void TearDown() override {
        FreeVehicleTypeNodeArrays(0);
        ResetVehicleCatalogue();
        EffectsTest::TearDown();
    }
    std::unique_ptr<Model> model_;
};

TEST_F(VehicleEmitters, EachNodeGetsAnEmitterStartedThereOrLeftUnstarted) {
    ASSERT_EQ(LoadSystemsText(std::string("clase ") + kEffectTrackDust + "{Density=50;Total_Time=0;}"), 0);
    auto* vehicle = new Vehicle(0, 0, 100.0f, 0.0f, 200.0f, 0.0f);
    ASSERT_EQ(vehicle->leftDustEmitters.size(), 1u);
    ASSERT_EQ(vehicle->exhaustEmitters.size(), 1u);
    auto* dust = static_cast<ParticleEmitter*>(vehicle->leftDustEmitters[0]);
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->ownerSlot, &vehicle->leftDustEmitters[0]);
    EXPECT_EQ(dust->definition, System(kEffectTrackDust));
    EXPECT_EQ(dust->textureFolder, "Textures/");
    Matrix4 at;
    vehicle->GetRestNodeMatrix(model_->FindNode("polvoizq01"), at);
    EXPECT_EQ(dust->origin.x, at.m[12]);
    EXPECT_EQ(dust->origin.y, at.m[13]);
    EXPECT_EQ(dust->origin.z, at.m[14]);
    EXPECT_GT(dust->liveCount, 0);
    EXPECT_EQ(dust->autoDelete, 1);
    // No exhaust definition: the emitter stays unstarted and leaves at its
    // first update, and the vehicle's slot hears of it.
    auto* exhaust = static_cast<ParticleEmitter*>(vehicle->exhaustEmitters[0]);
    ASSERT_NE(exhaust, nullptr);
    EXPECT_EQ(exhaust->definition, nullptr);
    EXPECT_EQ(TheActiveEffects.count, 2u);
    UpdateActiveEffects(0);
    EXPECT_EQ(vehicle->exhaustEmitters[0], nullptr);
    EXPECT_EQ(vehicle->leftDustEmitters[0], dust);

    // The vehicle goes first: the emitter fades out on the list without
    // writing into the freed slots.
    delete vehicle;
    EXPECT_EQ(dust->ownerSlot, nullptr);
    EXPECT_EQ(dust->emissionFactor, 0.0f);
    for (int frame = 0; frame < 300 && TheActiveEffects.count > 0; ++frame) UpdateActiveEffects(0);
    EXPECT_EQ(TheActiveEffects.count, 0u);
}

}  // namespace
}  // namespace effects_tests
