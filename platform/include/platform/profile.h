// Private-profile (INI) files. Every write replaces the file atomically.
#pragma once

#include "platform/windows_types.h"

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                               LPCSTR file_name);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file_name);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name);

// For tests: called by every write once the new contents are in the
// temporary file and synced, before that file replaces the old one.
typedef void (*ProfileWriteHook)(const char* temporary_path);
void SetProfileWriteHookForTesting(ProfileWriteHook hook);
