// The platform numbers the children that a process starts with CreateProcessA:
// the n-th child (from 1) finds KORVALE_CHILD_NUMBER=n in the environment it
// inherits. A whole game's input script and its frame capture use it to tell
// the runs of one program apart (the launcher starts the front end and the
// battle program many times, each time afresh).
#pragma once

#include <string>
#include <vector>

namespace platform_internal {

constexpr char kChildNumberVariable[] = "KORVALE_CHILD_NUMBER";
constexpr int kMaxChildNumber = 999999;

// This process's own number, 0 when it was not started so (or the value is
// not a number from 1 to kMaxChildNumber).
int ChildNumber();

// The environment a child inherits, with its number: `own` (the process's
// "NAME=value" entries) without any KORVALE_CHILD_NUMBER, and that number
// added.
std::vector<std::string> NumberedChildEnvironment(char** own, int number);

// The executable's file name ("KR.VKX"), "program" when it cannot be read.
std::string ExecutableName();

}  // namespace platform_internal
