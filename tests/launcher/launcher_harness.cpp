/*
 * Runs the launcher in a temporary folder and lets a test watch what it does. A GameFolder makes
 * the folder, puts stub programs in it and parses the tab-separated log found in its game
 * directory. A LauncherProcess then starts the launcher in that directory, with its error output
 * going to a file beside it, and polls for its end. The launcher leads its own process group, so a
 * timeout or the destructor can kill it together with the children in that group. The folder has
 * to be made before Start and kept until the log and the error output have been read.
 */
#include "launcher_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// A missing file reads as an empty string, so a log that isn't there yet simply has no entries.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// An empty part between two tabs is kept, but one after a final tab is dropped, as getline finds
// nothing left to read.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream stream(line);
    for (std::string part; std::getline(stream, part, '\t');) parts.push_back(part);
    return parts;
}

// The first three parts are kind, role and number; the rest may come in any order. From "a, b, 7,
// x=1=2, c", with tabs for the commas, the number is 7, field x is "1=2" because only the first
// equals sign splits, and code is "c". If several parts lack an equals sign, the last one becomes
// the code.
StubEntry ParseEntry(const std::string& line) {
    StubEntry entry;
    const std::vector<std::string> parts = SplitTabs(line);
    if (parts.size() < 3) {
        entry.kind = line;  // shows in a failed comparison as it is
        return entry;
    }
    entry.kind = parts[0];
    entry.role = parts[1];
    entry.number = atoi(parts[2].c_str());
    for (size_t i = 3; i < parts.size(); ++i) {
        const size_t equals = parts[i].find('=');
        if (equals == std::string::npos) {
            entry.code = parts[i];
        } else {
            entry.fields[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
        }
    }
    return entry;
}

// The test's environment with the given entries put over it; a later entry
// wins over an earlier one of the same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    // Compares whole names, so PATH never replaces PATHEXT. An entry without an equals sign counts
    // as all name.
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    auto put = [&](const std::string& entry) {
        for (std::string& known : merged) {
            if (name_of(known) == name_of(entry)) {
                known = entry;
                return;
            }
        }
        merged.push_back(entry);
    };
    for (char** variable = environ; *variable; ++variable) put(*variable);
    for (const std::string& entry : extra) put(entry);
    return merged;
}

}  // namespace

// The steady clock keeps deadlines right when the system time is changed. Only differences between
// two results mean anything.
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Failure doesn't throw: root_ ends up empty, which also tells the destructor that there is
// nothing to remove.
GameFolder::GameFolder() {
    // An array and not a literal, because mkdtemp writes the chosen name over the X characters.
    char pattern[] = "/tmp/korvale-launcher-XXXXXX";
    if (!mkdtemp(pattern)) return;
    // As the children's getcwd reports it.
    char* real = realpath(pattern, nullptr);
    if (!real) return;
    root_ = real;
    free(real);
    game_ = root_ + "/game";
    if (chmod(root_.c_str(), 0755) != 0 || mkdir(game_.c_str(), 0755) != 0) root_.clear();
}

GameFolder::~GameFolder() {
    if (root_.empty()) return;
    // The permissions come back first, since rm can't empty a directory that a test has made
    // unwritable or unsearchable.
    const std::string command = "chmod -R u+rwx '" + root_ + "' && rm -rf '" + root_ + "'";
    if (system(command.c_str()) != 0) {
        // Left behind under /tmp; nothing else depends on it.
    }
}

// An absolute path is used as it stands; "bin/a" becomes game_ + "/bin/a".
std::string GameFolder::Path(const std::string& path) const {
    return !path.empty() && path[0] == '/' ? path : game_ + "/" + path;
}

bool GameFolder::WriteFile(const std::string& path, const std::string& bytes) const {
    std::ofstream file(Path(path), std::ios::binary | std::ios::trunc);
    file << bytes;
    return static_cast<bool>(file);
}

// The mode is set after the bytes are written, so it may leave out write permission. chmod applies
// it exactly, whatever the umask.
bool GameFolder::InstallStub(const std::string& path, mode_t mode) const {
    const std::string target = Path(path);
    if (!WriteFile(target, ReadWhole(KORVALE_LAUNCHER_STUB))) return false;
    return chmod(target.c_str(), mode) == 0;
}

std::vector<StubEntry> GameFolder::ReadLog() const {
    std::vector<StubEntry> entries;
    std::stringstream log(ReadWhole(game_ + "/stub_log.txt"));
    for (std::string line; std::getline(log, line);) entries.push_back(ParseEntry(line));
    return entries;
}

// Reads the whole log again on each round, so entries from before the call match too. The log is
// checked at least once, even with a timeout of 0, and give_up may be empty.
bool GameFolder::WaitForLog(const std::function<bool(const StubEntry&)>& match, int timeout_ms,
                            const std::function<bool()>& give_up) const {
    const long long deadline = NowMs() + timeout_ms;
    for (;;) {
        // Asked first, so that a line written just before it still counts.
        const bool giving_up = give_up && give_up();
        for (const StubEntry& entry : ReadLog()) {
            if (match(entry)) return true;
        }
        if (giving_up || NowMs() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The group is signalled even when the launcher has already been reaped, because its children can
// outlive it.
LauncherProcess::~LauncherProcess() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);  // and any child it left running
    Reap(true);
}

bool LauncherProcess::Start(const GameFolder& folder, const LaunchOptions& options) {
    error_path_ = folder.Root() + "/launcher_stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, error_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Game().c_str());
    if (options.inherited_fd >= 0) {
        // Clears close-on-exec on it, as a careless parent would leave it.
        posix_spawn_file_actions_adddup2(&actions, options.inherited_fd, options.inherited_fd);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group whose id is its own pid. Without it,
    // kill(-pid_) wouldn't reach the launcher's group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> extra = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    // The test's entries come after the two defaults and so can override them.
    extra.insert(extra.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> environment = MergedEnvironment(extra);
    std::vector<char*> envp;
    // These pointers lead into the strings of environment, which must neither change nor go away
    // before the spawn; the same holds for arguments and argv.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = KORVALE_LAUNCHER;
    std::vector<std::string> arguments = options.arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const int error = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The pid is unspecified after a failed spawn, and the other methods take a value of 0 or less
    // to mean no process.
    if (error != 0) pid_ = -1;
    return error == 0;
}

// Returns true once the process has ended. A pid can be reaped only once, so ended_ answers later
// calls without another waitpid. Death by a signal is recorded as exit code -1.
bool LauncherProcess::Reap(bool block) {
    if (ended_) return true;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got == -1 && errno == EINTR);
    // Without blocking, waitpid returns 0 while the child still runs.
    if (got != pid_) return false;
    ended_ = true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// The pid check comes first because waitpid(-1) would collect any child of the test.
bool LauncherProcess::Running() { return pid_ > 0 && !Reap(false); }

// On a timeout the whole group is killed and the launcher reaped before false is returned, so it
// is no longer running either way.
bool LauncherProcess::Wait(int timeout_ms) {
    if (pid_ <= 0) return false;
    const long long deadline = NowMs() + timeout_ms;
    while (!Reap(false)) {
        if (NowMs() > deadline) {
            kill(-pid_, SIGKILL);
            Reap(true);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Reads the file as it is now, so it also works while the launcher runs.
std::string LauncherProcess::ErrorOutput() const { return ReadWhole(error_path_); }
