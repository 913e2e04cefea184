// "./leveldata.txt", the hand-over between the front end and the battle
// program: the mission number, the score and the outcome as decimal lines,
// CR LF on disk. The battle program reads the first two values and writes
// all three (or, creating a missing file, the first two).
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kHandOverFile = "./leveldata.txt";

// Reads "%d\n%u" into the values when the file opens; a value that does not
// read keeps what it held. False when the file cannot be opened.
bool ReadHandOverFile(int32_t* mission, uint32_t* score);

// The file's text as the program writes it ("\n" line ends, no end after
// the last value).
std::string HandOverText(int32_t mission, uint32_t score);
std::string HandOverText(int32_t mission, uint32_t score, uint32_t outcome);

// Replaces the file whole; false, with the old file left as it was, when
// the write fails.
bool WriteHandOverFile(int32_t mission, uint32_t score);
bool WriteHandOverFile(int32_t mission, uint32_t score, uint32_t outcome);
