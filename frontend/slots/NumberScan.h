// The reader of the small number files the front end shares with the battle
// program and keeps itself (the hand-over and the save slots): a sequence of
// integers as the C runtime's "%i" reads them, separated by white space.
#pragma once

#include <cstddef>
#include <cstdint>

// Only the start of a file is read, so that a file of any size reads in
// bounded time; numbers past it are not there.
constexpr size_t kNumberFileReadLimit = 4096;

// Reads up to count integers from the text into fields and returns how many
// were read. Each skips white space, takes an optional sign, then reads
// hexadecimal after "0x" or "0X" and a hex digit, octal after a leading "0",
// decimal otherwise. Digits wrap at 32 bits (the bits of an unsigned value
// read back as the same bits). The first field without a digit ends the
// scan; it and the ones after it keep their values. When fits is given,
// fits[k] tells for each field read whether the number written lies in the
// signed 32-bit range, so that the field holds that number itself and not
// the low bits of a larger one.
uint32_t ScanNumbers(const char* text, size_t size, int32_t* fields, uint32_t count, bool* fits = nullptr);

// The same on the first kNumberFileReadLimit bytes of the named file, opened
// in text mode. -1 when the file does not open (missing, or a folder); the
// fields are then untouched.
int32_t ScanNumberFile(const char* name, int32_t* fields, uint32_t count, bool* fits = nullptr);
