#include "battle/simulation/common/BattleEvents.h"

namespace {

// Nobody listens: no zone or objective block can be read.
struct NoListener final : BattleEvents {};
NoListener Nobody;
BattleEvents* Installed = nullptr;

}  // namespace

bool BattleEvents::ReadTriggerZones(ObjectsFileCursor& /*file*/, ObjectsFileSource& /*source*/) { return false; }
bool BattleEvents::ReadObjectives(ObjectsFileCursor& /*file*/, ObjectsFileSource& /*source*/) { return false; }

BattleEvents& TheBattleEvents() { return Installed ? *Installed : Nobody; }

BattleEvents* InstallBattleEvents(BattleEvents* listener) {
    BattleEvents* previous = Installed;
    Installed = listener;
    return previous;
}
