// The fixed clock reads its variable once, in the process that uses it, so
// these cases run the test binary again as a child with the variable set.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/clock.h"

namespace {

std::string SelfPath() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    return path;
}

std::string RunSelf(const std::string& environment, const std::string& filter) {
    std::string command = environment + " '" + SelfPath() + "' --gtest_filter=" + filter +
                          " --gtest_also_run_disabled_tests 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[512];
    while (pipe && fgets(chunk, sizeof chunk, pipe)) output += chunk;
    if (pipe) pclose(pipe);
    return output;
}

}  // namespace

// Runs only as a child of the cases below.
TEST(ClockChild, DISABLED_PrintClock) {
    DWORD start = timeGetTime();
    FixedClockOnPresent();
    printf("enabled=%d start=%u after=%u\n", FixedClockEnabled() ? 1 : 0, start, timeGetTime());
}

TEST(ClockEnvironment, VariableSwitchesTheFixedClockOn) {
    std::string output = RunSelf("KORVALE_FIXED_FRAME_MS=16", "ClockChild.DISABLED_PrintClock");
    EXPECT_NE(output.find("enabled=1 start=65536 after=65552"), std::string::npos) << output;
}

TEST(ClockEnvironment, BadValuesAreReportedAndTheRealClockIsUsed) {
    for (const char* bad : {"0", "1001", "abc", "16ms", "-5", "\"\""}) {
        std::string output =
            RunSelf(std::string("KORVALE_FIXED_FRAME_MS=") + bad, "ClockChild.DISABLED_PrintClock");
        EXPECT_NE(output.find("enabled=0"), std::string::npos) << bad << ": " << output;
        EXPECT_NE(output.find("KORVALE_FIXED_FRAME_MS"), std::string::npos) << bad << ": " << output;
    }
}
