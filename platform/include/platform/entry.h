// The program entry of a windowed program. The platform's main (library
// platform_main) sets up the process and calls WinMain, which the program
// defines; a program with an entry of its own calls StartWindowedProgram
// first instead.
#pragma once

#include "platform/windows_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command);

// What SIGINT and SIGTERM do to a windowed program.
enum class StopSignals {
    // Their default action, so that the program reads as killed (-1) to the
    // process that started it. The platform's main chooses this.
    EndProcess,
    // Each becomes WM_CLOSE posted to the program's window (the last one
    // made), so that the program stops the way its window procedure says.
    PostClose,
};

// Sets up the window layer's process-wide behaviour; call it first thing in
// main, before any other platform call. Returns the program's instance handle.
HINSTANCE StartWindowedProgram(StopSignals stop_signals);
