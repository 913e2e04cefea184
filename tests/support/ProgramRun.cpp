/*
 * Runs a program in a private game folder and reports how it ended, its error output and the
 * frames it captured. A LinkedGameFolder fills that folder with links to the source's entries and
 * real copies of those named in WrittenNames; RunProgram then starts the program there with the
 * settings from ProgramEnvironment. It polls until the program exits or the deadline passes, kills
 * the process group, and only then gathers the results. Frames are read from the game folder on
 * demand, so with a temporary folder ProgramRunResult::Frame has to be called while the
 * LinkedGameFolder still exists.
 */
#include "ProgramRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace test_support {

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as empty, which ReadCapturedFrame in turn gives back as an
// empty frame.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// lstat looks at the link itself, where stat would follow it and never report one. A missing path
// counts as no link.
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A real copy of a file or a whole folder.
bool CopyEntry(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive, error);
    return !error;
}

// The steady clock, so that a change of the system's time can't stretch or cut a run's deadline.
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Replaces the entry of the same name, or adds a new one, so each name keeps one value and the
// last Put wins. ProgramEnvironment's order rests on this.
void Put(std::vector<std::string>& environment, const std::string& entry) {
    for (std::string& known : environment) {
        if (NameOf(known) == NameOf(entry)) {
            known = entry;
            return;
        }
    }
    environment.push_back(entry);
}

// The sanitizer options of the test's environment with the exit status of
// a report set to 97, so that a report can never pass for an ordinary exit,
// and `more` after them where the test's own options do not name it.
std::string WithReportStatus(const char* name, const std::string& more = "") {
    // Sanitizers take the last of repeated options, so exitcode=97 goes at the end and beats one
    // in the test's own options. With "a=1" in the environment and "b=2" as `more`, the value
    // becomes "a=1:b=2:exitcode=97"; with "b=3" there, it stays "b=3:exitcode=97".
    const char* own = getenv(name);
    std::string options = own && *own ? std::string(own) + ":" : "";
    const std::string key = more.substr(0, more.find('='));
    if (!more.empty() && options.find(key + "=") == std::string::npos) options += more + ":";
    return std::string(name) + "=" + options + "exitcode=97";
}


}  // namespace

std::string BuiltGameFolder() { return KORVALE_GAME_FOLDER; }

// Fill copies these top-level entries instead of linking them, so that what a run writes to them
// doesn't reach the source folder.
const std::set<std::string>& LinkedGameFolder::WrittenNames() {
    static const std::set<std::string> names = {"conf.ini", "leveldata.txt", "SAVE"};
    return names;
}

// game_ is set only after every step has worked. root_ is set as soon as the temporary folder's
// real path is known, so the destructor also removes a folder that was only partly filled.
LinkedGameFolder::LinkedGameFolder(const std::set<std::string>& left_out, const std::string& source) {
    char pattern[] = "/tmp/korvale-run-XXXXXX";
    if (!mkdtemp(pattern)) return;
    char* real = realpath(pattern, nullptr);
    if (!real) return;
    root_ = real;
    free(real);
    const std::string game = root_ + "/game";
    logs_ = root_ + "/logs";
    if (chmod(root_.c_str(), 0755) != 0 || mkdir(game.c_str(), 0755) != 0 || mkdir(logs_.c_str(), 0755) != 0) return;
    if (Fill(game, left_out, source)) game_ = game;
}

// Leaves root_ empty, which makes the destructor keep the folder for a look after the test. The
// logs go beside it, in "<path>-logs".
LinkedGameFolder::LinkedGameFolder(const KeptAt& kept, const std::set<std::string>& left_out,
                                   const std::string& source) {
    std::error_code error;
    const std::string logs = kept.path + "-logs";
    fs::remove_all(kept.path, error);
    fs::remove_all(logs, error);
    // create_directories returns false for a folder that already exists, so leftovers that the
    // removals above couldn't clear end the setup here.
    if (!fs::create_directories(kept.path, error) || !fs::create_directories(logs, error)) return;
    const std::string game = fs::canonical(kept.path, error).string();
    if (error) return;
    logs_ = fs::canonical(logs, error).string();
    if (!error && Fill(game, left_out, source)) game_ = game;
}

// Works on top-level entries only: a source folder becomes a single link, and everything under it
// is still the source's own until MakeRealFolder is called. A link holds the entry's path as
// iterated, so `source` must be absolute, or the links would resolve from the game folder.
bool LinkedGameFolder::Fill(const std::string& game, const std::set<std::string>& left_out,
                            const std::string& source) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
        const std::string name = entry.path().filename().string();
        if (left_out.count(name)) continue;
        const std::string target = game + "/" + name;
        const bool ok = WrittenNames().count(name) ? CopyEntry(entry.path().string(), target)
                                                   : symlink(entry.path().c_str(), target.c_str()) == 0;
        if (!ok) return false;
    }
    // A source that can't be opened gives an empty loop and sets the error, so it fails here
    // instead of passing as an empty folder.
    return !error;
}

