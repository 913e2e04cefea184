// File handles, opened only to ask for file times, and the conversions of
// those times to local time and calendar dates.
#include "platform/files.h"

#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "handle_table.h"
#include "platform/crt.h"
#include "platform/kernel.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr uint64_t kTicksPerDay = 86400ull * kTicksPerSecond;
// Values from here on are no instant: the conversions refuse them.
constexpr uint64_t kFirstInvalidTime = 1ull << 63;

class FileObject : public platform_internal::KernelObject {
public:
    explicit FileObject(int fd) : fd_(fd) {}
    ~FileObject() override { close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

uint64_t ToValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromValue(uint64_t value) {
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// A time before 1601 or after 30828 has no FILETIME; it is given one of the
// values that the conversions refuse, so that the caller learns of it there.
FILETIME FromTimespec(const timespec& time) {
    __int128 ticks = (static_cast<__int128>(time.tv_sec) + kSecondsFrom1601To1970) * kTicksPerSecond + time.tv_nsec / 100;
    if (ticks < 0 || ticks >= static_cast<__int128>(kFirstInvalidTime)) return FromValue(~0ull);
    return FromValue(static_cast<uint64_t>(ticks));
}

DWORD LastErrorForOpen(int error) {
    return error == EACCES || error == EPERM || error == EISDIR ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
}

// Days since 1970-01-01 to a proleptic Gregorian date (the era-based method:
// 400-year eras of 146097 days, years starting in March).
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t day_of_era = days - era * 146097;
    int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int64_t month_from_march = (5 * day_of_year + 2) / 153;
    *day = static_cast<unsigned>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    *month = static_cast<unsigned>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    *year = year_of_era + era * 400 + (*month <= 2 ? 1 : 0);
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation_disposition, DWORD,
                   HANDLE template_file) {
    // Only the form that reads a file's times is needed.
    if (!name || access != GENERIC_READ || creation_disposition != OPEN_EXISTING || template_file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int fd = crt::open_read(name);
    if (fd < 0) {
        SetLastError(LastErrorForOpen(errno));
        return INVALID_HANDLE_VALUE;
    }
    return platform_internal::AddHandle(std::make_shared<FileObject>(fd));
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write) {
    std::shared_ptr<FileObject> object = platform_internal::LookupHandleAs<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct stat st;
    if (fstat(object->fd(), &st) != 0) return FALSE;
    // Linux keeps no creation time in struct stat; the status change time is the nearest.
    if (creation) *creation = FromTimespec(st.st_ctim);
    if (last_access) *last_access = FromTimespec(st.st_atim);
    if (last_write) *last_write = FromTimespec(st.st_mtim);
    return TRUE;
}

// The offset in force at the time itself, so that a date near a change of
// daylight-saving time reads as the clock showed it then.
BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_file_time) {
    if (!file_time || !local_file_time) return FALSE;
    uint64_t value = ToValue(*file_time);
    if (value >= kFirstInvalidTime) return FALSE;
    time_t seconds = static_cast<time_t>(static_cast<int64_t>(value / kTicksPerSecond) - kSecondsFrom1601To1970);
    tzset();
    tm local;
    if (!localtime_r(&seconds, &local)) return FALSE;
    __int128 shifted = static_cast<__int128>(value) + static_cast<__int128>(local.tm_gmtoff) * kTicksPerSecond;
    if (shifted < 0 || shifted >= static_cast<__int128>(kFirstInvalidTime)) return FALSE;
    *local_file_time = FromValue(static_cast<uint64_t>(shifted));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time) {
    if (!file_time || !system_time) return FALSE;
    uint64_t value = ToValue(*file_time);
    if (value >= kFirstInvalidTime) return FALSE;
    int64_t days = static_cast<int64_t>(value / kTicksPerDay);
    uint64_t ticks_of_day = value % kTicksPerDay;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days - kSecondsFrom1601To1970 / 86400, &year, &month, &day);
    SYSTEMTIME result;
    result.wYear = static_cast<WORD>(year);
    result.wMonth = static_cast<WORD>(month);
    result.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    result.wDay = static_cast<WORD>(day);
    result.wHour = static_cast<WORD>(ticks_of_day / (3600 * kTicksPerSecond));
    result.wMinute = static_cast<WORD>(ticks_of_day / (60 * kTicksPerSecond) % 60);
    result.wSecond = static_cast<WORD>(ticks_of_day / kTicksPerSecond % 60);
    result.wMilliseconds = static_cast<WORD>(ticks_of_day / 10000 % 1000);
    *system_time = result;
    return TRUE;
}
