/*
 * Follows a file's modification time through CreateFileA, GetFileTime, FileTimeToLocalFileTime and
 * FileTimeToSystemTime, and checks what each step gives or refuses. A FILETIME counts 100 ns units
 * from the start of 1601, in two 32-bit halves. The fixture fixes the time zone for each case and
 * puts the old one back afterwards, since the local step depends on it. Other cases feed chosen
 * values straight into the conversions to reach the ends of the range.
 */
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/scratch_folder.h"

namespace {

// Central European time, written out so that no time-zone database is needed:
// +1 in winter, +2 from the last Sunday of March to the last Sunday of October.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class FileTimesTest : public ScratchFolder {
protected:
    void SetUp() override {
        // The base runs first because MakeFolder below needs the scratch folder. TearDown goes the
        // other way round.
        ScratchFolder::SetUp();
        const char* zone = getenv("TZ");
        had_zone_ = zone != nullptr;
        // The text is copied because the setenv below can invalidate the pointer from getenv.
        // had_zone_ keeps an unset variable apart from an empty one.
        if (zone) old_zone_ = zone;
        setenv("TZ", kZone, 1);
        // Makes the C library take up the changed variable. TearDown needs the same call after
        // restoring it.
        tzset();
        MakeFolder("SAVE");
    }
    void TearDown() override {
        if (had_zone_) setenv("TZ", old_zone_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        ScratchFolder::TearDown();
    }

    // The save-slot reading: open, last-write time, local time, calendar date.
    static bool LocalDateOf(const char* name, int64_t unix_seconds, long nanoseconds, SYSTEMTIME* date) {
        // utimensat takes the access time first and the modification time second; both get the
        // same value.
        timespec times[2] = {{unix_seconds, nanoseconds}, {unix_seconds, nanoseconds}};
        if (utimensat(AT_FDCWD, name, times, 0) != 0) return false;
        HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        FILETIME written, local;
        // The chain stops at the first step that fails, so no step works on a value that was not
        // filled in. The result is held in ok so that the handle is closed either way.
        bool ok = GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
                  FileTimeToSystemTime(&local, date);
        CloseHandle(file);
        return ok;
    }

    bool had_zone_ = false;
    std::string old_zone_;
};

// The low half comes first in FILETIME. 0x019DB1DED53E8000, the start of 1970, becomes low
// 0xD53E8000 and high 0x019DB1DE.
FILETIME FromValue(uint64_t value) { return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)}; }

// Puts all eight fields into one string, so a single comparison covers them and a failure shows
// the whole date. Days of the week count from Sunday as 0.
std::string Format(const SYSTEMTIME& t) {
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return text;
}

}  // namespace

