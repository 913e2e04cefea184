// The sound bank reader: the length of its offset table, its size limit,
// and the loops that SetSampleLoop cuts from fractions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sound_test_support.h"

namespace {

// Banks are built in memory, either by the writer or as raw offset words padded with zeros to a
// chosen size, and handed to SoundBank::FromBytes. The tests then look at the sample count, at
// whether a bank came back at all, or at the header that SetSampleLoop rewrote. Malformed tables
// still give a bank, just one with fewer samples; size alone makes the reader refuse.
std::vector<uint8_t> Words(const std::vector<uint32_t>& words, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    for (size_t i = 0; i < words.size(); ++i) PutU32(bytes, i * 4, words[i]);
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST(SoundBank, TableEndsAtTheLowestHeaderOffset) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t count;
    };
    SoundBankSample tiny = Sample8({1, 2, 3});
    // The expected count is the lowest offset met so far, divided by the four bytes of an entry.
    // In {12, 8, 40} the first entry allows three entries, the second lowers that to two, and 40
    // is never reached. An offset of 2 gives 2 / 4 = 0, and a 14-byte file has room for 14 / 4 =
    // 3.
    const Case cases[] = {
        {"the writer's layout", WriteSoundBank({tiny, tiny, tiny}).bytes, 3},
        {"empty", {}, 0},
        {"shorter than one entry", {8, 0, 0}, 0},
        {"a later entry lower than the first", Words({12, 8, 40}, 64), 2},
        {"an entry inside the table", Words({4, 100}, 128), 1},
        {"an entry at 0", Words({0, 100}, 128), 0},
        {"an entry inside itself", Words({2, 100}, 128), 0},
        {"offsets beyond the file: the file ends the table", Words({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 14), 3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(c.bytes);
        ASSERT_NE(bank, nullptr) << c.name;
        EXPECT_EQ(bank->SampleCount(), c.count) << c.name;
    }
}

TEST(SoundBank, FilesAbove64MiBAreRefused) {
    // The limit itself is still accepted. The zeroed contents do not matter, since a first offset
    // of 0 merely means an empty table.
    EXPECT_NE(SoundBank::FromBytes(std::vector<uint8_t>(kMaxSoundBankBytes)), nullptr);
    EXPECT_EQ(SoundBank::FromBytes(std::vector<uint8_t>(kMaxSoundBankBytes + 1)), nullptr);
}

TEST(SoundBank, SetSampleLoopCutsTheLoopFromFractions) {
    struct Case {
        const char* name;
        uint32_t length, flags, mode;
        float start, part;
        uint32_t new_flags, loop_start, loop_length;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Products are cut to whole bytes, then rounded down to even when flag 4 is set: 8000 *
    // 0.25891 = 2071.28 gives 2071, then 2070. The start stays below the length, so 1.0 of 1000
    // becomes 999, and the loop is shortened to fit behind it.
    const Case cases[] = {
        {"plain fractions", 1000, 0, 1, 0.25f, 0.5f, 1, 250, 500},
        {"mode bits replace the old ones", 1000, 16 | 3, 2, 0.0f, 1.0f, 16 | 2, 0, 1000},
        {"start 1.0: the last byte, length 1", 1000, 0, 1, 1.0f, 1.0f, 1, 999, 1},
        {"start 1.0 with even points", 1000, 4, 1, 1.0f, 1.0f, 5, 998, 2},
        {"even points", 1001, 4, 1, 0.3333f, 0.5f, 5, 332, 500},
        {"fractions outside 0..1", 1000, 0, 3, -0.5f, 2.0f, 3, 0, 1000},
        {"NaN fractions", 1000, 0, 1, nan, nan, 1, 0, 0},
        {"only the mode's two bits", 1000, 0, 5, 0.0f, 0.5f, 1, 0, 500},
        {"the tracked engine's loop", 8000, 4, 1, 0.25891f, 0.74109f, 5, 2070, 5928},
        {"one byte", 1, 0, 1, 0.0f, 1.0f, 1, 0, 1},
        {"one byte with even points", 1, 4, 1, 0.0f, 1.0f, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundBankSample sample = Sample8(std::vector<int8_t>(c.length, 1), 22050);
        sample.flags = c.flags;
        std::unique_ptr<SoundBank> bank = MakeBank({sample});
        bank->SetSampleLoop(0, c.mode, c.start, c.part);
        SampleHeader header;
        const uint8_t* data;
        ASSERT_TRUE(bank->FindSample(0, &header, &data));
        EXPECT_EQ(header.flags, c.new_flags);
        EXPECT_EQ(header.loop_start, c.loop_start);
        EXPECT_EQ(header.loop_length, c.loop_length);
        // Widened to 64 bits so that the sum cannot wrap and pass by accident.
        EXPECT_LE(uint64_t{header.loop_start} + header.loop_length, header.length);
    }
}

TEST(SoundBank, SetSampleLoopLeavesEmptyAndUnplayableSamplesAlone) {
    SoundBankSample empty = Sample8({}, 22050);
    SoundBankSample silent_rate = Sample8({1, 2, 3, 4}, 0);
    std::vector<uint8_t> before = WriteSoundBank({empty, silent_rate}).bytes;
    std::unique_ptr<SoundBank> bank = SoundBank::FromBytes(before);
    // -1 and 2 lie outside the two-sample bank, 0 has no data and 1 has rate 0.
    for (int32_t sample : {-1, 0, 1, 2}) bank->SetSampleLoop(sample, 1, 0.25f, 0.5f);
    EXPECT_EQ(bank->Bytes(), before);
}
