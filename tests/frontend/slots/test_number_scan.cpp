// The reader of the hand-over's and the slots' numbers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "frontend/slots/NumberScan.h"
#include "platform/scratch_folder.h"

namespace {

// The length of the list is also the count ScanNumbers must return.
struct ScanCase {
    std::string text;
    std::vector<int32_t> read;  // the fields read, in order
};

// The prefix picks the base: "0x10" is 16 and "010" is 8. In "09" the octal number ends before the
// 9, which then starts the next field. In "12abc 5" the second field fails at the letter, and the
// scan stops there without reaching the 5.
TEST(NumberScan, ReadsTheFieldsOfPercentI) {
    const std::vector<ScanCase> cases = {
        {"1\n2500\n3", {1, 2500, 3}},
        {"1\r\n0", {1, 0}},
        {"12 345", {12, 345}},
        {" -7\t+8", {-7, 8}},
        {"0x10", {16}},
        {"0X1f", {31}},
        {"010", {8}},
        {"4294967295", {-1}},
        {"3000000000", {-1294967296}},
        {"-2147483648", {INT32_MIN}},
        {"12abc 5", {12}},
        {"0x", {0}},
        {"09", {0, 9}},
        {"abc", {}},
        {"", {}},
        {"-", {}},
        {"\v\f7", {7}},
    };
    for (const ScanCase& c : cases) {
        // Three different starting values show both a field written without being counted and a
        // value stored in the wrong field.
        int32_t fields[3] = {111, 222, 333};
        const uint32_t read = ScanNumbers(c.text.data(), c.text.size(), fields, 3);
        ASSERT_EQ(read, c.read.size()) << c.text;
        for (uint32_t k = 0; k < 3; ++k) {
            const int32_t expected = k < c.read.size() ? c.read[k] : (k == 0 ? 111 : k == 1 ? 222 : 333);
            EXPECT_EQ(fields[k], expected) << c.text << " field " << k;
        }
    }
}

// Whether a field holds the number written or only the low bits of a larger
// one: the bounds of the signed range either side, in every base.
TEST(NumberScan, TellsWhetherEachNumberFitsTheSignedRange) {
    struct FitCase {
        const char* text;
        int32_t value;
        bool fits;
    };
    // The value is the low 32 bits read as signed: 4294967301 - 4294967296 = 5, which looks like a
    // good number, so the flag is the one sign of the loss. The row of zeros before the 7 shows
    // that size decides and not the number of digits.
    const FitCase cases[] = {
        {"2147483647", INT32_MAX, true},      {"2147483648", INT32_MIN, false},
        {"-2147483648", INT32_MIN, true},     {"-2147483649", INT32_MAX, false},
        {"4294967295", -1, false},            {"4294967301", 5, false},
        {"999999999999", -727379969, false},  {"0x7fffffff", INT32_MAX, true},
        {"0x100000005", 5, false},            {"017777777777", INT32_MAX, true},
        {"020000000000", INT32_MIN, false},   {"-5", -5, true},
        {"000000000000000000007", 7, true},
    };
    for (const FitCase& c : cases) {
        // The leading "1 " moves the number under test to the second field, so the flags are
        // checked per field.
        const std::string text = std::string("1 ") + c.text;
        int32_t fields[2] = {0, 0};
        // Starts as the opposite of the expected answer, so a flag left unwritten fails the test.
        bool fits[2] = {false, !c.fits};
        ASSERT_EQ(ScanNumbers(text.data(), text.size(), fields, 2, fits), 2u) << c.text;
        EXPECT_TRUE(fits[0]) << c.text;
        EXPECT_EQ(fields[1], c.value) << c.text;
        EXPECT_EQ(fits[1], c.fits) << c.text;
    }
}

TEST(NumberScan, NulBytesAreBytesAndTheSizeBoundsTheScan) {
    // The literal is split because "\06" would be one octal escape. The length is given because
    // the string would otherwise end at the NUL.
    const std::string with_nul("5\0" "6", 3);
    int32_t fields[2] = {0, 0};
    EXPECT_EQ(ScanNumbers(with_nul.data(), with_nul.size(), fields, 2), 1u);
    EXPECT_EQ(fields[0], 5);
    // The digits past the size are not read.
    const std::string text = "123";
    EXPECT_EQ(ScanNumbers(text.data(), 2, fields, 1), 1u);
    EXPECT_EQ(fields[0], 12);
}

// The tests name their files without a path, so they need the scratch folder to be the working
// directory.
class NumberFile : public ScratchFolder {};

TEST_F(NumberFile, OnlyTheFirst4096BytesCount) {
    WriteFile("late.txt", std::string(5000, ' ') + "1");
    WriteFile("early.txt", "2\r\n1200" + std::string(10000, ' '));
    int32_t fields[2] = {-5, -5};
    // The digit sits at offset 5000, past the limit. The result is 0, a file that opened without a
    // number, as distinct from -1 for one that did not open.
    EXPECT_EQ(ScanNumberFile("late.txt", fields, 2), 0);
    EXPECT_EQ(fields[0], -5);
    // The file was written as early.txt, so the name is matched without regard to case.
    EXPECT_EQ(ScanNumberFile("EARLY.TXT", fields, 2), 2);
    EXPECT_EQ(fields[0], 2);
    EXPECT_EQ(fields[1], 1200);
}

TEST_F(NumberFile, AMissingFileOrAFolderDoesNotOpen) {
    ASSERT_EQ(::mkdir("folder.txt", 0755), 0);
    int32_t fields[1] = {9};
    EXPECT_EQ(ScanNumberFile("missing.txt", fields, 1), -1);
    EXPECT_EQ(ScanNumberFile("folder.txt", fields, 1), -1);
    EXPECT_EQ(fields[0], 9);
}

}  // namespace
