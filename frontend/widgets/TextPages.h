// The menus' text pages: blocks between a "TextBegin" and a "TextEnd" line
// in text files, read into fixed buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t kPageTextSize = 2048;
constexpr uint32_t kKeyPageLineCount = 13;
constexpr size_t kKeyPageLineSize = 255;

// The page texts, empty at process start.
struct PageTextBuffers {
    char PageText[kPageTextSize] = {};   // intro, option pages, vehicle sheet title
    char PageText2[kPageTextSize] = {};  // help text, overview, vehicle text
    char PageText3[kPageTextSize] = {};  // second help text, testimony
    char KeyPageLines[kKeyPageLineCount][kKeyPageLineSize] = {};  // the key page's labels
};
extern PageTextBuffers PageTexts;
void ResetPageTexts();

// Reads the next block of the file into out: lines are skipped until one
// whose first blank-delimited word is "TextBegin"; the lines after it, line
// ends included, are the text until a line whose first word is "TextEnd" or
// the end of the file. The text holds at most 16383 characters and out at
// most out_size - 1 and a zero; the rest is dropped. Empty when no block
// begins. Consecutive calls read consecutive blocks.
void ReadTextPage(char* out, size_t out_size, FILE* file);

// True when the name is a regular file (after the resolver).
bool IsPageFile(const char* path);
// Reads consecutive blocks of the file into the buffers, in order. A file
// that is missing, or is no regular file, leaves every buffer as it was;
// false then.
bool ReadTextPageFile(const char* path, char* const* buffers, const size_t* sizes, uint32_t count);
// The whole file (no blocks) into out, at most out_size - 1 characters and
// a zero; a missing file leaves out as it was.
bool ReadWholeTextFile(const char* path, char* out, size_t out_size);

// A page reads its file when its marker differs from the value it shows:
// true then, and the marker holds that value from now on, whether the file
// can be read or not (-1 in the marker forces a reading).
bool PageTextIsStale(int32_t* marker, int32_t shown);
