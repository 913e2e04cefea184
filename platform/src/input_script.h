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

// Events in delivery order: a press or click also gives its release at
// T + HOLD. Keypad keys carry the script's NumLock state, which starts on and
// flips at each press of NUMLOCK.
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>* events, ScriptError* error);
bool LoadInputScript(const std::string& path, std::vector<ScriptedEvent>* events, ScriptError* error);

}  // namespace platform_internal
