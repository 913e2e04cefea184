// The track dust and exhaust emitters: placed at their nodes, their emission
// by the track values and the commands, kept alive, and a new dust for a new
// kind of ground.
#include <gtest/gtest.h>

#include "ImageWriters.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "engine/images/Image.h"
#include "motion_fixtures.h"

namespace {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::Near;

// The tests tell these six systems apart by name. SetUp checks that the loader took exactly six,
// so a class added here must change that count too.
constexpr const char* kDustSystems = R"(
clase Polvo_cadena{ Density=10; Total_Time=0; }
clase Polvo_cadena_agua{ Density=11; Total_Time=0; }
clase Polvo_cadena_abrupto{ Density=12; Total_Time=0; }
clase Polvo_cadena_campotraves_hierba{ Density=13; Total_Time=0; }
clase Polvo_cadena_campotraves{ Density=14; Total_Time=0; }
clase Tubo_escape{ Density=15; Total_Time=0; }
)";

// Each test runs on a flat floor with the tank's model and the six systems already in place. That
// order matters because a vehicle gets its emitters when it is made, so the definitions have to be
// loaded first.
class VehicleDust : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        InstallTank();
        UseFlatTerrain(10);
        const std::string path = WriteScratchFile("gfx.kfg", kDustSystems);
        ASSERT_EQ(LoadParticleSystems(TheEffectDefinitions.particleSystems, path.c_str()), 0);
        ASSERT_EQ(TheEffectDefinitions.particleSystems.count, 6u);
    }
    void TearDown() override {
        // The grid holds only a raw pointer to the image that the fixture owns, so it is cleared
        // before the image is freed.
        TheNavGrid.typeImage = nullptr;
        image_.reset();
        MotionTest::TearDown();
    }

    // A type image of one kind everywhere over the flat core (50 units a
    // pixel with a cell size of 250).
    void UseGroundKind(uint8_t kind) {
        // Every pixel carries the kind itself as its grey value. At 50 units a pixel the picture
        // spans 5000 units, and a cell of 250 covers 5 pixels.
        image_writers::Bytes values(100 * 100, kind);
        const image_writers::Bytes gif = image_writers::WriteGif(image_writers::GreyPicture(100, 100, values));
        const std::string path = WriteScratchFile("tipos.gif", std::string(gif.begin(), gif.end()));
        image_.reset(Image::FromFile(path.c_str()));
        ASSERT_TRUE(image_ && image_->GetPixels());
        // Handed over only once the image is known to have pixels. The fixture keeps ownership, so
        // the image must outlive each lookup made through the grid.
        TheNavGrid.typeImage = image_.get();
        TheNavGrid.cellSize = 250;
    }

    // An unchecked cast: it holds because the dust and exhaust slots are filled with particle
    // emitters. A null slot stays null.
    static ParticleEmitter* Emitter(Effect* effect) { return static_cast<ParticleEmitter*>(effect); }

    // The node's world placement for the vehicle.
    static Matrix4 NodeWorld(Vehicle& v, int32_t node) {
        // The vehicle's matrix is put on the world stack, the model multiplies the node's
        // transform onto it, and the result is read before the pop restores what was there. In the
        // result m[12] to m[14] are the position and m[4] to m[6] the node's own Y axis.
        Matrix4 world;
        v.GetWorldMatrix(world);
        PushMatrix(MatrixSlotWorld);
        SetWorldMatrix(world);
        v.detailedModel->ApplyNodeTransform(node);
        Matrix4 out;
        GetWorldMatrix(out);
        PopMatrix(MatrixSlotWorld);
        return out;
    }

    std::unique_ptr<Image> image_;
};

