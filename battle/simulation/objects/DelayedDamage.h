// Damage that a blast deals to map objects and vehicles after a delay.
//
// Stand-in until the damage model lands: the list is always empty.
#pragma once

// Will free every node of the delayed-damage list (level start).
void ClearDelayedDamage();
