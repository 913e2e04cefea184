// A stand-in for the menu machine until its screens are built: the frame
// with the doors shut, every frame, until the window is closed (the shell
// then ends the program with 0). The machine will run the intro, the main
// menu and every page from here, and return 1 to start a battle or 0 to
// quit.
#include "frontend/menu/Menu.h"
#include "frontend/widgets/MenuDrawing.h"

int32_t MenuSession::RunMenuMachine() {
    for (;;) {
        BeginMenuFrame();
        BeginMenuDrawing(255.0f);
        DrawDoors(0.5f);
        DrawFrame(0.2f);
        EndMenuDrawing();
        EndMenuFrame();
        if (MenuResult != 0) return MenuResult;
    }
}
