// The two things every program built on the engine supplies.
#include "engine/AppShell.h"

int AppMain() { return 0; }

const char* AppWindowCaption = "Engine Shell Tests";
