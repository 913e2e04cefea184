// Placeholder until the thread layer lands.
#include "thread_internal.h"

namespace platform_internal {
void TerminationPoint() {}
}  // namespace platform_internal
