// What one battle frame costs, on the sample campaign's largest mission (the
// one with the most vehicles, map objects and soldiers), printed as
// "name=value" lines:
//   level_load_ms    the level's start to its first frame: the level setup,
//                    the terrain, the object world, the level start and the
//                    navigation grid, in-process (the run's first start also
//                    loads the definitions and the models, given apart as
//                    definitions_load_ms);
//   battle_frame_ms  the median of one simulation frame (every update, no
//                    drawing) after the first 300 frames, at 50 ms frames,
//                    with every unit active;
//   battle_draw_ms   the median of one drawn frame of the real program,
//                    headless at 640 x 480 on the software renderer: it
//                    captures every tenth frame from 301 to 501, and each
//                    span of ten frames between two captures counts once
//                    (so that writing the captures weighs little);
//   draw_calls, vertices, indices, state_changes, texture_changes,
//   copied_bytes     what the display device handed to OpenGL in one of
//                    those frames, on average over frames 302 to 501 (the
//                    platform's render counts, KORVALE_RENDER_COUNTS);
//   battle_draw_ms_1024  the same frame at 1024 x 768.
// Usage: battle_bench [--no-draw] [--mission N] [--frames DIR]
//                     [--trace SECONDS [--idle | --until S] [--fire F] [--aim YAW PITCH] [--watch ID]...
//                      [--plan "MS ACTION [ARGS]; ..."]]
// (--frames DIR plays each mission's winning script headless and copies
// every 25th frame it draws into DIR as "missionN-FRAME.tga", so that two
// builds' frames can be compared byte for byte; --trace prints the player's vehicle each second while it drives ahead,
// or stands with --idle, or drives ahead for the first S seconds and then
// stands with --until; and the mission's state and its number of soldiers:
// the tool that the scripts are timed with. --fire holds the fire key, the
// gun straight ahead, for the first F seconds, standing, and drives only
// after them; --aim points the turret and the gun, in rad from the hull's
// heading and the level; --watch adds the health and the position of the
// vehicle placed with that id; each second also gives the player's rounds
// (AP, HE, PH, HVAP), air strikes and fuel, and the pick-ups not yet taken
// (for timing a script over them); --plan replaces the drive, the fire and
// the aim above by timed steps, each from its time in ms on: "aim YAW PITCH",
// "fire" and "hold" (the fire key down and up), "drive" and "stop" (the
// forward key), "left MS" and "right MS" (a turn of the hull), "shell K"
// (0 AP, 1 HE, 2 phosphorus, 3 HVAP, as the number keys choose).)
// Never run by CTest: a figure for comparison between changes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SampleBattle.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/objects/MapObject.h"
#include "battle/simulation/objects/MapObjectTypes.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/objects/VehicleEntry.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "support/ProgramRun.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The mission with the most things on it.
uint32_t LargestMission(const std::vector<std::string>& names) {
    uint32_t best = 1, bestSize = 0;
    std::string error;
    for (uint32_t mission = 1; mission <= names.size(); ++mission) {
        if (!sample_battle::StartMission(mission, &error)) continue;
        const sample_battle::MissionCounts c = sample_battle::Counts();
        const uint32_t size = c.vehicles * 10 + c.soldiers * 2 + c.mapObjects;
        if (size > bestSize) {
            best = mission;
            bestSize = size;
        }
    }
    sample_battle::EndMission();
    return best;
}

// The pick-ups on the map not yet taken.
uint32_t PickupsLeft() {
    uint32_t left = 0;
    if (!TheObjectWorld) return 0;
    for (const MapObject* object = TheObjectWorld->mapObjects.head; object; object = object->next)
        left += object->ObjectClass() == MapObjectClassItem && !object->IsDestroyed();
    return left;
}

// One timed step of a --plan.
struct PlanStep {
    int ms = 0;
    std::string action;
    float a = 0.0f, b = 0.0f;
};

struct TraceOptions {
    int fireSeconds = 0;
    bool aim = false;
    float aimYaw = 0.0f, aimPitch = 0.0f;
    std::vector<int> watched;
    std::vector<PlanStep> plan;
};

