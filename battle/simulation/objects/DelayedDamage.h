// Damage that a blast deals to map objects and vehicles after a delay.
//
// Stand-in until the damage model lands: the list is always empty.
#pragma once

// Will free every node of the delayed-damage list (level start).
void ClearDelayedDamage();
// Will age every delayed damage by the frame time and apply and free those
// whose delay has run out; once a frame while the game is not paused.
void UpdateDelayedDamage();
