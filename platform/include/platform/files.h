// File handles for file times.
#pragma once

#include "platform/windows_types.h"

// Opens a file so that GetFileTime can read its times, which the two conversions then turn into
// local calendar fields.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation_disposition, DWORD flags, HANDLE template_file);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_file_time);
// Applies no time zone, so convert to local time first.
BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time);
