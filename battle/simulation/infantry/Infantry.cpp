// Stand-in bodies until the infantry lands.
#include "battle/simulation/infantry/Infantry.h"

#include <string>

#include "battle/simulation/common/ObjectsFileCursor.h"

SoldierList TheLevelSoldiers;
SoldierList TheBazookaMen;
uint32_t SimulationSwitch = 1;

bool SoldierList::Load(ObjectsFileCursor& file) {
    DeleteAll();
    const uint32_t marker = file.ReadU32();
    if (file.Failed()) return false;
    if (marker == 0) return true;
    if (marker == 0xFFFFFFFFu) {
        const uint32_t soldiers = file.ReadU32();
        if (file.Failed()) return false;
        if (soldiers == 0) return true;
        file.Fail("infantry: a block of " + std::to_string(soldiers) + " soldiers, which this build does not read");
        return false;
    }
    file.Fail("infantry: an old block of " + std::to_string(marker) + " soldiers, which this build does not read");
    return false;
}

void SoldierList::DrawPassengers(Vehicle&) {}

Soldier* SpawnSoldier(SoldierList&, const Vector3&, int32_t, const Vector3&, MapObject*) { return nullptr; }

void ClearBazookaMen() { TheBazookaMen.DeleteAll(); }

void RestartSoldierPaths() {}

void UpdateSoldiers() {}

void UpdateBazookaMen() {}
