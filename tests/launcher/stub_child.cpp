// A stand-in for the front end and the battle program in the launcher's
// end-to-end runs. Installed under a program's file name in a game folder,
// it takes that name (the last part of its argv[0]) as its role and, at each
// start, the next action of its role's line in "stub_script.txt":
//   KR.VKX 1 0
//   KRMAP.vkx 1 1 1 0
// Actions: a number from -1 to 255 (exit with it; -1 leaves status 255),
// "kill" (die by SIGKILL), "sleep<ms>:<code>", "rm<file>:<code>" (delete a
// file of the folder first) and "wait<file>:<code>" (wait until the file
// exists). When its line runs out the stub logs "EXHAUSTED" and exits 0.
//
// Each start appends to "stub_log.txt", one whole line per write, fields
// split by tabs:
//   start ROLE N cmd="..." argv0=... cwd=... ppid=... fds=3,4
//   end ROLE N CODE|kill
// and an "OVERLAP ROLE N" line when another stub was running at its start.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"

namespace {

constexpr char kScriptFile[] = "stub_script.txt";
constexpr char kLogFile[] = "stub_log.txt";
constexpr char kRunningMarker[] = "stub_running";
// A "wait" that is never released still ends, so that no stub outlives a
// failed test for long.
constexpr int kLongestWaitMs = 60000;

std::string role;
int start_number = 0;
bool holds_marker = false;

void AppendLog(const std::string& line) {
    const int fd = open(kLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) _exit(120);
    const std::string whole = line + "\n";
    if (write(fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size())) _exit(121);
    close(fd);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
    close(fd);
    return bytes;
}

// Before anything else is opened: the descriptors above standard error that
// the stub was started with.
std::string InheritedDescriptors() {
    DIR* listing = opendir("/proc/self/fd");
    if (!listing) return "?";
    const int own = dirfd(listing);
    std::string list;
    while (dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = atoi(entry->d_name);
        if (fd <= 2 || fd == own) continue;
        if (!list.empty()) list += ',';
        list += entry->d_name;
    }
    closedir(listing);
    return list;
}

// This start's number for the role, counted in a file of the folder.
int CountStart() {
    const std::string counter = "stub_count_" + role;
    const int previous = atoi(ReadFile(counter).c_str());
    const std::string next = std::to_string(previous + 1);
    const int fd = open(counter.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, next.data(), next.size()) != static_cast<ssize_t>(next.size())) _exit(122);
    close(fd);
    return previous + 1;
}

// The role's n-th action, or "" when its line has no more.
std::string ActionFor(int n) {
    const std::string script = ReadFile(kScriptFile);
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) end = script.size();
        std::vector<std::string> words;
        size_t word = at;
        while (word < end) {
            while (word < end && script[word] == ' ') ++word;
            size_t stop = word;
            while (stop < end && script[stop] != ' ') ++stop;
            if (stop > word) words.emplace_back(script, word, stop - word);
            word = stop;
        }
        if (!words.empty() && words[0] == role) {
            return n < static_cast<int>(words.size()) ? words[static_cast<size_t>(n)] : std::string();
        }
        at = end + 1;
    }
    return std::string();
}

std::string Prefix(const char* kind) { return std::string(kind) + "\t" + role + "\t" + std::to_string(start_number); }

void ReleaseMarker() {
    if (holds_marker) unlink(kRunningMarker);
    holds_marker = false;
}

[[noreturn]] void End(int code) {
    AppendLog(Prefix("end") + "\t" + std::to_string(code));
    ReleaseMarker();
    _exit(code & 0xFF);
}

// "<word><argument>:<code>"; false when the action is not of that form.
bool Split(const std::string& action, const char* word, std::string* argument, int* code) {
    const size_t length = strlen(word);
    const size_t colon = action.rfind(':');
    if (action.compare(0, length, word) != 0 || colon == std::string::npos || colon < length) return false;
    *argument = action.substr(length, colon - length);
    *code = atoi(action.c_str() + colon + 1);
    return true;
}

[[noreturn]] void Act(const std::string& action) {
    std::string argument;
    int code = 0;
    if (action == "kill") {
        AppendLog(Prefix("end") + "\tkill");
        ReleaseMarker();
        raise(SIGKILL);
    }
    if (Split(action, "sleep", &argument, &code)) {
        usleep(static_cast<useconds_t>(atoi(argument.c_str())) * 1000u);
        End(code);
    }
    if (Split(action, "rm", &argument, &code)) {
        unlink(argument.c_str());
        End(code);
    }
    if (Split(action, "wait", &argument, &code)) {
        for (int waited = 0; access(argument.c_str(), F_OK) != 0 && waited < kLongestWaitMs; waited += 5) usleep(5000);
        End(code);
    }
    End(atoi(action.c_str()));
}

}  // namespace

int main(int, char** argv) {
    const std::string descriptors = InheritedDescriptors();
    const char* slash = strrchr(argv[0], '/');
    role = slash ? slash + 1 : argv[0];
    start_number = CountStart();

    const int marker = open(kRunningMarker, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool overlap = marker < 0 && errno == EEXIST;
    holds_marker = marker >= 0;
    if (marker >= 0) close(marker);
    char cwd[4096];
    AppendLog(Prefix("start") + "\tcmd=\"" + GetCommandLineA() + "\"\targv0=" + argv[0] +
              "\tcwd=" + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\tppid=" + std::to_string(getppid()) +
              "\tfds=" + descriptors);
    if (overlap) AppendLog(Prefix("OVERLAP"));

    const std::string action = ActionFor(start_number);
    if (action.empty()) {
        AppendLog(Prefix("EXHAUSTED"));
        End(0);
    }
    Act(action);
}
