// The process entry of a program that defines WinMain.
#include "platform/entry.h"
#include "platform/kernel.h"
#include "platform/window.h"

int main(int, char**) {
    return WinMain(StartWindowedProgram(StopSignals::EndProcess), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
