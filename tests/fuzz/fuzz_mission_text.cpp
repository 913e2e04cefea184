// The mission text file: the bytes are read as a level's mission texts,
// then every record is queued and the queue run until it is empty, without
// a font or a sound bank. A frame time of 2^31 ms takes any display time
// through in at most two frames. Nothing may crash, leak or trip a
// sanitizer.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "battle/mission/objectives/MissionTexts.h"
#include "engine/display/DisplayDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheDisplay.frame_time = 0x80000000u;
    MissionTextSet set(nullptr, nullptr, nullptr);
    std::vector<uint8_t> copy(data, data + size);
    copy.push_back(0);  // fmemopen wants a non-empty buffer
    if (FILE* file = fmemopen(copy.data(), size, "r")) {
        set.Read(file);
        std::fclose(file);
    }
    for (const TextRecord& record : set.records) set.queue.Push(&record, set.font, set.bank);
    while (set.queue.Count() > 0) set.queue.Update();
    return 0;
}
