// Child processes: CreateProcessA over posix_spawn, exit codes read without
// blocking, waits on a pidfd, and GetCommandLineA.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "child_number.h"
#include "handle_table.h"
#include "platform/kernel.h"
#include "platform/paths.h"
#include "thread_internal.h"

extern char** environ;

namespace platform_internal {

namespace {

enum class ReapState { Running, Ended, Failed };

// How long one wait on a child blocks at most before it looks again for a
// request to terminate the waiting thread.
constexpr int kWaitSliceMs = 100;
// Without a pidfd, waits look at the child this often.
constexpr int kPollFallbackMs = 5;

DWORD ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) {
        int code = WEXITSTATUS(status);
        return code == 255 ? 0xFFFFFFFFu : static_cast<DWORD>(code);  // ExitProcess(-1) leaves 255
    }
    return 0xFFFFFFFFu;  // killed by a signal
}

class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(pid_t pid) : pid(pid), pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

    ~ProcessObject() override {
        Reap();  // no zombie when the child has already ended
        if (pidfd >= 0) close(pidfd);
    }

    // The one reaping path of GetExitCodeProcess and the waits. The status
    // is kept, because waitpid reports it only once.
    ReapState Reap() {
        std::lock_guard<std::mutex> guard(lock);
        if (reaped) return ReapState::Ended;
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid, &status, WNOHANG);
        } while (result == -1 && errno == EINTR);
        if (result == 0) return ReapState::Running;
        if (result != pid) return ReapState::Failed;
        exit_code = ExitCodeFromStatus(status);
        reaped = true;
        return ReapState::Ended;
    }

    DWORD ExitCode() {
        std::lock_guard<std::mutex> guard(lock);
        return exit_code;
    }

    DWORD Wait(DWORD milliseconds) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            TerminationPoint();
            ReapState state = Reap();
            if (state == ReapState::Ended) return WAIT_OBJECT_0;
            if (state == ReapState::Failed) return WAIT_FAILED;
            int slice = pidfd >= 0 ? kWaitSliceMs : kPollFallbackMs;
            if (milliseconds != INFINITE) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return WAIT_TIMEOUT;
                slice = static_cast<int>(std::min<int64_t>(slice, left.count()));
            }
            if (pidfd >= 0) {
                pollfd entry{pidfd, POLLIN, 0};
                poll(&entry, 1, slice);  // readable once the child has ended
            } else {
                timespec pause{0, static_cast<long>(slice) * 1000000L};
                nanosleep(&pause, nullptr);
            }
        }
    }

private:
    const pid_t pid;
    const int pidfd;  // -1 when the kernel offers none
    std::mutex lock;
    bool reaped = false;
    DWORD exit_code = STILL_ACTIVE;
};

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_FILE_NOT_FOUND;
    }
}

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// The application name resolved against the working directory, made
// absolute: a relative exec path would be taken against the child's new
// current directory.
bool ResolveProgram(LPCSTR application_name, std::string& program) {
    if (!application_name || !*application_name) return Fail(ERROR_FILE_NOT_FOUND);
    ResolveResult resolved = ResolvePath(application_name, ResolvePurpose::Read);
    if (!resolved.ok) return Fail(ErrorFromErrno(resolved.error));
    program = resolved.path;
    if (program.empty() || program[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) return Fail(ErrorFromErrno(errno));
        program = std::string(cwd) + "/" + program;
        free(cwd);
    }
    return true;
}

bool ResolveDirectory(LPCSTR current_directory, std::string& directory) {
    if (!current_directory) return true;
    ResolveResult resolved = ResolvePath(current_directory, ResolvePurpose::Read);
    struct stat info;
    if (!resolved.ok || ::stat(resolved.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Fail(ERROR_DIRECTORY);
    }
    directory = resolved.path;
    return true;
}

// A Windows environment block: "NAME=value" strings, each ended by a zero,
// and one more zero at the end.
std::vector<char*> EnvironmentFromBlock(LPVOID block) {
    std::vector<char*> variables;
    for (char* entry = static_cast<char*>(block); *entry; entry += strlen(entry) + 1) variables.push_back(entry);
    variables.push_back(nullptr);
    return variables;
}

// The child starts with default signal actions, an empty signal mask and
// no descriptor above standard error: handles are never inherited.
int Spawn(const std::string& program, LPSTR command_line, LPVOID environment, const std::string& directory,
          pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (command_line) argv.push_back(command_line);
    argv.push_back(nullptr);
    // A given block goes unchanged; the inherited environment gets the
    // child's number.
    static std::atomic<int> children_started{0};
    std::vector<std::string> numbered;
    std::vector<char*> envp;
    if (environment) {
        envp = EnvironmentFromBlock(environment);
    } else {
        numbered = NumberedChildEnvironment(environ, ++children_started);
        for (std::string& entry : numbered) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace

}  // namespace platform_internal

BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inherit_handles, DWORD creation_flags, LPVOID environment, LPCSTR current_directory,
                    STARTUPINFOA*, PROCESS_INFORMATION* process_information) {
    using namespace platform_internal;
    if (inherit_handles || (creation_flags != 0 && creation_flags != NORMAL_PRIORITY_CLASS) ||
        !process_information) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string program, directory;
    if (!ResolveProgram(application_name, program) || !ResolveDirectory(current_directory, directory)) return FALSE;
    pid_t pid = 0;
    if (int error = Spawn(program, command_line, environment, directory, pid)) {
        SetLastError(ErrorFromErrno(error));
        return FALSE;
    }
    auto process = std::make_shared<ProcessObject>(pid);
    process_information->hProcess = AddHandle(process);
    process_information->hThread = AddHandle(process);
    process_information->dwProcessId = static_cast<DWORD>(pid);
    process_information->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exit_code) {
    using namespace platform_internal;
    auto process = LookupHandleAs<ProcessObject>(handle);
    if (!process || !exit_code) {
        SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    switch (process->Reap()) {
        case ReapState::Running:
            *exit_code = STILL_ACTIVE;
            return TRUE;
        case ReapState::Ended:
            *exit_code = process->ExitCode();
            return TRUE;
        case ReapState::Failed:
            break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

LPSTR GetCommandLineA() {
    static std::once_flag read_once;
    static std::string* command_line = nullptr;  // never destroyed: threads may outlive statics
    std::call_once(read_once, [] {
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        for (size_t begin = 0; begin < raw.size();) {
            size_t end = std::min(raw.find('\0', begin), raw.size());
            arguments.emplace_back(raw, begin, end - begin);
            begin = end + 1;
        }
        std::string joined;
        for (size_t i = 1; i < arguments.size(); ++i) {
            if (i > 1) joined += ' ';
            joined += arguments[i];
        }
        command_line = new std::string(joined);
    });
    return command_line->data();
}
