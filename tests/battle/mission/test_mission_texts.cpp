// The mission text file's reader, on small texts fed through memory, and
// the timed message queue at 20 ms frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <cstring>
#include <string>

#include "battle/mission/objectives/MissionTexts.h"
#include "battle/simulation/common/MissionState.h"
#include "engine/display/DisplayDevice.h"
#include "engine/sound/Mixer.h"
#include "engine/sound/sound_test_support.h"
#include "platform/dsound_testing.h"

namespace {

// Feeds small mission texts through an in-memory stream to MissionTextSet::Read and compares the
// records it fills, then steps a MessageQueue by hand, one Update for each frame. Parsing starts
// from a new, empty set each time, so a record that is null afterwards was never given a text. The
// queue tests lean on shared state: the display's frame time, set before each of them, the
// mission's paused flag, and the audio mixer, which has to be started before a sound is pushed and
// shut down afterwards.
std::unique_ptr<MissionTextSet> Parse(const std::string& text) {
    auto set = std::make_unique<MissionTextSet>(nullptr, nullptr, nullptr);
    std::string copy = text;
    copy.push_back('\0');  // fmemopen wants a non-empty buffer
    FILE* file = fmemopen(copy.data(), text.size(), "r");
    if (file) {
        set->Read(file);
        std::fclose(file);
    }
    return set;
}

// A record without a text compares as "<null>", which keeps it apart from an empty text and avoids
// building a std::string from a null pointer.
std::string Text(const TextRecord& r) { return r.text ? r.text : "<null>"; }

// Each record is a keyword line with an index, a line of six values (x, y, width, height, display
// time, sound) and the text between TextBegin and TextEnd. The first line is no keyword and must
// be passed over.
const char* const kFullForm =
    "Comment lines come first.\n"
    "MissionText 0\n"
    "0.1 0.2 0.8 0.6 0 -1\n"
    "TextBegin\n"
    "{\\setcolor ffffffff}Briefing\n"
    "second line\n"
    "TextEnd\n"
    "MissionObjectiveSuccess 2\n"
    "0.25 0.5 0.5 0.125 3000 7\n"
    "TextBegin\n"
    "Done\n"
    "TextEnd\n"
    "MissionCustomMessage 255\n"
    "0 0 1 1 10 -1\n"
    "TextBegin\n"
    "last\n"
    "TextEnd\n";

TEST(MissionTextParse, TheFullForm) {
    const auto set = Parse(kFullForm);
    const TextRecord& brief = set->records[kBriefingRecord];
    // Compared exactly, not within a tolerance: the reader must give the same float as the
    // compiler does for 0.1.
    EXPECT_EQ(brief.x, 0.1f);
    EXPECT_EQ(brief.y, 0.2f);
    EXPECT_EQ(brief.width, 0.8f);
    EXPECT_EQ(brief.height, 0.6f);
    EXPECT_EQ(brief.displayTime, 0u);
    EXPECT_EQ(brief.sound, -1);
    // Formatting codes stay in the text as written, and each line keeps its line feed, the last
    // one too.
    EXPECT_EQ(Text(brief), "{\\setcolor ffffffff}Briefing\nsecond line\n");
    // The number on the keyword line is added to the first record of its kind, so success text 2
    // lands two records on.
    const TextRecord& done = set->records[kObjectiveSuccessFirst + 2];
    EXPECT_EQ(done.width, 0.5f);
    EXPECT_EQ(done.height, 0.125f);
    EXPECT_EQ(done.displayTime, 3000u);
    EXPECT_EQ(done.sound, 7);
    EXPECT_EQ(Text(done), "Done\n");
    // Custom message 255 lands in record 354, that is 99 + 255; its neighbour at index 254 must
    // stay without a text.
    EXPECT_EQ(Text(set->records[354]), "last\n");
    EXPECT_EQ(set->records[kCustomMessageFirst + 254].text, nullptr);
    // Three blocks in the text, so exactly three filled records: a block stored twice or in a
    // wrong place as well would show here.
    int filled = 0;
    for (const TextRecord& r : set->records) filled += r.text ? 1 : 0;
    EXPECT_EQ(filled, 3);
}

TEST(MissionTextParse, KeywordLines) {
    struct Case {
        const char* name;
        std::string text;
        // The record to look at, not the number in the text: two cases may parse the same text and
        // check different records.
        uint32_t record;
        const char* expected;
    } const cases[] = {
        {"no number", "MissionText\n0 0 1 1 0 -1\nTextBegin\nx\nTextEnd\n", 0, "<null>"},
        {"lower case", "missiontext 0\n0 0 1 1 0 -1\nTextBegin\nx\nTextEnd\n", 0, "<null>"},
        {"any number for the briefing", "MissionText 77\n0 0 1 1 0 -1\nTextBegin\nx\nTextEnd\n", 0, "x\n"},
        {"a sign and trailing words", "MissionObjective +3 and more\n0 0 1 1 0 -1\nTextBegin\ny\nTextEnd\n",
         kObjectiveTextFirst + 3, "y\n"},
        {"given twice, the later wins",
         "MissionTextFailure 0\n0 0 1 1 0 -1\nTextBegin\nold\nTextEnd\n"
         "MissionTextFailure 0\n0 0 1 1 0 -1\nTextBegin\nnew\nTextEnd\n",
         kMissionFailureRecord, "new\n"},
        {"a missing TextBegin takes the next block",
         "MissionObjective 0\n0 0 1 1 0 -1\nMissionObjective 1\n0 0 1 1 0 -1\nTextBegin\nshared\nTextEnd\n",
         kObjectiveTextFirst, "shared\n"},
        {"the keyword line after it is lost",
         "MissionObjective 0\n0 0 1 1 0 -1\nMissionObjective 1\n0 0 1 1 0 -1\nTextBegin\nshared\nTextEnd\n",
         kObjectiveTextFirst + 1, "<null>"},
        {"objective 40 is dropped and the next record read",
         "MissionObjective 40\n0 0 1 1 0 -1\nTextBegin\nlost\nTextEnd\n"
         "MissionObjective 31\n0 0 1 1 0 -1\nTextBegin\nkept\nTextEnd\n",
         kObjectiveTextFirst + 31, "kept\n"},
        {"custom message 256 is dropped and the next record read",
         "MissionCustomMessage 256\n0 0 1 1 0 -1\nTextBegin\nlost\nTextEnd\n"
         "MissionCustomMessage 0\n0 0 1 1 0 -1\nTextBegin\nkept\nTextEnd\n",
         kCustomMessageFirst, "kept\n"},
        {"a negative index is dropped",
         "MissionObjectiveFailure -1\n0 0 1 1 0 -1\nTextBegin\nlost\nTextEnd\n", kObjectiveFailureFirst,
         "<null>"},
        {"TextEnd with words after it", "MissionText 0\n0 0 1 1 0 -1\nTextBegin\na\n  TextEnd here\nb\n", 0, "a\n"},
    };
    for (const Case& c : cases) {
        const auto set = Parse(c.text);
        EXPECT_EQ(Text(set->records[c.record]), c.expected) << c.name;
    }
    // Case 7 is the one with objective 40, so a case inserted above it shifts this index. An
    // unchecked 40 would be written nine records past that of objective 31; hence all the other
    // records are checked for a stray text.
    const auto dropped = Parse(cases[7].text);
    for (uint32_t r = 0; r < kMissionTextRecords; ++r) {
        if (r != kObjectiveTextFirst + 31) {
            EXPECT_EQ(dropped->records[r].text, nullptr) << r;
        }
    }
}

// Reading the values stops at the first one that does not parse; that one and those after it keep
// their defaults, 0 for the numbers and -1 for the sound. So "0.5 abc 1 1 1 1" gives x 0.5 and
// nothing more.
TEST(MissionTextParse, TheSixValues) {
    struct Case {
        const char* name;
        const char* values;
        float x, y, w, h;
        // Unsigned, so a display time of -1 comes out as 4294967295.
        uint32_t time;
        // Read with the C prefixes: 0x10 is 16 and 010 is 8.
        int32_t sound;
        // The text expected in the record. Where the values already bring a TextBegin, the one
        // appended below is an ordinary line of the text.
        const char* text;
    } const cases[] = {
        {"across two lines", "0.5 0.25\n0.125 2 40 3\n", 0.5f, 0.25f, 0.125f, 2.0f, 40, 3, "t\n"},
        {"abc ends them", "0.5 abc 1 1 1 1\n", 0.5f, 0.0f, 0.0f, 0.0f, 0, -1, "t\n"},
        {"hexadecimal sound", "0 0 0 0 1 0x10\n", 0, 0, 0, 0, 1, 16, "t\n"},
        {"octal sound", "0 0 0 0 1 010\n", 0, 0, 0, 0, 1, 8, "t\n"},
        {"no sound", "0 0 0 0 1 -1\n", 0, 0, 0, 0, 1, -1, "t\n"},
        {"no locale, inf or hexadecimal floats", "inf 1 1 1 1 1\n", 0, 0, 0, 0, 0, -1, "t\n"},
        {"an exponent", "1e-1 2.5E1 .5 5. 9 9\n", 0.1f, 25.0f, 0.5f, 5.0f, 9, 9, "t\n"},
        {"a negative display time wraps", "0 0 0 0 -1 2\n", 0, 0, 0, 0, 4294967295u, 2, "t\n"},
        // The rest of the values' line is the first line looked at.
        {"TextBegin after the values", "1 2 3 4 5 6 TextBegin\n", 1, 2, 3, 4, 5, 6, "TextBegin\nt\n"},
        {"TextBegin as a value", "1 2 TextBegin\n", 1, 2, 0, 0, 0, -1, "TextBegin\nt\n"},
    };
    for (const Case& c : cases) {
        // The values go between a fixed keyword line and a fixed text block, so a case that ends
        // its values early also shows that the block is still found.
        const auto set = Parse(std::string("MissionText 0\n") + c.values + "TextBegin\nt\nTextEnd\n");
        const TextRecord& r = set->records[0];
        EXPECT_FLOAT_EQ(r.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.name;
        EXPECT_FLOAT_EQ(r.width, c.w) << c.name;
        EXPECT_FLOAT_EQ(r.height, c.h) << c.name;
        EXPECT_EQ(r.displayTime, c.time) << c.name;
        EXPECT_EQ(r.sound, c.sound) << c.name;
        EXPECT_EQ(Text(r), c.text) << c.name;
    }
}

TEST(MissionTextParse, LimitsAndEarlyEnds) {
    // A keyword line and its values with no text yet; the cases below add their own continuation.
    const std::string head = "MissionText 0\n1 1 1 1 5 -1\n";
    {
        const auto set = Parse(head);
        // The values are kept even though the file ends before any text.
        EXPECT_EQ(set->records[0].text, nullptr);
        EXPECT_EQ(set->records[0].displayTime, 5u);
    }
    {
        // The end of the file closes an open text, and no line feed is added to the unfinished
        // last line.
        const auto set = Parse(head + "TextBegin\nfirst\nsecond");
        EXPECT_EQ(Text(set->records[0]), "first\nsecond");
    }
    {
        // Reading stops there: the record after it is not read.
        const auto set = Parse(head + "MissionTextSuccess 0\n0 0 0 0 0 0\n");
        // The search for TextBegin passes over this keyword line as over any other and runs to the
        // end of the file.
        EXPECT_EQ(set->records[kMissionSuccessRecord].text, nullptr);
    }
    for (const size_t length : {size_t{16383}, size_t{16384}, size_t{40000}}) {
        // Lines of 100 characters with their line feed, then a last line of b's to reach the exact
        // length: for 16383 that is 163 full lines and 83 b's.
        std::string body;
        while (body.size() + 100 < length) body += std::string(99, 'a') + "\n";
        body += std::string(length - body.size(), 'b');
        const auto set = Parse(head + "TextBegin\n" + body + "\nTextEnd\nMissionTextSuccess 0\n0 0 0 0 0 0\nTextBegin\nok\nTextEnd\n");
        // The last line's line feed makes the text length + 1 characters long before it is cut at
        // kMissionTextLimit.
        EXPECT_EQ(std::strlen(set->records[0].text), std::min(length + 1, kMissionTextLimit)) << length;
        // The lines beyond the limit must still be consumed up to TextEnd, or the next record
        // would not be found.
        EXPECT_EQ(Text(set->records[kMissionSuccessRecord]), "ok\n") << length;
    }
    {
        // A first word of 300 characters is no keyword; nor does it overflow.
        const auto set = Parse(std::string(300, 'M') + " 0\n" + head + "TextBegin\nx\nTextEnd\n");
        EXPECT_EQ(Text(set->records[0]), "x\n");
    }
    {
        // A line of 9000 characters comes as a piece of 8191 and the rest.
        const std::string line = std::string(8191, 'c') + "MissionText 0";
        // The rest of the long line is looked at as a line of its own, so the keyword at its start
        // counts.
        const auto set = Parse(line + "\n1 1 1 1 1 -1\nTextBegin\nafter\nTextEnd\n");
        EXPECT_EQ(Text(set->records[0]), "after\n");
        const auto inText = Parse(head + "TextBegin\n" + std::string(9000, 'd') + "\nTextEnd\n");
        // Inside a text the pieces are joined again without a break: 8191 and 809 characters give
        // one line of 9000.
        EXPECT_EQ(Text(inText->records[0]), std::string(9000, 'd') + "\n");
    }
    {
        // The zero byte is added as a counted string because a literal would end at it. The reader
        // drops the byte and keeps what follows on the line.
        const auto set = Parse(head + "TextBegin\na" + std::string(1, '\0') + "b\nTextEnd\n");
        EXPECT_EQ(Text(set->records[0]), "ab\n");
    }
}

TEST(MissionTextParse, CarriageReturnsBeforeLineFeedsAreDropped) {
    std::string crlf;
    // Turns each line feed of the full form into a carriage return and line feed; the two parses
    // must then agree in every record.
    for (const char* p = kFullForm; *p; ++p) {
        if (*p == '\n') crlf += '\r';
        crlf += *p;
    }
    const auto lf = Parse(kFullForm);
    const auto dos = Parse(crlf);
    for (uint32_t r = 0; r < kMissionTextRecords; ++r) {
        EXPECT_EQ(Text(dos->records[r]), Text(lf->records[r])) << r;
        EXPECT_EQ(dos->records[r].x, lf->records[r].x);
        // The sound is the last value on its line, directly before the carriage return.
        EXPECT_EQ(dos->records[r].sound, lf->records[r].sound);
    }
}

// On Linux fopen can open a folder for reading and only the read fails, so the folder takes
// another path than the missing file.
TEST(MissionTextParse, AMissingPathOrAFolderGivesAnEmptySet) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mission_text_folder";
    std::filesystem::create_directories(folder);
    for (const std::string& path : {std::string("no/such-mission.txt"), folder.string()}) {
        MissionTextSet set(path.c_str(), nullptr, nullptr);
        for (const TextRecord& r : set.records) {
            EXPECT_EQ(r.text, nullptr);
            EXPECT_EQ(r.sound, -1);
        }
        EXPECT_EQ(set.queue.Count(), 0u);
    }
    std::filesystem::remove(folder);
}

// The position in this table is the number ParseKeyword returns. Several keywords begin with
// another one, such as MissionTextSuccess with MissionText, so the whole word has to match.
TEST(MissionTextParse, KeywordsInTableOrder) {
    const char* words[] = {"MissionText",             "MissionTextSuccess",      "MissionTextFailure",
                           "MissionObjective",        "MissionObjectiveSuccess", "MissionObjectiveFailure",
                           "MissionCustomMessage"};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(MissionTextSet::ParseKeyword(words[i]), i);
    EXPECT_EQ(MissionTextSet::ParseKeyword("MissionTexts"), -1);
    EXPECT_EQ(MissionTextSet::ParseKeyword(""), -1);
    EXPECT_EQ(MissionTextSet::ParseKeyword(nullptr), -1);
}

// ---- The queue -------------------------------------------------------------

class MessageQueueTest : public ::testing::Test {
protected:
    // All frame counts below follow from these 20 ms.
    void SetUp() override { TheDisplay.frame_time = 20; }
    static TextRecord Record(uint32_t time, int32_t sound = -1) {
        TextRecord r;
        r.displayTime = time;
        r.sound = sound;
        return r;
    }
    // Frames until the queue no longer has the record at its head.
    static int FramesShown(MessageQueue& queue, const TextRecord* record) {
        // Counts the Update that removes the message too. The bound ends the loop if a message
        // never leaves.
        int frames = 0;
        while (queue.Head() && queue.Head()->record == record && frames < 100000) {
            queue.Update();
            ++frames;
        }
        return frames;
    }
};

TEST_F(MessageQueueTest, EachMessageShowsForItsDisplayTime) {
    MessageQueue queue;
    const TextRecord zero = Record(0), three = Record(3000), big = Record(0x90000000u);
    queue.Push(&zero, nullptr, nullptr);
    EXPECT_EQ(FramesShown(queue, &zero), 1);
    queue.Push(&three, nullptr, nullptr);
    // 3000 ms are used up after 150 frames of 20 ms, and the message goes on the next one. By the
    // same rule a time of 0 still shows for one frame.
    EXPECT_EQ(FramesShown(queue, &three), 151);
    queue.Push(&big, nullptr, nullptr);
    queue.Update();
    // 0x90000000 does not fit a signed 32-bit number: held in one it would be negative and the
    // message would go at once.
    EXPECT_GT(queue.Head()->remaining, int64_t{0x80000000u});
    EXPECT_EQ(queue.Count(), 1u);
}

TEST_F(MessageQueueTest, TwoPushesShowInTurnAndPausedFramesAgeThem) {
    MessageQueue queue;
    const TextRecord first = Record(100), second = Record(40);
    queue.Push(&first, nullptr, nullptr);
    queue.Push(&second, nullptr, nullptr);
    EXPECT_EQ(queue.Count(), 2u);
    // The queue runs on screen time: the paused flag does not stop it.
    TheMissionState.paused = 1;
    // 100 / 20 frames and the one that removes it.
    EXPECT_EQ(FramesShown(queue, &first), 6);
    EXPECT_EQ(queue.Head()->record, &second);
    // 40 / 20 + 1: the second message did not age while it waited behind the first.
    EXPECT_EQ(FramesShown(queue, &second), 3);
    EXPECT_EQ(queue.Count(), 0u);
    // The flag is global and would otherwise stay set for later tests.
    TheMissionState.paused = 0;
    queue.Update();  // an empty queue does nothing
}

TEST_F(MessageQueueTest, SoundsPlayWhenAMessageComesToTheHead) {
    // Chosen before InitAudio and taken back after ShutdownAudio, so the device is not switched
    // while audio is running.
    dsound_testing::UseManualDevice(true);
    ASSERT_EQ(InitAudio(nullptr), 0);
    std::unique_ptr<SoundBank> bank = MakeBank({Tone(4000, 440, false), Tone(4000, 880, false)});
    ASSERT_NE(bank, nullptr);
    // Counts the effect channels marked as playing; a sound that starts raises the count by one.
    const auto playing = [] {
        uint32_t n = 0;
        for (uint32_t i = 0; i < kEffectChannels; ++i) n += (Audio.mixer->channels[i].flags.load() & kChannelPlaying) ? 1 : 0;
        return n;
    };
    const TextRecord first = Record(20, 0), second = Record(20, 1), silent = Record(20, -1);
    MessageQueue queue;
    queue.Push(&first, nullptr, bank.get());
    // The queue was empty, so the first message is at the head at once and sounds within Push.
    EXPECT_EQ(playing(), 1u);
    queue.Push(&second, nullptr, bank.get());
    EXPECT_EQ(playing(), 1u);
    queue.Update();
    // The first Update brings the 20 ms down to zero, but the message is still at the head.
    EXPECT_EQ(playing(), 1u);
    queue.Update();  // the first runs out: the second sounds
    EXPECT_EQ(playing(), 2u);
    // Neither of these two may start a channel: one has no sound, the other has a sound but no
    // bank to take it from.
    queue.Push(&silent, nullptr, bank.get());
    queue.Push(&first, nullptr, nullptr);
    while (queue.Count()) queue.Update();
    EXPECT_EQ(playing(), 2u);
    StopAudio();
    ShutdownAudio();
    dsound_testing::UseManualDevice(false);
}

}  // namespace
