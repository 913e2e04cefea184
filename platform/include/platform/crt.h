// The C runtime as the game expects it: the 15-bit rand, and file opens that
// go through the case-insensitive resolver with the Windows text mode.
#pragma once

#include <cstdio>
#include <string_view>
#include <sys/stat.h>

namespace crt {

constexpr int RandMax = 32767;
// state = state * 214013 + 2531011; result (state >> 16) & 0x7FFF. Per thread, starts at 1.
int rand();
void srand(unsigned seed);

// A mode without "b" is text mode: "\n" is written as "\r\n", and "\r\n" reads as "\n".
// Returns null for a folder, a null name or a null mode.
FILE* fopen(const char* name, const char* mode);
int stat(const char* name, struct ::stat* out);
// Low-level binary read-only open; returns a descriptor or -1.
int open_read(const char* name);

// Replaces the named file whole (created when missing): the bytes go into a
// temporary file beside it, are synced, and take its place in one rename.
// In text mode (the default) each "\n" is written as "\r\n", as a "wt"
// stream writes it. False on any failure, with the old file left whole; a
// symbolic link is followed to the file it names, and a folder of that name
// is never replaced.
bool write_file_atomically(const char* name, std::string_view bytes, bool text_mode = true);

// For tests: called by every write_file_atomically once the new contents
// are in the temporary file and synced, before it replaces the old file.
typedef void (*AtomicWriteHook)(const char* temporary_path);
void SetAtomicWriteHookForTesting(AtomicWriteHook hook);

// For tests: called with the name of every open for reading (fopen in a
// read mode, open_read) that fails because the file is not there, so that a
// check can name each file a program asks for and the folder lacks.
typedef void (*MissingFileHook)(const char* name);
void SetMissingFileHookForTesting(MissingFileHook hook);

// The C runtime's _mkdir: the parent is resolved as for any open and the
// last component is made as given (0777 under the umask). 0 when it is made
// or a folder of that name, in any case, already exists; -1 with errno
// otherwise (EEXIST when a file holds the name).
int mkdir(const char* name);

}  // namespace crt
