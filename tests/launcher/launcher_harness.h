// Runs the real launcher headless in a fresh game folder, with copies of the
// stub child installed under the programs' file names. Free of GoogleTest,
// so that the idle-CPU tool uses it too.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// One line of the stubs' log.
struct StubEntry {
    std::string kind;  // "start", "end", "OVERLAP" or "EXHAUSTED"
    std::string role;  // the file name the stub ran under
    int number = 0;  // the role's start count
    std::string code;  // of an "end": the exit code, or "kill"
    std::map<std::string, std::string> fields;  // of a "start": cmd, argv0, cwd, ppid, fds
};

class GameFolder {
public:
    // A fresh folder under /tmp holding the game folder "game".
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    bool Ok() const { return !root_.empty(); }
    const std::string& Root() const { return root_; }
    const std::string& Game() const { return game_; }

    // A copy of the stub at `path`, relative to the game folder unless absolute.
    bool InstallStub(const std::string& path, mode_t mode = 0755) const;
    bool WriteFile(const std::string& path, const std::string& bytes) const;
    bool WriteScript(const std::string& script) const { return WriteFile("stub_script.txt", script); }
    std::vector<StubEntry> ReadLog() const;
    // Waits up to timeout_ms for a log line that `match` accepts, and no
    // longer once `give_up` (when given) says that none can come.
    bool WaitForLog(const std::function<bool(const StubEntry&)>& match, int timeout_ms,
                    const std::function<bool()>& give_up = nullptr) const;

private:
    std::string Path(const std::string& path) const;

    std::string root_;
    std::string game_;
};

struct LaunchOptions {
    // "NAME=value" entries over the test's own environment, which already
    // asks for the offscreen video and the dummy sound drivers.
    std::vector<std::string> environment;
    // A descriptor left open, without close-on-exec, for the launcher.
    int inherited_fd = -1;
    // The launcher's own command-line arguments.
    std::vector<std::string> arguments;
};

// The launcher started in the game folder, in a process group of its own,
// with its standard error kept in a file beside the game folder.
class LauncherProcess {
public:
    LauncherProcess() = default;
    // Kills what is left of its process group: the launcher, or a child that
    // it left running.
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    bool Start(const GameFolder& folder, const LaunchOptions& options = {});
    bool Running();
    // True when it ended within the time; otherwise kills its group.
    bool Wait(int timeout_ms);
    pid_t Pid() const { return pid_; }
    // The exit code, or -1 when it died by a signal or has not ended.
    int ExitCode() const { return exit_code_; }
    std::string ErrorOutput() const;

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    bool ended_ = false;
    int exit_code_ = -1;
    std::string error_path_;
};

// Milliseconds of the monotonic clock.
long long NowMs();
