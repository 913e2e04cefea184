/*
 * Walks the shared soldier lists, updating each soldier and deleting those whose update returns 0.
 */
#include "battle/simulation/infantry/Infantry.h"

uint32_t SimulationSwitch = 1;

void ClearBazookaMen() { TheBazookaMen.DeleteAll(); }

void RestartSoldierPaths() {
    for (Soldier* soldier = TheLevelSoldiers.head; soldier; soldier = soldier->next) soldier->RestartPath();
}

void UpdateSoldiers() {
    Soldier* soldier = TheLevelSoldiers.head;
    while (soldier) {
        // Read before the update, since the soldier may be deleted below.
        Soldier* following = soldier->next;
        if (soldier->Update() == 0) delete TheLevelSoldiers.Remove(soldier);
        soldier = following;
    }
}

void UpdateBazookaMen() {
    Soldier* soldier = TheBazookaMen.head;
    while (soldier) {
        Soldier* following = soldier->next;
        // Height and mirroring come from the position before this frame's move, and a shot fired
        // in the update starts from that height.
        soldier->PlaceBazookaMan();
        if (soldier->UpdateBazookaMan() == 0) delete TheBazookaMen.Remove(soldier);
        soldier = following;
    }
}