LinkedGameFolder::~LinkedGameFolder() {
    if (root_.empty()) return;
    std::error_code error;
    // A folder without the owner's write and search rights can't be emptied, so a test that took
    // them away from the root gets them restored first.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root_, error);  // only links and copies: the game folder stays
}

// Unlinks a link first, because opening it would truncate and write the source folder's file. Only
// the path's last part is checked: for a file inside a linked folder, call MakeRealFolder on that
// folder first.
bool LinkedGameFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::string path = Path(relative);
    if (IsLink(path)) unlink(path.c_str());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Closing flushes the buffer, so a write that fails only then still shows in the returned
    // state.
    file.close();
    return static_cast<bool>(file);
}

// Nothing means that the file couldn't be opened; an empty file gives an empty string.
std::optional<std::string> LinkedGameFolder::ReadFile(const std::string& relative) const {
    std::ifstream file(Path(relative), std::ios::binary);
    if (!file) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A link counts as present even when its target is gone.
bool LinkedGameFolder::Exists(const std::string& relative) const {
    struct stat st;
    return lstat(Path(relative).c_str(), &st) == 0;
}

bool LinkedGameFolder::Remove(const std::string& relative) const {
    std::error_code error;
    // A link is removed without touching its target. A missing path removes 0 entries and gives
    // false; on an error the count is the largest value, so the error has to be tested too.
    return fs::remove_all(Path(relative), error) > 0 && !error;
}

// Turns one level into a real folder of links; subfolders stay links, so for "a/b" call it on "a"
// and then on "a/b". A folder that is already real is left as it is and gives true.
bool LinkedGameFolder::MakeRealFolder(const std::string& relative) const {
    const std::string path = Path(relative);
    if (!IsLink(path)) return fs::is_directory(path);
    std::error_code error;
    // The target has to be read before the unlink, which destroys the only record of it here.
    const fs::path original = fs::read_symlink(path, error);
    if (error || unlink(path.c_str()) != 0 || mkdir(path.c_str(), 0755) != 0) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(original, error)) {
        const std::string target = path + "/" + entry.path().filename().string();
        if (symlink(entry.path().c_str(), target.c_str()) != 0) return false;
    }
    return !error;
}

std::vector<std::string> LinkedGameFolder::RealFiles() const {
    std::vector<std::string> files;
    std::error_code error;
    // Links are not followed, so only what lives in this folder is listed.
    for (fs::recursive_directory_iterator it(game_, error), end; !error && it != end; it.increment(error)) {
        // is_regular_file follows links, so the link test is needed to keep linked files out of
        // the list.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        files.push_back(fs::relative(it->path(), game_).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Outside the frame the answer is 0 (black), so a test can ask an empty frame for a pixel without
// reading past `rgb`, which holds three bytes a pixel.
uint32_t CapturedFrame::At(uint32_t x, uint32_t y) const {
    if (x >= width || y >= height) return 0;
    const uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// At width 640, 0.5 gives column 320, and 1.0 gives 640, cut to 639. For an empty frame width - 1
// wraps to the largest value, the minimum is 0, and At returns 0.
uint32_t CapturedFrame::AtFraction(float fx, float fy) const {
    const uint32_t x = std::min(width - 1, uint32_t(std::max(0.0f, fx) * float(width)));
    const uint32_t y = std::min(height - 1, uint32_t(std::max(0.0f, fy) * float(height)));
    return At(x, y);
}

// Takes only uncompressed 24-bit true-colour TGA without a colour map; anything else, or a file
// cut short, gives a frame of width and height 0.
CapturedFrame ReadCapturedFrame(const std::string& path) {
    const std::string bytes = ReadWhole(path);
    CapturedFrame frame;
    if (bytes.size() < 18) return frame;
    auto byte = [&](size_t i) { return uint8_t(bytes[i]); };
    const uint32_t id = byte(0), width = byte(12) | byte(13) << 8, height = byte(14) | byte(15) << 8;
    if (byte(1) != 0 || byte(2) != 2 || byte(16) != 24 || width == 0 || height == 0) return frame;
    // The pixels follow the 18-byte header and an identification field whose length is the
    // header's first byte.
    const size_t start = 18 + id;
    if (bytes.size() < start + size_t(width) * height * 3) return frame;
    const bool top_down = (byte(17) & 0x20) != 0;
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(size_t(width) * height * 3);
    for (uint32_t row = 0; row < height; ++row) {
        // TGA rows run from the bottom up unless the descriptor's 0x20 bit is set. In such a file
        // of height 480, the frame's row 0 comes from file row 479.
        const uint32_t file_row = top_down ? row : height - 1 - row;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t in = start + (size_t(file_row) * width + x) * 3;
            uint8_t* out = frame.rgb.data() + (size_t(row) * width + x) * 3;
            // The file stores blue, green, red; the frame keeps red first, as At expects.
            out[0] = byte(in + 2);
            out[1] = byte(in + 1);
            out[2] = byte(in);
        }
    }
    return frame;
}

// Frame 7 of a program named "game" is "game-000007.tga" in the game folder. A frame that wasn't
// captured comes back empty.
CapturedFrame ProgramRunResult::Frame(uint32_t number) const {
    char suffix[32];
    snprintf(suffix, sizeof suffix, "-%06u.tga", number);
    return ReadCapturedFrame(folder + "/" + program_name + suffix);
}

// The software renderer's compiled shaders, kept for the next runs of the
// build: compiling them was a quarter of a short run's time. Mesa joins its
// cache's writer threads in its own exit handler, which runs before the leak
// check.
std::vector<std::string> ShaderCacheEnvironment() {
    return {"MESA_SHADER_CACHE_DISABLE=false", std::string("MESA_SHADER_CACHE_DIR=") + KORVALE_SHADER_CACHE_FOLDER};
}

// Later entries replace earlier ones: the test's own environment, the fixed settings, then the
// options' fields, and options.environment last. An ASAN_OPTIONS given there replaces the whole
// value, the report status of 97 included.
std::vector<std::string> ProgramEnvironment(const LinkedGameFolder& folder, const ProgramRunOptions& options) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        // KORVALE_ settings of the surrounding shell are dropped, so that only the options decide
        // them.
        if (strncmp(*variable, "KORVALE_", 8) != 0) Put(environment, *variable);
    }
    Put(environment, "SDL_VIDEODRIVER=offscreen");
    Put(environment, "SDL_AUDIODRIVER=dummy");
    Put(environment, WithReportStatus("ASAN_OPTIONS", kProgramQuarantine));
    Put(environment, WithReportStatus("UBSAN_OPTIONS"));
    for (const std::string& entry : ShaderCacheEnvironment()) Put(environment, entry);
    if (options.frame_ms > 0) Put(environment, "KORVALE_FIXED_FRAME_MS=" + std::to_string(options.frame_ms));
    if (!options.input_script.empty()) Put(environment, "KORVALE_INPUT_SCRIPT=" + options.input_script);
    if (!options.capture_frames.empty()) {
        Put(environment, "KORVALE_CAPTURE_FRAMES=" + options.capture_frames);
        Put(environment, "KORVALE_CAPTURE_DIR=" + folder.Game());
    }
    for (const std::string& entry : options.environment) Put(environment, entry);
    return environment;
}