bool ReadPlan(const char* text, std::vector<PlanStep>* plan) {
    std::stringstream steps(text);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::istringstream words(step);
        PlanStep s;
        if (!(words >> s.ms >> s.action)) continue;
        words >> s.a >> s.b;
        static const char* const kActions[] = {"aim", "fire", "hold", "drive", "stop", "left", "right", "shell"};
        if (std::none_of(std::begin(kActions), std::end(kActions), [&](const char* a) { return s.action == a; })) {
            std::fprintf(stderr, "unknown plan step '%s'\n", s.action.c_str());
            return false;
        }
        plan->push_back(s);
    }
    std::stable_sort(plan->begin(), plan->end(), [](const PlanStep& x, const PlanStep& y) { return x.ms < y.ms; });
    return true;
}

// The keys of this frame (at ms, after the frame's time) under the plan.
struct PlanState {
    size_t next = 0;
    bool fire = false, forward = false;
    int leftUntil = -1, rightUntil = -1;
    void Apply(const std::vector<PlanStep>& plan, int ms, sample_battle::DriveKeys& keys) {
        for (; next < plan.size() && plan[next].ms <= ms; ++next) {
            const PlanStep& s = plan[next];
            if (s.action == "aim") {
                keys.aim = true;
                keys.aimYaw = s.a;
                keys.aimPitch = s.b;
            } else if (s.action == "fire" || s.action == "hold") {
                fire = s.action == "fire";
            } else if (s.action == "drive" || s.action == "stop") {
                forward = s.action == "drive";
            } else if (s.action == "left") {
                leftUntil = s.ms + int(s.a);
            } else if (s.action == "right") {
                rightUntil = s.ms + int(s.a);
            } else if (s.action == "shell" && sample_battle::Player()) {
                SelectShell(*sample_battle::Player(), int32_t(s.a));
            }
        }
        keys.fire = fire;
        keys.forward = forward;
        keys.left = ms < leftUntil;
        keys.right = ms < rightUntil;
    }
};

