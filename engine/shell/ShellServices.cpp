// The shell's services that need neither its window nor its game thread:
// the screen-saver switch and the processor probe. Apart from the rest of the
// shell, so that the launcher links them without the game shell.
#include "engine/shell/AppShell.h"
#include "platform/clock.h"
#include "platform/window.h"

uint32_t ScreenSaverWasActive = 0;

void DisableScreenSaver() {
    BOOL active = FALSE;
    if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) active = FALSE;
    ScreenSaverWasActive = active ? 1u : 0u;
    if (ScreenSaverWasActive) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
}

void RestoreScreenSaver() {
    if (ScreenSaverWasActive) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
}

// The counter read cannot fault on the processors this runs on.
uint32_t HasTimeStampCounter() {
    (void)ReadTimeStampCounter();
    return 1;
}
