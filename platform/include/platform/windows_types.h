// Base types and constants of the operating-system services the game calls.
// Declared once here; every other header of the platform layer uses them.
#pragma once

#include <cstdint>

// An int, not a C++ bool: any nonzero value means true, so test it directly or against FALSE
// rather than comparing it with TRUE.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
// Fixed at 32 bits, because a plain long is 64 bits wide on 64-bit Linux and would change the size
// of POINT, RECT and every other struct that holds a LONG.
typedef int32_t LONG;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef void* HANDLE;
// 16 bits wide, unlike Linux's 32-bit wchar_t, so L"..." literals do not fit it; u"..." literals
// do.
typedef char16_t WCHAR;

// The handle structs are declared but never defined here, which makes each handle a distinct
// pointer type: passing an HWND as an HINSTANCE does not compile. HANDLE and HGDIOBJ are void* and
// have no such check.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// All bits set, so a test for null does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Waits and priorities.
constexpr DWORD STILL_ACTIVE = 259;
// Has the same bits as WAIT_FAILED; INFINITE is a timeout passed in, WAIT_FAILED a result handed
// back.
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_IDLE = -15;
// Lies far outside the priorities above, -15 to 15, so it cannot be mistaken for one.
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;

// Errors.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NOT_OWNER = 288;

// File opens.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;

// Message boxes.
constexpr UINT MB_OK = 0;
constexpr UINT MB_YESNO = 4;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// 100 ns units since 1601-01-01 UTC.
struct FILETIME {
    // The full count is (high << 32) | low; high 1 and low 0 make 4294967296 units, about 429.5
    // seconds. The struct is only aligned for 32-bit fields, so join the halves by arithmetic, not
    // by a pointer cast.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;  // 1-12
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Opaque to callers; the platform keeps a recursive lock behind it.
struct CRITICAL_SECTION {
    void* impl;
};

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize;
    DWORD dwXCountChars, dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

// --- Window messages and the user-interface services ---
// Pointer-sized message parameters; HRESULT and LONG stay 32 bits wide.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef WORD ATOM;

struct HICON__;
typedef HICON__* HICON;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HMENU__;
typedef HMENU__* HMENU;
typedef void* HGDIOBJ;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// The result is unsigned: a coordinate of -1 comes out as 65535 and needs a cast to int16_t to be
// negative again.
#define LOWORD(value) (static_cast<WORD>(static_cast<uintptr_t>(value) & 0xFFFFu))
#define HIWORD(value) (static_cast<WORD>((static_cast<uintptr_t>(value) >> 16) & 0xFFFFu))
// Each half is cut to 16 bits first, so a negative low half cannot spill into the high one:
// MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(low, high) \
    (static_cast<DWORD>(static_cast<WORD>(low)) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16))
// Widened from an unsigned DWORD, so on 64-bit builds the upper 32 bits are zero, even when the
// high half is negative.
#define MAKELPARAM(low, high) (static_cast<LPARAM>(MAKELONG(low, high)))
#define MAKEWPARAM(low, high) (static_cast<WPARAM>(MAKELONG(low, high)))
// Signed, because the wheel turns both ways: a high word of 0xFF88 gives -120.
#define GET_WHEEL_DELTA_WPARAM(wParam) (static_cast<int16_t>(HIWORD(wParam)))

// COM-style results.
constexpr HRESULT S_OK = 0;
// A success code that is not zero: test results by sign, not against S_OK alone.
constexpr HRESULT S_FALSE = 1;