int Trace(uint32_t mission, int seconds, int driveSeconds, const TraceOptions& options) {
    std::string error;
    if (!sample_battle::StartMission(mission, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const MissionState& state = TheMissionState;
    sample_battle::DriveKeys keys;
    PlanState plan;
    for (int frame = 1; frame <= seconds * 20; ++frame) {
        if (!options.plan.empty()) {
            plan.Apply(options.plan, frame * 50, keys);
        } else {
            keys.fire = frame <= options.fireSeconds * 20;
            keys.aim = options.aim;
            keys.aimYaw = options.aimYaw;
            keys.aimPitch = options.aimPitch;
            keys.forward = !keys.fire && frame <= driveSeconds * 20;
        }
        sample_battle::RunSimulationFrame(50, keys);
        if (frame % 20) continue;
        const Vehicle* player = sample_battle::Player();
        std::printf("t=%d x=%.0f y=%.0f z=%.0f heading=%.3f speed=%.3f health=%.0f group=%d/%d score=%u outcome=%u soldiers=%u"
                    " turret=%.3f gun=%.3f shell=%d\n",
                    frame / 20, player ? player->x : 0.0f, player ? player->y : 0.0f, player ? player->z : 0.0f,
                    player ? player->heading : 0.0f, player ? player->speed : 0.0f, player ? player->health : 0.0f,
                    state.currentGroup, state.groupCount, state.score, state.outcome,
                    sample_battle::Counts().soldiers, player ? player->turretAngle : 0.0f,
                    player ? player->gunElevation : 0.0f, player ? int(player->shellKind) : -1);
        if (player) {
            std::printf("    rounds=%d,%d,%d,%d air_strikes=%d fuel=%.1f pickups_left=%u\n", player->roundsAP,
                        player->roundsHE, player->roundsPH, player->roundsHVAP, player->airStrikes, player->fuel,
                        PickupsLeft());
        }
        for (const int id : options.watched) {
            const VehicleEntry* entry = TheObjectWorld ? TheObjectWorld->FindVehicleEntry(PlacementId(id)) : nullptr;
            const Vehicle* watched = entry ? entry->vehicle : nullptr;
            std::printf("    id=%d x=%.0f y=%.0f z=%.0f health=%.0f\n", id, watched ? watched->x : 0.0f,
                        watched ? watched->y : 0.0f, watched ? watched->z : 0.0f, watched ? watched->health : -1.0f);
        }
    }
    sample_battle::EndMission();
    return 0;
}

// What the counts file holds for frames first .. last, on average.
std::vector<std::pair<std::string, double>> AverageCounts(const std::string& path, uint32_t first, uint32_t last) {
    std::vector<std::pair<std::string, double>> sums;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return sums;
    char line[512];
    uint32_t frames = 0;
    while (std::fgets(line, sizeof(line), file)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        const uint32_t frame = word.rfind("frame=", 0) == 0 ? uint32_t(std::atol(word.c_str() + 6)) : 0;
        if (frame < first || frame > last) continue;
        ++frames;
        for (size_t i = 0; words >> word; ++i) {
            const size_t equals = word.find('=');
            if (equals == std::string::npos) continue;
            if (i == sums.size()) sums.emplace_back(word.substr(0, equals), 0.0);
            sums[i].second += std::atof(word.c_str() + equals + 1);
        }
    }
    std::fclose(file);
    for (auto& [name, sum] : sums) sum /= frames ? frames : 1;
    return sums;
}

// The real program drawing the mission, every tenth frame from 301 to 501
// captured (the pointer clicks the loading screen's button, which keeps its
// place as a fraction of the screen): the median time of one frame over the
// spans between captures,
// and the render counts of those frames when counts is given.
double DrawnFrameMs(uint32_t mission, int width, int height, std::vector<std::pair<std::string, double>>* counts) {
    test_support::LinkedGameFolder folder;
    const std::string conf = "[KQ]\r\nXRes=" + std::to_string(width) + "\r\nYRes=" + std::to_string(height) + "\r\n";
    if (!folder.Ok() || !folder.WriteFile("leveldata.txt", std::to_string(mission) + "\r\n0\r\n0") ||
        !folder.WriteFile("conf.ini", conf) ||
        !folder.WriteFile("idle.txt", "400 move " + std::to_string(340 * width / 640) + " " +
                                          std::to_string(465 * height / 480) +
                                          "\n700 click left 100\n26000 press ESCAPE 200\n"
                                          "26500 press DOWN 150\n26800 press DOWN 150\n27100 press DOWN 150\n"
                                          "27500 press RETURN 150\n")) {
        return -1.0;
    }
    test_support::ProgramRunOptions options;
    options.program = "KRMAP.vkx";
    options.input_script = "idle.txt";
    std::string frames;
    for (int frame = 301; frame <= 501; frame += 10) frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    options.capture_frames = frames;
    const std::string countsFile = folder.Logs() + "/render_counts.txt";
    if (counts) options.environment.push_back("KORVALE_RENDER_COUNTS=" + countsFile);
    const test_support::ProgramRunResult run = test_support::RunProgram(folder, options);
    std::vector<double> times;
    for (const std::string& frame : run.frames) {
        struct stat st;
        if (stat(frame.c_str(), &st) == 0) times.push_back(double(st.st_mtim.tv_sec) * 1e3 + double(st.st_mtim.tv_nsec) / 1e6);
    }
    std::vector<double> steps;
    for (size_t i = 1; i < times.size(); ++i) steps.push_back((times[i] - times[i - 1]) / 10.0);
    if (counts) *counts = AverageCounts(countsFile, 302, 501);
    return Median(steps);
}

// Each mission won by its script, every 25th frame kept in folder.
int KeepWinningFrames(const std::string& into) {
    struct Win {
        int mission, score;
    };
    static const Win kWins[] = {{1, 0}, {2, 3000}, {3, 1000}, {4, 700}, {5, 9000}};
    std::string frames;
    for (int frame = 25; frame <= 2400; frame += 25) frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    for (const Win& win : kWins) {
        test_support::LinkedGameFolder folder;
        const std::string handOver = std::to_string(win.mission) + "\r\n" + std::to_string(win.score) + "\r\n3";
        if (!folder.Ok() || !folder.WriteFile("leveldata.txt", handOver) ||
            !folder.WriteFile("conf.ini", "[KQ]\r\nXRes=640\r\nYRes=480\r\n")) {
            return 1;
        }
        test_support::ProgramRunOptions options;
        options.program = "KRMAP.vkx";
        options.input_script = std::string(KORVALE_E2E_SCRIPTS) + "/win_mission" + std::to_string(win.mission) + ".txt";
        options.capture_frames = frames;
        options.timeout_ms = 600000;
        const test_support::ProgramRunResult run = test_support::RunProgram(folder, options);
        std::printf("mission%d_exit=%d\nmission%d_frames=%zu\n", win.mission, run.exit_code, win.mission,
                    run.frames.size());
        for (const std::string& frame : run.frames) {
            const std::string name = frame.substr(frame.find_last_of('/') + 1);
            const std::string to = into + "/mission" + std::to_string(win.mission) + "-" + name;
            std::error_code error;
            std::filesystem::copy_file(frame, to, std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                std::fprintf(stderr, "can't copy %s to %s: %s\n", frame.c_str(), to.c_str(), error.message().c_str());
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool draw = true;
    uint32_t mission = 0;
    int trace = 0;
    int driveSeconds = -1;
    TraceOptions traceOptions;
    const char* keepFramesIn = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-draw")) draw = false;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) keepFramesIn = argv[++i];
        else if (!std::strcmp(argv[i], "--mission") && i + 1 < argc) mission = uint32_t(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--trace") && i + 1 < argc) trace = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--idle")) driveSeconds = 0;
        else if (!std::strcmp(argv[i], "--until") && i + 1 < argc) driveSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--fire") && i + 1 < argc) traceOptions.fireSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--aim") && i + 2 < argc) {
            traceOptions.aim = true;
            traceOptions.aimYaw = float(std::atof(argv[++i]));
            traceOptions.aimPitch = float(std::atof(argv[++i]));
        } else if (!std::strcmp(argv[i], "--watch") && i + 1 < argc) traceOptions.watched.push_back(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--plan") && i + 1 < argc) {
            if (!ReadPlan(argv[++i], &traceOptions.plan)) return 2;
        } else {
            std::fprintf(stderr, "usage: %s [--no-draw] [--mission N] [--frames DIR] [--trace SECONDS [--idle | --until S] [--fire F] [--aim YAW PITCH] [--watch ID]... [--plan STEPS]]\n", argv[0]);
            return 2;
        }
    }
    if (keepFramesIn) return KeepWinningFrames(keepFramesIn);
    // The runs write the hand-over file: a folder of links, never the game folder.
    test_support::LinkedGameFolder folder;
    if (!folder.Ok() || chdir(folder.Game().c_str()) != 0) {
        std::fprintf(stderr, "can't make a folder of links to %s\n", test_support::BuiltGameFolder().c_str());
        return 1;
    }
    Clock::time_point start = Clock::now();
    sample_battle::LoadDefinitions();
    sample_battle::LoadTypeModels();
    const double definitionsMs = MsSince(start);
    const std::vector<std::string> names = sample_battle::LevelNames();
    if (names.empty()) {
        std::fprintf(stderr, "no level list in %s\n", folder.Game().c_str());
        return 1;
    }
    if (trace > 0) return Trace(mission ? mission : 1, trace, driveSeconds < 0 ? trace : driveSeconds, traceOptions);
    if (!mission) mission = LargestMission(names);

    std::string error;
    start = Clock::now();
    if (!sample_battle::StartMission(mission, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const double loadMs = MsSince(start);
    const sample_battle::MissionCounts counts = sample_battle::Counts();
    std::vector<double> frames;
    for (int frame = 0; frame < 600; ++frame) {
        start = Clock::now();
        sample_battle::RunSimulationFrame(50);
        if (frame >= 300) frames.push_back(MsSince(start));
    }
    sample_battle::EndMission();
    std::printf("mission=%u\nvehicles=%u\nmap_objects=%u\nsoldiers=%u\n", mission, counts.vehicles,
                counts.mapObjects, counts.soldiers);
    std::printf("definitions_load_ms=%.1f\nlevel_load_ms=%.1f\nbattle_frame_ms=%.3f\n", definitionsMs, loadMs,
                Median(frames));
    if (draw) {
        std::vector<std::pair<std::string, double>> counts;
        std::printf("battle_draw_ms=%.2f\n", DrawnFrameMs(mission, 640, 480, &counts));
        for (const auto& [name, value] : counts) std::printf("%s=%.0f\n", name.c_str(), value);
        std::printf("battle_draw_ms_1024=%.2f\n", DrawnFrameMs(mission, 1024, 768, nullptr));
    }
    return 0;
}
