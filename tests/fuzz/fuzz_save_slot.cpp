// The number files of the front end on any bytes: the slot's two numbers and
// the hand-over's three, as the scans read them. What was read, written by
// the front end's own formatters and read again, must be what was read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/slots/LevelHandOver.h"
#include "frontend/slots/NumberScan.h"
#include "frontend/slots/SaveSlots.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_save_slot: %s\n", what);
    std::abort();
}

// The text as the text-mode writer puts it on disk, read back through the
// text-mode reader: the CR LF pairs come back as the line ends.
uint32_t Reread(const std::string& text, int32_t* fields, uint32_t count) {
    return ScanNumbers(text.data(), text.size(), fields, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const size_t scanned = size < kNumberFileReadLimit ? size : kNumberFileReadLimit;

    int32_t slot[2] = {0, 0};
    if (ScanNumbers(text, scanned, slot, 2) == 2) {
        int32_t again[2] = {0, 0};
        Check(Reread(FormatSaveSlot(slot[0], slot[1]), again, 2) == 2, "a written slot reads two numbers");
        Check(again[0] == slot[0] && again[1] == slot[1], "a written slot reads back as written");
    }

    int32_t hand_over[3] = {1, 0, 0};
    const uint32_t read = ScanNumbers(text, scanned, hand_over, 3);
    Check(read <= 3, "at most three values");
    const LevelHandOverValues values{hand_over[0], hand_over[1], hand_over[2]};
    int32_t again[3] = {0, 0, 0};
    Check(Reread(FormatLevelHandOver(values), again, 3) == 3, "a written hand-over reads three values");
    Check(again[0] == values.mission && again[1] == values.score && again[2] == values.Outcome,
          "a written hand-over reads back as written");
    return 0;
}
