// The engine's error log, fatal assertion and data-file helpers.
#pragma once

#include <cstdio>

// Null unless an application opens a log; reports are dropped without one.
extern FILE* EngineLog;

// printf-style; callers pass one (LogError) or two (LogError2) arguments.
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError2(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Stops the program at once on data the engine does not support.
[[noreturn]] void TriggerAssertFault();

// Opens through the platform's resolver; null and a report on failure.
FILE* OpenDataFile(const char* name, const char* mode);
// Closes, nulls the handle and returns the close result (EOF for null).
int CloseDataFile(FILE** file);

// The string readers' working buffer: at most 16383 characters and the zero.
constexpr int kStringBufferSize = 16384;

// One blank-delimited word as a new[] string; "" at end of file.
char* ReadTextString(FILE* file);
// Bytes up to and including the first zero as a new[] string.
char* ReadBinaryString(FILE* file);
