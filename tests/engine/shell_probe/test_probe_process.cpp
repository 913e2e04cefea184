// The shell's exit status as the launcher reads it.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"

// Runs the probe with the command `exit -1`, waits for it to end and reads its exit code. The code
// arrives as an unsigned DWORD, 0xFFFFFFFF, which the cast to int32_t turns back into -1.
TEST(ProbeProcess, ExitMinusOneReadsAsMinusOne) {
    std::string command_line = "exit -1";
    STARTUPINFOA startup{};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(KORVALE_SHELL_PROBE, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(static_cast<int32_t>(code), -1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
