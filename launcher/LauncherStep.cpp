// The launcher's process machine and the start of its children.
#include "launcher/Launcher.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"

LauncherChild LastFailedChild = LauncherChild::None;

namespace {

// The shipped names, spelt as the launcher has always asked for them; the
// platform's file names ignore case, so every spelling opens the same file.
constexpr char kFrontEndFile[] = "KR.VKX";
constexpr char kBattleFile[] = "KRMAP.vkx";
constexpr char kBattleFileAfterMenu[] = "krmap.vkx";
// The battle program runs in the launcher's own working directory, named.
constexpr char kBattleDirectory[] = "./";

constexpr char kErrorCaption[] = "Error";
constexpr char kFrontEndStartFailed[] = "Can't execute kr.vkx";
constexpr char kBattleStartFailed[] = "Can't execute game";
constexpr char kMenuStatusFailed[] = "Can't get menu status";
constexpr char kGameStatusFailed[] = "Can't get game status";
constexpr char kBothFailed[] = "kr.vkx and the game both failed to start";

// What each program ends with when its display cannot start.
constexpr DWORD kStartupFailure = 0xFFFFFFFFu;
// The front end's code that asks for the battle program under its other name.
constexpr DWORD kFrontEndAsksForBattleFile = 2;
// The battle program's "mission accomplished": it runs again for the next mission.
constexpr DWORD kMissionAccomplished = 1;

void StopWithError(const char* text) {
    MessageBoxA(LauncherWindow, text, kErrorCaption, MB_OK);
    LauncherState = ErrorStop;
}

// Every start is the same call; only the file, the command line and the
// working directory differ.
void StartChild(const char* file, LPSTR command_line, const char* directory, uint32_t running_state,
                const char* failure_text) {
    if (CreateProcessA(file, command_line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, directory,
                       &ChildStartup, &LastChild)) {
        LauncherState = running_state;
    } else {
        StopWithError(failure_text);
    }
}

// With "intro" only the very first time: every later front end opens at its
// main menu.
void StartFrontEndChild(bool intro) {
    static char intro_line[] = "intro";  // the call takes a writable command line
    StartChild(kFrontEndFile, intro ? intro_line : nullptr, nullptr, FrontEndRunning, kFrontEndStartFailed);
}

void StartBattleChild(const char* file) { StartChild(file, nullptr, kBattleDirectory, BattleRunning, kBattleStartFailed); }

// The last child's exit code; false when it cannot be read.
bool ReadLastChildCode(DWORD* code) { return GetExitCodeProcess(LastChild.hProcess, code) != FALSE; }

// The ended child's handles are closed before the next start, so that a long
// session does not pile up handles.
void ReleaseLastChild() {
    CloseHandle(LastChild.hProcess);
    CloseHandle(LastChild.hThread);
    LastChild = PROCESS_INFORMATION{};
}

// A program that cannot start its display ends with -1 every time, and
// nothing the other one does repairs that: when both programs, one after the
// other, have ended so, the launcher stops instead of alternating their
// error boxes for ever. A single -1 still starts the other program.
bool BothFailedToStart(LauncherChild ended, DWORD code) {
    if (code != kStartupFailure) {
        LastFailedChild = LauncherChild::None;
        return false;
    }
    if (LastFailedChild != LauncherChild::None && LastFailedChild != ended) return true;
    LastFailedChild = ended;
    return false;
}

// Reads the ended child's code; false while it runs or when the run stops.
bool TakeEndedChild(LauncherChild child, const char* status_failure_text, DWORD* code) {
    if (!ReadLastChildCode(code)) {
        StopWithError(status_failure_text);
        return false;
    }
    if (*code == STILL_ACTIVE) return false;
    ReleaseLastChild();
    if (BothFailedToStart(child, *code)) {
        StopWithError(kBothFailed);
        return false;
    }
    return true;
}

void PollFrontEnd() {
    DWORD code = 0;
    if (!TakeEndedChild(LauncherChild::FrontEnd, kMenuStatusFailed, &code)) return;
    if (code == 0) {
        LauncherState = NormalStop;
        return;
    }
    StartBattleChild(code == kFrontEndAsksForBattleFile ? kBattleFile : kBattleFileAfterMenu);
}

void PollBattle() {
    DWORD code = 0;
    if (!TakeEndedChild(LauncherChild::Battle, kGameStatusFailed, &code)) return;
    if (code == kMissionAccomplished) {
        StartBattleChild(kBattleFile);
    } else {
        StartFrontEndChild(false);
    }
}

}  // namespace

void LauncherStep() {
    switch (LauncherState) {
        case StartFrontEnd: StartFrontEndChild(true); break;
        case FrontEndRunning: PollFrontEnd(); break;
        case BattleRunning: PollBattle(); break;
        default: break;  // the loop has stopped
    }
}