ProgramRunResult RunProgram(const LinkedGameFolder& folder, const ProgramRunOptions& options) {
    ProgramRunResult result;
    result.folder = folder.Game();
    std::string program = options.program.empty() || options.program[0] == '/' ? options.program
                                                                               : folder.Path(options.program);
    result.program_name = fs::path(program).filename().string();
    // The capture names frames after the file the link leads to.
    if (IsLink(program)) {
        std::error_code error;
        result.program_name = fs::canonical(program, error).filename().string();
    }
    const std::string error_path = folder.Logs() + "/" + result.program_name + ".stderr";
    const std::string output_path = folder.Logs() + "/" + result.program_name + ".stdout";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files rather than pipes take the output, so the program can't block on a full pipe while the
    // loop below only waits for its exit.
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Game().c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the program the leader of a new group numbered by its own pid. kill(-pid) then
    // reaches its children too, but not the test.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> environment = ProgramEnvironment(folder, options);
    std::vector<char*> envp;
    // These pointers lead into the strings of `environment`, which must stay unchanged until the
    // spawn; the same holds for `program` and `arguments`.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = options.arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    result.started = true;

    const long long deadline = NowMs() + options.timeout_ms;
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            result.ended = true;
            break;
        }
        // An interrupted wait is tried again; any other failure leaves `ended` false.
        if (got == -1 && errno != EINTR) break;
        if (NowMs() > deadline) {
            kill(-pid, SIGKILL);
            // Reaps the killed program. `ended` stays false, which is how a timeout is told from
            // an exit, and the status is not read.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);  // whatever the program left running in its group
    if (result.ended && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
        // Only the low 8 bits of an exit status arrive, so exit(-1) is seen as 255 and turned back
        // into -1.
        result.exit_code = result.status == 255 ? -1 : result.status;
    } else if (result.ended) {
        result.signalled = true;
    }
    result.error_output = ReadWhole(error_path);
    // The text is searched as well as the status, because an undefined-behaviour report may print
    // "runtime error:" and let the program go on to an ordinary exit.
    result.sanitizer_report = result.status == 97 || result.error_output.find("Sanitizer") != std::string::npos ||
                              result.error_output.find("runtime error:") != std::string::npos;

    std::error_code error;
    const std::string prefix = result.program_name + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Game(), error)) {
        const std::string name = entry.path().filename().string();
        // The 10 characters after the prefix are six digits and ".tga": "game-000120.tga" has 5 +
        // 10.
        if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 10 && name.ends_with(".tga")) {
            result.frames.push_back(entry.path().string());
        }
    }
    // Folder order is unspecified; with zero-padded numbers, name order is frame order.
    std::sort(result.frames.begin(), result.frames.end());
    return result;
}

}  // namespace test_support
