// The input script (KORVALE_INPUT_SCRIPT): timed keyboard and mouse events
// for reproducible runs, one per line:
//   T down KEY | T up KEY | T press KEY [HOLD] | T text STRING
//   T move X Y | T mousedown B | T mouseup B | T click B [HOLD]
//   T wheel N | T focus out | T focus in | T close
// T is in milliseconds since the script was loaded and never decreases from
// one line to the next. KEY is a key name without "DIK_" in any case, or a
// decimal key code when it is not a name ("1" is the key 1, "05" the code 5).
// B is left, right, middle or x1. Blank lines and lines starting with '#'
// are skipped.
//
// A whole game's script holds one section per program that the launcher
// starts, in the order it starts them, each begun by a line
//   program NAME
// naming the program's file ("KR.VKX", "KRMAP.vkx", in any case). The
// launcher's n-th child reads the n-th section, whose times count from that
// program's own start; the lines before the first section belong to a
// process that is no child (the launcher itself). A script without sections
// is read whole by every process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input_event.h"

namespace platform_internal {

struct ScriptedEvent {
    DWORD due = 0;  // milliseconds after the script was loaded
    InputEvent event;  // its time is set when it is delivered
};

struct ScriptError {
    int line = 0;  // 0 when the fault is not on a line
    std::string message;
};

constexpr size_t kMaxScriptLineBytes = 1024;

// Which part of a script a process reads.
struct ScriptReader {
    int child = 0;  // the launcher's child number, 0 for a process that is no child
    std::string program;  // its file name, checked against the section's; empty: not checked
};

// Events in delivery order: a press or click also gives its release at
// T + HOLD. Keypad keys carry the script's NumLock state, which starts on and
// flips at each press of NUMLOCK.
// A section that is missing for the child, or that names another program,
// is an error: the game has left the path the script was written for.
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>* events, ScriptError* error,
                      const ScriptReader& reader = {});
bool LoadInputScript(const std::string& path, std::vector<ScriptedEvent>* events, ScriptError* error,
                     const ScriptReader& reader = {});

}  // namespace platform_internal
