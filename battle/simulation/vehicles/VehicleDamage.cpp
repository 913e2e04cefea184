// Stand-in bodies until the vehicle damage and destruction land: phosphorus
// shares, the destruction sequence (explosion, blast, debris, score and
// objectives), the damage smoke, the attached emitters and drowning are
// missing.
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/vehicles/Vehicle.h"

namespace {

constexpr float kIndestructible = -1.0f;

}  // namespace

// For now only the health falls, and a vehicle whose health falls below 0 is
// a wreck; a type whose "Vida" is -1 takes no damage.
void Vehicle::TakeDamage(float amount, float /*phShare*/, uint8_t /*byPlayer*/) {
    const DamageBlock* damage = TheEffectDefinitions.vehicles[type].damage;
    if (damage && damage->vida == kIndestructible) return;
    health -= amount;
    if (health < 0.0f) state = kVehicleWreckState;
}

void Vehicle::UpdateDamageSmoke() {}

void Vehicle::UpdateAttachedEffects() {}

// Will sink a vehicle that stands below the water level.
void Vehicle::CheckDrowning(float) {}
