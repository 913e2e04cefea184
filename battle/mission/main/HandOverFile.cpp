/*
 * Passes the mission number, score and outcome between two programs through one small text file.
 * Both writers build the whole text first and replace the file in a single call, while the reader
 * takes just the first two values.
 */
#include "battle/mission/main/HandOverFile.h"

#include <cstdio>

#include "platform/crt.h"

bool ReadHandOverFile(int32_t* mission, uint32_t* score) {
    FILE* file = crt::fopen(kHandOverFile, "rt");
    if (!file) return false;
    // Plain int and unsigned match what "%d" and "%u" store.
    int read_mission = *mission;
    unsigned read_score = *score;
    // fscanf stores only the values it converts: one that does not read
    // keeps what it held.
    [[maybe_unused]] const int converted = fscanf(file, "%d\n%u", &read_mission, &read_score);
    *mission = read_mission;
    *score = read_score;
    fclose(file);
    return true;
}

std::string HandOverText(int32_t mission, uint32_t score) {
    char text[64];
    snprintf(text, sizeof text, "%d\n%u", mission, score);
    return text;
}

std::string HandOverText(int32_t mission, uint32_t score, uint32_t outcome) {
    char text[64];
    // At most 11 + 1 + 10 + 1 + 10 = 33 characters, so 64 bytes never cut it.
    snprintf(text, sizeof text, "%d\n%u\n%u", mission, score, outcome);
    return text;
}

bool WriteHandOverFile(int32_t mission, uint32_t score) {
    return crt::write_file_atomically(kHandOverFile, HandOverText(mission, score));
}

bool WriteHandOverFile(int32_t mission, uint32_t score, uint32_t outcome) {
    return crt::write_file_atomically(kHandOverFile, HandOverText(mission, score, outcome));
}
