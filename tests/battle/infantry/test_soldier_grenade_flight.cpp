// A thrown grenade flown to its landing with the game's own grenade
// definition (its launch speed and gravity are the throw's figures): it comes
// down at the player's vehicle, at every distance the throw allows and in
// every direction.
#include "infantry_fixtures.h"

#include <cmath>
#include <string>

#include "battle/simulation/effects/EffectDefinitions.h"

using namespace infantry_fixtures;

namespace {

const std::string kGameEffects = std::string(KORVALE_DATA_SOURCE) + "/miscelanea/gfx.kfg";

class SoldierGrenadeFlightTest : public InfantryTest {
protected:
    void SetUp() override {
        InfantryTest::SetUp();
        // The game's grenade, moved over to the fixture's definitions.
        LinkedList<ParticleSystemDef> game;
        ::testing::internal::CaptureStderr();
        const int32_t loaded = LoadParticleSystems(game, kGameEffects.c_str());
        ::testing::internal::GetCapturedStderr();
        ASSERT_GE(loaded, 0) << kGameEffects;
        ParticleSystemDef* grenade = FindParticleSystemDef(game, std::string(kEffectGrenade) + "_1");
        ASSERT_NE(grenade, nullptr);
        game.Remove(grenade);
        TheEffectDefinitions.particleSystems.Append(grenade);
        game.DeleteAll();
        ASSERT_EQ(grenade->energy, 1000.0f);
        ASSERT_EQ(grenade->gravity, -682.0f);
    }

    // Flies the grenade in flight until it ends: the last point it reached.
    static bool FlyGrenade(Vector3& landing, int maxFrames = 400) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            const auto grenades = Shots(7);
            if (grenades.empty()) return frame > 0;
            landing = grenades.front()->position;
            UpdateActiveEffects(0);
        }
        return false;
    }
};

TEST_F(SoldierGrenadeFlightTest, ItComesDownAtThePlayersVehicle) {
    const struct {
        float distance;
        float bearing;  // radians from north (-z), clockwise
    } cases[] = {{500, 0.0f}, {1000, 1.5707964f}, {1400, 3.926991f}, {1200, 2.6f}, {800, 5.5f}};
    VehicleEntry* player = AddPlayer(0.0f, -1000.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " at " << c.bearing);
        RemoveAllActiveEffects();
        ResetInfantry();
        TheInfantry.playSample = RecordSample;
        const float px = c.distance * std::sin(c.bearing), pz = -c.distance * std::cos(c.bearing);
        MoveVehicle(*player, px, pz);
        Soldier* s = AddSoldier(0.0f, 0.0f);
        s->ThrowGrenade();
        ASSERT_EQ(Shots(7).size(), 1u);
        Vector3 landing{};
        ASSERT_TRUE(FlyGrenade(landing)) << "still in flight";
        // It ends on the tank (its hull reaches 250 and its turret 60 to
        // either side of its centre, its top 200 above the ground), on the line from
        // the soldier, never behind him.
        const float along = (landing.x * px + landing.z * pz) / c.distance;
        const float across = std::fabs(landing.x * pz - landing.z * px) / c.distance;
        EXPECT_GT(along, c.distance - 250.0f) << landing.x << "," << landing.z;
        EXPECT_LT(along, c.distance + 250.0f) << landing.x << "," << landing.z;
        EXPECT_LT(across, 20.0f);
        EXPECT_GT(landing.y, kFlatHeight);
        EXPECT_LT(landing.y, kFlatHeight + 220.0f);
    }
}

}  // namespace
