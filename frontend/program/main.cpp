// KR.VKX, the front end: the engine's shell runs FrontEndMain on its game
// thread.
#include "engine/shell/AppShell.h"
#include "frontend/FrontEndMain.h"

const char* AppWindowCaption = "Drenmark";

int AppMain() { return FrontEndMain(); }
