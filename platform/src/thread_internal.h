// What the thread layer offers the rest of the platform.
#pragma once

namespace platform_internal {

// A point where a thread that TerminateThread has asked to end stops: it
// unwinds with the platform's private exception, which only the platform's
// thread start routine catches. Does nothing on other threads.
void TerminationPoint();

}  // namespace platform_internal
