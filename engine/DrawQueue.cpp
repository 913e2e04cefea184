#include "engine/DrawQueue.h"

// Nothing is queued yet: the queue's items arrive with the models and
// billboards that use them.
void FlushDrawQueue() {}