TEST_F(FileTimesTest, LastWriteTimeIsTheModificationTimeInHundredsOfNanoseconds) {
    WriteFile("SAVE/slot00.sav", "1\r\n0");
    timespec times[2] = {{1772884800, 123456789}, {1772884800, 123456789}};  // 2026-03-07 12:00:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, "SAVE/slot00.sav", times, 0), 0);
    HANDLE file = CreateFileA("save/SLOT00.SAV", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME creation, access, written;
    ASSERT_TRUE(GetFileTime(file, &creation, &access, &written));
    uint64_t value = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    // 1970 lies 11644473600 seconds after 1601, so the whole seconds are 1772884800 + 11644473600
    // = 13417358400, times 10000000. The 123456789 ns are cut to 1234567 units, not rounded.
    EXPECT_EQ(value, 134173584000000000ull + 1234567);
    EXPECT_EQ(access.dwLowDateTime, written.dwLowDateTime);
    // Each output is optional, so asking for none still succeeds on an open handle.
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(GetFileTime(file, nullptr, nullptr, &written));
}

TEST_F(FileTimesTest, LocalDateUsesTheOffsetInForceAtTheFilesTime) {
    WriteFile("SAVE/slot00.sav", "1\r\n0");
    SYSTEMTIME date;
    // 2026-03-07 12:00:00.250 UTC is 13:00 in winter time.
    ASSERT_TRUE(LocalDateOf("SAVE/slot00.sav", 1772884800, 250000000, &date));
    EXPECT_EQ(Format(date), "2026-03-07 13:00:00.250 dow 6");
    // 2026-07-15 22:30:15 UTC is already the 16th in summer time (+2), though
    // the winter offset would say 23:30 on the 15th.
    ASSERT_TRUE(LocalDateOf("SAVE/slot00.sav", 1784154615, 0, &date));
    EXPECT_EQ(Format(date), "2026-07-16 00:30:15.000 dow 4");
}

TEST_F(FileTimesTest, CalendarDatesAcrossTheWholeRange) {
    // Most values are built as days since 1601 times 86400 seconds times 10000000 units. 109207
    // days are 299 years of 365 days plus 72 leap days, which gives 1900-01-01. Day 0 was a Monday
    // and 109207 divides by 7, so that date is a Monday too. Fractions are cut: 9999999 units show
    // as 999 ms.
    struct Case {
        uint64_t value;
        const char* expected;
    } cases[] = {
        {0, "1601-01-01 00:00:00.000 dow 1"},
        {116444736000000000ull, "1970-01-01 00:00:00.000 dow 4"},
        {(109207ull * 86400 + 3599) * 10000000 + 9999999, "1900-01-01 00:59:59.999 dow 1"},
        {(109266ull * 86400) * 10000000, "1900-03-01 00:00:00.000 dow 4"},  // 1900 has no 29 February
        {(154045ull * 86400) * 10000000, "2022-10-06 00:00:00.000 dow 4"},
        {(154556ull * 86400) * 10000000, "2024-02-29 00:00:00.000 dow 4"},
        {0x7FFFFFFFFFFFFFFFull, "30828-09-14 02:48:05.477 dow 4"},
    };
    for (const Case& c : cases) {
        FILETIME time = FromValue(c.value);
        SYSTEMTIME date;
        ASSERT_TRUE(FileTimeToSystemTime(&time, &date)) << c.value;
        EXPECT_EQ(Format(date), c.expected) << c.value;
    }
}

TEST_F(FileTimesTest, TimesOutsideTheRangeAreRefused) {
    SYSTEMTIME date;
    FILETIME local;
    // The first value is one above the largest that converts, 0x7FFFFFFFFFFFFFFF; the second has
    // every bit set.
    for (uint64_t value : {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull}) {
        FILETIME time = FromValue(value);
        EXPECT_FALSE(FileTimeToSystemTime(&time, &date)) << value;
        EXPECT_FALSE(FileTimeToLocalFileTime(&time, &local)) << value;
    }
    FILETIME near_end = FromValue(0x7FFFFFFFFFFFFFFFull);  // +1 hour passes the end
    EXPECT_FALSE(FileTimeToLocalFileTime(&near_end, &local));
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &date));
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &local));
}

TEST_F(FileTimesTest, AFileDatedBefore1601OrAfter30828HasNoCalendarDate) {
    // tmpfs keeps such times; most disk file systems clamp them.
    char name[] = "/dev/shm/korvale-time-XXXXXX";
    // mkstemp creates the file and writes the chosen name over the X's, so name has to be a
    // writable array. Only the name is needed, hence the close.
    int fd = mkstemp(name);
    if (fd < 0) GTEST_SKIP() << "no /dev/shm";
    close(fd);
    // Counted from 1601, the first value is about -8.4 billion seconds, below zero. The second is
    // about 1.21e19 units, above the limit of about 9.22e18.
    for (int64_t seconds : {int64_t{-20000000000}, int64_t{1200000000000}}) {  // years 1336 and about 40000
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        struct stat st;
        // The time is read back because a file system may accept the call and store another value,
        // which would leave nothing to test.
        if (utimensat(AT_FDCWD, name, times, 0) != 0 || stat(name, &st) != 0 || st.st_mtim.tv_sec != seconds) {
            unlink(name);
            GTEST_SKIP() << "the file system clamps file times";
        }
        HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME written;
        SYSTEMTIME date;
        // Reading the time still succeeds; the refusal comes only when it is turned into a date.
        EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
        EXPECT_FALSE(FileTimeToSystemTime(&written, &date)) << seconds;
        CloseHandle(file);
    }
    unlink(name);
}

TEST_F(FileTimesTest, OpensThatFailGiveTheInvalidHandleAndAnError) {
    auto open = [](const char* name, DWORD access = GENERIC_READ) {
        return CreateFileA(name, access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    };
    EXPECT_EQ(open("SAVE/slot05.sav"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder gives the same error code as a missing file, while opening a folder itself
    // is told apart as access denied.
    EXPECT_EQ(open("nosuch/slot05.sav"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open("SAVE"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(open(nullptr), INVALID_HANDLE_VALUE);
    WriteFile("SAVE/slot00.sav", "x");
    EXPECT_EQ(open("SAVE/slot00.sav", 0x40000000), INVALID_HANDLE_VALUE);  // writing is not offered

    FILETIME written;
    // The last value is neither null nor the invalid marker, and no open returned it. It must be
    // refused without being followed as a pointer.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x7FF0)}) {
        EXPECT_FALSE(GetFileTime(bad, nullptr, nullptr, &written));
    }
}
