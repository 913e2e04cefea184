// A child for the process tests. It reads its orders from its own command
// line, as the game's programs do:
//   "exit N"     ends with ExitProcess(N);
//   "wait FILE"  waits until FILE exists, then ends with 3;
//   "exit-from-thread FILE"  writes "buffered" to FILE through a stream it
//                never flushes, then a second thread calls ExitProcess(0x105)
//                while the first waits; a static destructor would add
//                "destroyed" to FILE;
//   anything else (or nothing) writes "stub_report.txt" into its current
//   directory: the command line in brackets, the current directory, the
//   variables STUB_MARK and KORVALE_CHILD_NUMBER, and the open descriptors,
//   one line each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/kernel.h"

namespace {

struct DestructorWitness {
    const char* path = nullptr;
    ~DestructorWitness() {
        if (!path) return;
        if (FILE* file = fopen(path, "a")) {
            fputs("destroyed\n", file);
            fclose(file);
        }
    }
};
DestructorWitness witness;

DWORD EndTheProcess(LPVOID) { ExitProcess(0x105); }

[[noreturn]] void ExitFromThread(const char* path) {
    witness.path = path;
    FILE* file = fopen(path, "w");
    if (!file) ExitProcess(92);
    setvbuf(file, nullptr, _IOFBF, 4096);
    fputs("buffered\n", file);
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, EndTheProcess, nullptr, 0, nullptr);
    WaitForSingleObject(never, INFINITE);
    ExitProcess(93);
}

void WriteReport(const char* command_line) {
    FILE* report = fopen("stub_report.txt", "w");
    if (!report) ExitProcess(90);
    char cwd[4096];
    const char* mark = getenv("STUB_MARK");
    const char* child = getenv("KORVALE_CHILD_NUMBER");
    fprintf(report, "[%s]\n%s\n%s\n%s\n", command_line, getcwd(cwd, sizeof cwd) ? cwd : "?", mark ? mark : "-",
            child ? child : "-");
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors) ExitProcess(91);
    while (dirent* entry = readdir(descriptors)) {
        if (entry->d_name[0] != '.') fprintf(report, "fd %s\n", entry->d_name);
    }
    closedir(descriptors);
    fclose(report);
}

}  // namespace

int main() {
    const char* command_line = GetCommandLineA();
    if (strncmp(command_line, "exit ", 5) == 0) ExitProcess(static_cast<UINT>(atoi(command_line + 5)));
    if (strncmp(command_line, "exit-from-thread ", 17) == 0) ExitFromThread(command_line + 17);
    if (strncmp(command_line, "wait ", 5) == 0) {
        while (access(command_line + 5, F_OK) != 0) Sleep(5);
        ExitProcess(3);
    }
    WriteReport(command_line);
    ExitProcess(0);
}
