// The depth-sorted queue of transparent work, drawn at the end of a scene.
#pragma once

// Draws and empties the queue.
void FlushDrawQueue();