TEST_F(VehicleDust, DustSitsAtItsNodeWithTheTrackValuesEmission) {
    Vehicle& v = MakeVehicle(kTankType, 100.0f, -200.0f, 0.6f);
    MakePlayer(v);
    Frame(v);  // the orientation of the ground
    // The dust states already match the ground (kind 0 without an image).
    std::fill(v.leftDustState.begin(), v.leftDustState.end(), 0);
    std::fill(v.rightDustState.begin(), v.rightDustState.end(), 0);
    ASSERT_EQ(v.leftDustEmitters.size(), 1u);
    Effect* left = v.leftDustEmitters[0];
    Effect* right = v.rightDustEmitters[0];
    ASSERT_TRUE(left && right);
    // Set to 1 on purpose, so that the 0 expected below can only come from the update.
    left->autoDelete = right->autoDelete = 1;
    // For the pair 0.05 and -0.3 the expected emission is 1 on the left and 0.5 on the right, so a
    // negative track value still raises dust.
    v.UpdateTrackDust(0.05f, -0.3f);
    EXPECT_EQ(v.leftDustEmitters[0], left) << "the same ground keeps its emitter";
    const VehicleNodeBinding& nodes = GetVehicleType(kTankType).nodes;
    const struct {
        Effect* effect;
        int32_t node;
        float emission;
    } sides[] = {{left, nodes.leftDust.nodes[0], 1.0f}, {right, nodes.rightDust.nodes[0], 0.5f}};
    for (const auto& side : sides) {
        const Matrix4 at = NodeWorld(v, side.node);
        ParticleEmitter* e = Emitter(side.effect);
        EXPECT_NEAR(e->origin.x, at.m[12], 1e-3f);
        EXPECT_NEAR(e->origin.y, at.m[13], 1e-3f);
        EXPECT_NEAR(e->origin.z, at.m[14], 1e-3f);
        // The particles leave along the node's Y axis, so a tilted or turned node tilts the plume
        // with it.
        EXPECT_NEAR(e->direction.x, at.m[4], 1e-6f);
        EXPECT_NEAR(e->direction.y, at.m[5], 1e-6f);
        EXPECT_NEAR(e->direction.z, at.m[6], 1e-6f);
        EXPECT_TRUE(Near(e->emissionFactor, side.emission, 1e-6));
        EXPECT_EQ(e->autoDelete, 0);
    }
    // The left node is at (140, 5, 240) of the hull, turned by the heading.
    const Matrix4 at = NodeWorld(v, nodes.leftDust.nodes[0]);
    // Worked out by hand, so that the emitter and the NodeWorld helper cannot be wrong together:
    // 100 + 140 * 0.825 + 240 * 0.565 is about 351.1.
    EXPECT_NEAR(at.m[12], 100.0f + 140.0f * std::cos(0.6f) + 240.0f * std::sin(0.6f), 1e-2f);
    EXPECT_NEAR(at.m[13], kFlatHeight + 5.0f, 1e-3f);
}

