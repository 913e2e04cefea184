// The launcher's process entry. SIGINT and SIGTERM close its window, so that
// they end it through its ordinary stop.
#include "launcher/Launcher.h"
#include "platform/entry.h"

int main() { return LauncherMain(StartWindowedProgram(StopSignals::PostClose)); }
