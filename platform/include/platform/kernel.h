// Kernel services: handles, threads, events, mutexes, critical sections,
// waits, processes, errors and process exit.
#pragma once

#include <cstddef>

#include "platform/windows_types.h"

// --- Handles and errors ---
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
void SetLastError(DWORD error);

// Flushes every C stream and ends the process at once with code & 0xFF.
// Callable from any thread; static destructors never run.
[[noreturn]] void ExitProcess(UINT code);

// --- Threads ---
// Only flags 0; stack size 0 is the default. The handle is signalled when
// the thread ends, and the routine's result is its exit code.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, size_t stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* thread_id);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// Cooperative: the target ends at its current or next platform wait or Sleep,
// unwound by a private exception that only the platform's thread start
// catches. Thread code must therefore neither swallow it with catch (...)
// nor be noexcept. Returns TRUE once the target has ended.
BOOL TerminateThread(HANDLE thread, DWORD exit_code);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);
DWORD GetCurrentThreadId();

// --- Events and mutexes ---
// A name already in use in this process gives a new handle to that event and
// ERROR_ALREADY_EXISTS. Names are case-sensitive.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD SYNCHRONIZE = 0x00100000;

// Recursive for its owner. Only unnamed mutexes: a name gives null. A thread
// that ends while owning one releases it, and the next owner's wait gives
// WAIT_ABANDONED.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initial_owner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Events, mutexes, threads and processes.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// --- Critical sections (recursive) ---
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
// Deleting a section that the caller holds releases it fully first.
void DeleteCriticalSection(CRITICAL_SECTION* section);

// --- Processes ---
// The program is resolved against the working directory (never on PATH);
// no handle is inherited. Only inherit FALSE and flags 0 or NORMAL_PRIORITY_CLASS.
BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES process_security,
                    LPSECURITY_ATTRIBUTES thread_security, BOOL inherit_handles, DWORD creation_flags,
                    LPVOID environment, LPCSTR current_directory, STARTUPINFOA* startup_info,
                    PROCESS_INFORMATION* process_information);
// Never blocks. STILL_ACTIVE while the child runs; 255 reads as -1, and a
// child killed by a signal as -1.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code);
// The program's arguments after argv[0], joined with single blanks.
LPSTR GetCommandLineA();

// --- Code pages ---
constexpr UINT CP_ACP = 0;
constexpr int MAX_PATH = 260;
// CP_ACP maps each byte to the code point of the same value. A count of -1
// converts up to and including the zero. With wide_count 0 the result is the
// length needed; too small a buffer gives 0 and ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_count, WCHAR* wide,
                        int wide_count);
