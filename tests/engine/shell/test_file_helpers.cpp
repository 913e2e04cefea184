/*
 * Exercises opening, closing and string reading on real files in a scratch folder. A test writes
 * its bytes through Fixture, reads them back with the helpers and passes each returned string
 * through Take, which frees it. EngineLog is a global that starts null in each test; a test that
 * wants to see reports calls OpenLog first and compares LogText afterwards. The last test runs the
 * fatal exit in a child process.
 */
#include <cstdio>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "engine/shell/FileHelpers.h"

namespace {

// A scratch folder, entered for the test, with a test log as EngineLog.
class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's name into this buffer, so it has to be a writable array.
        char pattern[] = "/tmp/korvale-files-XXXXXX";
        folder_ = mkdtemp(pattern);
        old_dir_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    // Goes back to the old folder before removing the scratch one, then frees the buffer that
    // getcwd allocated.
    void TearDown() override {
        if (EngineLog) fclose(EngineLog);
        EngineLog = nullptr;
        EXPECT_EQ(chdir(old_dir_), 0);
        free(old_dir_);
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    void OpenLog() { EngineLog = tmpfile(); }
    // Reads from the start to the end of the log, which leaves the position at the end, so a test
    // can look at the log and still have later reports appended.
    std::string LogText() {
        std::string text;
        if (!EngineLog) return text;
        rewind(EngineLog);
        for (int c = fgetc(EngineLog); c != EOF; c = fgetc(EngineLog)) text += static_cast<char>(c);
        return text;
    }
    FILE* Fixture(const std::string& bytes) {
        FILE* file = fopen("fixture.bin", "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        return OpenDataFile("fixture.bin", "rb");
    }
    // Takes ownership: the helpers return arrays from new[], even for an empty string.
    std::string Take(char* text) {
        std::string result = text;
        delete[] text;
        return result;
    }

    std::string folder_;
    char* old_dir_ = nullptr;
};

}  // namespace

TEST_F(FileHelpersTest, OpenMissingFileReportsOnlyWithALog) {
    EXPECT_EQ(OpenDataFile("x", "rb"), nullptr);  // no log: nothing written anywhere
    OpenLog();
    EXPECT_EQ(OpenDataFile("x", "rb"), nullptr);
    EXPECT_EQ(LogText(), "Can't open file x in mode rb\n");
}

TEST_F(FileHelpersTest, OpenFindsMiscasedNamesAndCloseNullsTheHandle) {
    FILE* out = fopen("Levels.TXT", "wb");
    fputs("hello", out);
    fclose(out);
    FILE* file = OpenDataFile("levels.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CloseDataFile(&file), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(CloseDataFile(&file), EOF);
    EXPECT_EQ(CloseDataFile(nullptr), EOF);
}

TEST_F(FileHelpersTest, ReadBinaryStringStopsBehindTheZero) {
    // The explicit length keeps the zero in the middle; without it the string would end at "abc".
    FILE* file = Fixture(std::string("abc\0def", 7));
    EXPECT_EQ(Take(ReadBinaryString(file)), "abc");
    EXPECT_EQ(fgetc(file), 'd');
    EXPECT_EQ(Take(ReadBinaryString(file)), "ef");  // end of file without a zero
    EXPECT_EQ(Take(ReadBinaryString(file)), "");
    CloseDataFile(&file);
}

// Of the 20000 characters 16383 are kept; the other 3617 and the zero must be consumed, or the
// second read would return the tail instead of "next".
TEST_F(FileHelpersTest, OverlongBinaryStringIsCutReportedAndSkipped) {
    OpenLog();
    std::string bytes(20000, 'x');
    bytes += '\0';
    bytes += std::string("next\0", 5);
    FILE* file = Fixture(bytes);
    std::string first = Take(ReadBinaryString(file));
    EXPECT_EQ(first, std::string(16383, 'x'));
    EXPECT_EQ(Take(ReadBinaryString(file)), "next");
    EXPECT_EQ(LogText(), "Overflow reading string:\n" + std::string(16383, 'x') + "\n");
    CloseDataFile(&file);
}

TEST_F(FileHelpersTest, ReadTextStringReadsWordsAndEmptyAtEnd) {
    FILE* file = Fixture("  one\ttwo\r\nthree");
    EXPECT_EQ(Take(ReadTextString(file)), "one");
    EXPECT_EQ(Take(ReadTextString(file)), "two");
    EXPECT_EQ(Take(ReadTextString(file)), "three");
    EXPECT_EQ(Take(ReadTextString(file)), "");
    EXPECT_EQ(Take(ReadTextString(nullptr)), "");
    CloseDataFile(&file);
}

// A word of 16383 characters fits without a report, and 16384 is the first length that overflows.
// Its one surplus character must be dropped, not returned as the next word.
TEST_F(FileHelpersTest, OverlongWordIsReportedAndTheNextReadIsAligned) {
    OpenLog();
    std::string exact(16383, 'e');
    FILE* file = Fixture(exact + " " + std::string(16384, 'w') + " after");
    EXPECT_EQ(Take(ReadTextString(file)), exact);
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(Take(ReadTextString(file)), std::string(16383, 'w'));
    EXPECT_EQ(LogText(), "Overflow reading string:\n" + std::string(16383, 'w') + "\n");
    EXPECT_EQ(Take(ReadTextString(file)), "after");
    CloseDataFile(&file);
}

// An unsupported data fault ends the program on the spot: its message on
// standard error, the exit status of -1 (an 8-bit 255, which the launcher
// reads back as -1), and nothing after it runs.
TEST(AssertFault, PrintsItsMessageAndEndsTheProcessWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // If the fault returned, the child would print the extra line and leave with 0, failing both
    // the status and the text check.
    EXPECT_EXIT(
        {
            TriggerAssertFault();
            fputs("still running\n", stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(255),
        ::testing::AllOf(::testing::HasSubstr("Fatal error: unsupported data\n"),
                         ::testing::Not(::testing::HasSubstr("still running"))));
}
