// Runs the launcher on a front end that sleeps 2 s and then ends with 0, and
// prints the processor time the launcher took while it waited:
//   launcher_cpu_ms_per_child_second <milliseconds>
// It asserts nothing: the figure shows whether the launcher's poll burns a
// core while a child runs.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher_harness.h"

namespace {

constexpr int kTimeoutMs = 60000;

// The processor time of all the process's threads so far, in milliseconds:
// the scheduler's nanoseconds when it keeps them, else the clock ticks of
// the process's user and system time.
double CpuMs(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    double total_ns = 0;
    bool have_schedstat = false;
    if (DIR* tasks = opendir((process + "/task").c_str())) {
        while (dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') continue;
            std::ifstream stat(process + "/task/" + task->d_name + "/schedstat");
            double running_ns = 0;
            if (stat >> running_ns) {
                total_ns += running_ns;
                have_schedstat = true;
            }
        }
        closedir(tasks);
    }
    if (have_schedstat) return total_ns / 1e6;
    std::ifstream stat(process + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) return 0;
    // The fields after the name start with the third, the state; user and
    // system time are the 14th and the 15th.
    std::istringstream fields(line.substr(after_name + 1));
    std::string field;
    long long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) ticks += atoll(field.c_str());
    }
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool StubLine(const GameFolder& folder, const char* kind) {
    return folder.WaitForLog([kind](const StubEntry& entry) { return entry.kind == kind; }, kTimeoutMs);
}

}  // namespace

int main() {
    GameFolder folder;
    if (!folder.Ok() || !folder.InstallStub("KR.VKX") || !folder.WriteScript("KR.VKX sleep2000:0\n")) {
        fprintf(stderr, "cannot make the game folder\n");
        return 1;
    }
    LauncherProcess launcher;
    if (!launcher.Start(folder) || !StubLine(folder, "start")) {
        fprintf(stderr, "the launcher did not start the front end\n");
        return 1;
    }
    const long long started = NowMs();
    const double cpu_at_start = CpuMs(launcher.Pid());
    if (!StubLine(folder, "end")) {
        fprintf(stderr, "the front end did not end\n");
        return 1;
    }
    const long long ended = NowMs();
    const double cpu_at_end = CpuMs(launcher.Pid());
    if (!launcher.Wait(kTimeoutMs) || launcher.ExitCode() != 0) {
        fprintf(stderr, "the launcher did not end with 0\n");
        return 1;
    }
    const double child_seconds = static_cast<double>(ended - started) / 1000.0;
    printf("launcher_cpu_ms_per_child_second %.3f\n", (cpu_at_end - cpu_at_start) / child_seconds);
    return 0;
}
