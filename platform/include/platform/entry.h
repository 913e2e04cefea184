// The program entry of a windowed program. The platform's main (library
// platform_main) sets up the process and calls it; the program defines it.
#pragma once

#include "platform/windows_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command);