TEST_F(VehicleDust, ExhaustsFollowTheCommands) {
    Vehicle& v = MakeVehicle();
    ASSERT_EQ(v.exhaustEmitters.size(), 1u);
    ParticleEmitter* exhaust = Emitter(v.exhaustEmitters[0]);
    ASSERT_NE(exhaust, nullptr);
    EXPECT_EQ(exhaust->autoDelete, 1) << "as made";
    // One command at a time and then none: a single command is enough for full emission, and with
    // none the engine idles at 0.3.
    const uint8_t commands[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    for (const auto& c : commands) {
        Commands(v, c[0], c[1], c[2], c[3]);
        // Both track values are zero, so what changes the exhaust here can only be the commands.
        v.UpdateTrackDust(0.0f, 0.0f);
        const bool driven = c[0] || c[1] || c[2] || c[3];
        EXPECT_EQ(exhaust->emissionFactor, driven ? 1.0f : 0.3f);
        EXPECT_EQ(exhaust->autoDelete, 0);
    }
    const Matrix4 at = NodeWorld(v, GetVehicleType(kTankType).nodes.exhausts.nodes[0]);
    EXPECT_NEAR(exhaust->origin.z, at.m[14], 1e-3f);
}

TEST_F(VehicleDust, NewGroundBringsItsOwnDust) {
    UseGroundKind(1);
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    // A new vehicle's dust state is 6, which differs from the ground's kind 1. That difference is
    // what makes the update below replace the emitter.
    ASSERT_EQ(v.leftDustState[0], 6);
    auto* old = Emitter(v.leftDustEmitters[0]);
    // The emitter holds the address of its slot in ownerSlot. Cutting that tie first lets the slot
    // be emptied by hand without the emitter referring to it later.
    v.rightDustEmitters[0]->Disown();
    v.rightDustEmitters[0] = nullptr;  // the effect list deleted it
    const uint32_t effects = TheActiveEffects.count;
    v.UpdateTrackDust(0.2f, 0.2f);
    // The old dust fades on the list on its own.
    EXPECT_EQ(old->autoDelete, 1);
    EXPECT_EQ(old->emissionFactor, 0.0f);
    EXPECT_EQ(old->ownerSlot, nullptr);
    auto* fresh = Emitter(v.leftDustEmitters[0]);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    ASSERT_NE(fresh->definition, nullptr);
    EXPECT_EQ(fresh->definition->name, "Polvo_cadena_abrupto");
    // The emitter points at an element of the vector, so the slot vectors must not be reallocated
    // while their emitters live.
    EXPECT_EQ(fresh->ownerSlot, &v.leftDustEmitters[0]);
    EXPECT_EQ(fresh->autoDelete, 0);
    EXPECT_EQ(v.leftDustState[0], 1);
    // The null slot is skipped.
    EXPECT_EQ(v.rightDustEmitters[0], nullptr);
    // One more, not two: the left side adds its new emitter while the old one is still on the
    // list, and the empty right slot adds nothing.
    EXPECT_EQ(TheActiveEffects.count, effects + 1);
    // The same ground next frame keeps it.
    v.UpdateTrackDust(0.2f, 0.2f);
    EXPECT_EQ(v.leftDustEmitters[0], fresh);
}

TEST_F(VehicleDust, EachKindHasItsDust) {
    const struct {
        uint8_t kind;
        // Several kinds share a system: 2 and 4 have the same dust, and so do 3, 5 and 9.
        const char* dust;
    } kinds[] = {{0, "Polvo_cadena_agua"},
                 {1, "Polvo_cadena_abrupto"},
                 {2, "Polvo_cadena_campotraves_hierba"},
                 {3, "Polvo_cadena_campotraves"},
                 {4, "Polvo_cadena_campotraves_hierba"},
                 {5, "Polvo_cadena_campotraves"},
                 {6, "Polvo_cadena"},
                 {9, "Polvo_cadena_campotraves"}};
    for (const auto& k : kinds) {
        UseGroundKind(k.kind);
        Vehicle& v = MakeVehicle();
        // Forces a replacement for each kind. For kind 6 the state of a new vehicle would already
        // match the ground, and no new emitter would be made.
        v.leftDustState[0] = 200;  // a kind no ground has
        v.UpdateTrackDust(0.0f, 0.0f);
        ASSERT_NE(Emitter(v.leftDustEmitters[0])->definition, nullptr);
        EXPECT_EQ(Emitter(v.leftDustEmitters[0])->definition->name, k.dust) << int(k.kind);
    }
}

TEST_F(VehicleDust, TurningOnTheSpotRaisesDustButNoTrackFlags) {
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    std::fill(v.leftDustState.begin(), v.leftDustState.end(), 0);
    std::fill(v.rightDustState.begin(), v.rightDustState.end(), 0);
    v.turnValue = 0.5f;
    // The whole update runs here, so the track values come from the vehicle's own motion. With
    // speed 0 the turn of 0.5 alone gives full emission on both sides.
    v.Update();
    EXPECT_EQ(v.speed, 0.0f);
    EXPECT_EQ(v.leftTrackMoving, 0);
    EXPECT_EQ(v.rightTrackMoving, 0);
    EXPECT_EQ(Emitter(v.leftDustEmitters[0])->emissionFactor, 1.0f);
    EXPECT_EQ(Emitter(v.rightDustEmitters[0])->emissionFactor, 1.0f);
}

TEST_F(VehicleDust, EmittersSurviveTheEffectList) {
    Vehicle& v = MakeVehicle();
    MakePlayer(v);
    v.forward = 1;
    // The vehicle's update and the effect list take turns, as in play. Each update sets autoDelete
    // back to 0, which keeps the list from taking the emitters away between frames.
    for (int i = 0; i < 30; ++i) {
        Frame(v);
        UpdateActiveEffects(0);
    }
    for (Effect* e : {v.leftDustEmitters[0], v.rightDustEmitters[0], v.exhaustEmitters[0]}) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->autoDelete, 0);
    }
    // A model without dust or exhaust nodes has no emitters.
    InstallTank(kTankType, {.dust = false, .exhaust = false});
    Vehicle& bare = MakeVehicle();
    EXPECT_TRUE(bare.leftDustEmitters.empty());
    EXPECT_TRUE(bare.exhaustEmitters.empty());
    // No expectation follows: the call only has to cope with empty slot lists.
    bare.UpdateTrackDust(1.0f, 1.0f);
}

}  // namespace
