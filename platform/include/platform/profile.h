// Private-profile (INI) files. Every write replaces the file atomically.
#pragma once

#include <cstddef>

#include "platform/windows_types.h"

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                               LPCSTR file_name);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file_name);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name);

// Our own addition to the profile functions (no Windows call of this name):
// several keys written in one replacement of the file, so that a program
// killed part way never leaves some of them old and some new.
struct ProfileWrite {
    LPCSTR section;
    LPCSTR key;
    LPCSTR value;
};
namespace crt {
// The file as the same WritePrivateProfileStringA calls, made in order, would
// leave it, byte for byte, written in one replacement (the test hook is
// called once). When any entry would be refused (a null pointer, a line
// break) nothing is written and the result is FALSE; so it is when the file
// cannot be read or replaced. No entries: nothing to do, TRUE.
BOOL write_profile_batch(const ProfileWrite* writes, size_t count, LPCSTR file_name);
}  // namespace crt

// For tests: called by every write once the new contents are in the
// temporary file and synced, before that file replaces the old one.
typedef void (*ProfileWriteHook)(const char* temporary_path);
void SetProfileWriteHookForTesting(ProfileWriteHook hook);
