// The sample missions' texts say what is true. For every objective group
// the ways the mission can fail while it is current are read from the
// level: its time limit (for a group with something to attack or reach),
// the Defend objectives (a vehicle or map object lost fails the mission
// whatever group is current; a German in a defended zone only while the
// zone's group is), and the player's tank destroyed. The group's failure
// text, queued on a lost Defend objective or the time run out, names each
// of the ways that can show it and nothing that cannot; the destruction of
// the player's tank shows "MISSION FAILED" without a group's text, so it
// asks no words. A group's success text, queued when its own objectives are
// done (a group without a place to reach may be done before an earlier
// one), claims nothing that may not be so then.
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LevelObjectsSource.h"
#include "mission_test_support.h"

namespace mission_tests {
namespace {

const std::string kGame = KORVALE_GAME_DIR;
const std::string kSources = KORVALE_SOURCE_DIR "/data";

// How a mission can fail: "time", "target N" (a Defend objective's vehicle,
// map object or zone with placement id N) or "player".
using Way = std::string;

// The words that name each way in a level's texts, and the targets of its
// other objectives, in the words a success text would name them by.
struct LevelWords {
    const char* level;
    std::map<int32_t, std::vector<std::string>> targets;
};

const LevelWords kLevels[] = {
    {"nivel01", {{200, {"checkpoint"}}, {30, {"fuel"}}, {201, {"column"}}}},
    {"nivel02", {{10, {"Panzer IV"}}, {14, {"Panther"}}}},
    {"nivel03", {{200, {"village"}}, {31, {"fuel"}}, {206, {"crossroads"}}, {2, {"half-track"}},
                 {203, {"German", "crossroads"}}, {207, {"southern road"}}}},
    {"nivel04", {{230, {"first"}}, {2, {"half-track"}}, {231, {"second"}}}},
    {"nivel05", {{50, {"88"}}, {51, {"88"}}, {240, {"ford"}}, {70, {"barge"}}}},
};
const std::vector<std::string> kTimeWords = {"time"};

// "Time=" of the level file, -1 (none) without one.
int32_t TimeLimit(const std::string& word) {
    std::ifstream in(kGame + "/data/" + word + ".txt");
    std::string line;
    int32_t limit = -1;
    while (std::getline(in, line))
        if (line.rfind("Time=", 0) == 0) limit = std::stoi(line.substr(5));
    return limit;
}

bool Holds(const std::string& text, const std::string& word) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(text).find(lower(word)) != std::string::npos;
}

struct Group {
    std::set<uint32_t> kinds;
    std::set<int32_t> targets;
};

// The ways each group of the level can fail, from its objectives.
std::map<int32_t, std::set<Way>> WaysToFail(const ObjectsFileDescription& d, int32_t timeLimit,
                                            const std::map<int32_t, Group>& groups) {
    std::set<int32_t> zones;
    for (const TriggerZoneDescription& z : d.extension->zones) zones.insert(z.placementId);
    std::map<int32_t, std::set<Way>> ways;
    for (const auto& [g, group] : groups) {
        ways[g].insert("player");
        const bool defendOnly = group.kinds.size() == 1 && group.kinds.count(ObjectiveDefend);
        if (timeLimit > 0 && !defendOnly) ways[g].insert("time");
    }
    for (const ObjectiveDescription& o : d.extension->objectives.objectives) {
        if (o.kind != ObjectiveDefend) continue;
        const Way way = "target " + std::to_string(o.target);
        if (zones.count(o.target)) {
            ways[o.group].insert(way);
        } else {
            for (auto& [g, set] : ways) set.insert(way);
        }
    }
    return ways;
}

// A group that can be done while an earlier one is current: one whose
// objectives are all Destroy, Get Supply or Defend (they complete whatever
// group is current; a Go To only in its own), and not the first.
bool OutOfOrder(const std::map<int32_t, Group>& groups, int32_t g) {
    if (g == groups.begin()->first) return false;
    return !groups.at(g).kinds.count(ObjectiveGoTo);
}

// A word that also names one of the group's own targets.
bool OwnWord(const LevelWords& level, const Group& group, const std::string& word) {
    for (int32_t own : group.targets)
        for (const std::string& w : level.targets.at(own))
            if (w == word) return true;
    return false;
}

TEST(SampleMissionTexts, EachGroupsTextsNameWhatIsTrueOfIt) {
    for (const LevelWords& level : kLevels) {
        SCOPED_TRACE(level.level);
        ObjectsFileDescription d;
        std::string error;
        ASSERT_TRUE(level_objects::ReadLevelSource(kSources + "/levels/" + level.level + ".kfg", {}, &d, &error))
            << error;
        ASSERT_TRUE(d.extension.has_value());
        const std::string path = kGame + "/data/" + level.level + "-mission.txt";
        MissionTextSet texts(path.c_str(), nullptr, nullptr);
        std::map<int32_t, Group> groups;
        for (const ObjectiveDescription& o : d.extension->objectives.objectives) {
            groups[o.group].kinds.insert(o.kind);
            groups[o.group].targets.insert(o.target);
            ASSERT_TRUE(level.targets.count(o.target)) << "no words for target " << o.target;
        }
        const std::map<int32_t, std::set<Way>> ways = WaysToFail(d, TimeLimit(level.level), groups);
        for (const auto& [g, group] : groups) {
            SCOPED_TRACE("group " + std::to_string(g));
            const TextRecord& failure = texts.records[kObjectiveFailureFirst + uint32_t(g)];
            const TextRecord& success = texts.records[kObjectiveSuccessFirst + uint32_t(g)];
            ASSERT_NE(failure.text, nullptr);
            ASSERT_NE(success.text, nullptr);
            // Each way that shows the text is named in it.
            for (const Way& way : ways.at(g)) {
                if (way == "player") continue;
                const std::vector<std::string>& words =
                    way == "time" ? kTimeWords : level.targets.at(std::stoi(way.substr(7)));
                for (const std::string& word : words) EXPECT_TRUE(Holds(failure.text, word)) << way << ": " << word;
            }
            // A defended thing whose loss cannot fail this group is not
            // named among its failure's reasons, nor the time without a limit.
            for (const ObjectiveDescription& o : d.extension->objectives.objectives) {
                if (o.kind != ObjectiveDefend || ways.at(g).count("target " + std::to_string(o.target))) continue;
                for (const std::string& word : level.targets.at(o.target))
                    EXPECT_FALSE(Holds(failure.text, word)) << "target " << o.target << ": " << word;
            }
            if (!ways.at(g).count("time")) {
                for (const std::string& word : kTimeWords) EXPECT_FALSE(Holds(failure.text, word)) << word;
            }
            // The success claims nothing that may not be so when it shows:
            // no other group's thing to destroy or take (done or not, in
            // any order), nothing of an earlier group when this one can be
            // done first, and no ground taken without a place to reach.
            auto mayName = [&](int32_t other, uint32_t kind) {
                if (kind == ObjectiveDestroy || kind == ObjectiveGetSupply) return false;
                return other > g || !OutOfOrder(groups, g);
            };
            for (const ObjectiveDescription& o : d.extension->objectives.objectives) {
                if (o.group == g || o.kind == ObjectiveDefend || mayName(o.group, o.kind)) continue;
                for (const std::string& word : level.targets.at(o.target)) {
                    if (OwnWord(level, group, word)) continue;
                    EXPECT_FALSE(Holds(success.text, word)) << "group " << o.group << ": " << word;
                }
            }
            if (!group.kinds.count(ObjectiveGoTo)) {
                for (const char* claim : {"is ours", "are ours"}) EXPECT_FALSE(Holds(success.text, claim)) << claim;
            }
        }
    }
}

}  // namespace
}  // namespace mission_tests
