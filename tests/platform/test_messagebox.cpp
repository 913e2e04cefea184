/*
 * Checks what MessageBoxA prints and returns when nobody can answer the box. The fixture records
 * the variables involved, clears the KORVALE_ ones before the test body and restores everything
 * afterwards. Each test sets up one state of the environment and then calls Show, which captures
 * standard error around one box and returns the button together with the printed text.
 */
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/messagebox.h"

extern char** environ;

namespace {

// Saves the variables that decide whether a box can be shown, and puts them
// back; every test starts without KORVALE_ variables.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> names = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
        // Names are collected first and unset later, because unsetenv changes the environ array
        // that this loop walks. An entry KORVALE_A=1 is stored as KORVALE_A.
        for (char** variable = environ; *variable; ++variable) {
            if (strncmp(*variable, "KORVALE_", 8) == 0) names.emplace_back(*variable, strcspn(*variable, "="));
        }
        for (const std::string& name : names) {
            const char* value = getenv(name.c_str());
            saved_.push_back({name, value != nullptr, value ? value : ""});
        }
        // Index 3 skips the three fixed display names, which stay as found until a test sets them.
        for (size_t i = 3; i < names.size(); ++i) unsetenv(names[i].c_str());
    }
    void TearDown() override {
        for (const Saved& variable : saved_) {
            if (variable.present) setenv(variable.name.c_str(), variable.value.c_str(), 1);
            else unsetenv(variable.name.c_str());
        }
    }
    // The result of one box and what it printed.
    static std::pair<int, std::string> Show(const char* text, const char* caption, UINT type) {
        ::testing::internal::CaptureStderr();
        int result = MessageBoxA(nullptr, text, caption, type);
        return {result, ::testing::internal::GetCapturedStderr()};
    }

    // A separate flag tells a variable that was set but empty from one that was absent, so
    // TearDown can restore either state.
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace

TEST_F(MessageBoxTest, HeadlessBoxesPrintAndReturnTheirDefaultButton) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(Show("text", nullptr, MB_OK), std::make_pair(IDOK, std::string("Error: text\n")));
    EXPECT_EQ(Show("Exit?", "Error", MB_YESNO).first, IDYES);
    // MB_DEFBUTTON2 moves the default from Yes to No, so the same question now yields IDNO.
    EXPECT_EQ(Show("Exit?", "Error", MB_YESNO | MB_DEFBUTTON2).first, IDNO);
    EXPECT_EQ(Show("Error, can't init DirectDraw", "DirectX Error", MB_OK),
              std::make_pair(IDOK, std::string("DirectX Error: Error, can't init DirectDraw\n")));
    EXPECT_EQ(Show("line one\nline two", "Error", MB_OK).second, "Error: line one\nline two\n");
    EXPECT_EQ(Show(nullptr, nullptr, MB_OK).second, "Error: \n");
}

TEST_F(MessageBoxTest, EveryWayOfBeingHeadlessAnswersAtOnce) {
    // The dummy driver decides even though DISPLAY is set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("DISPLAY", ":0", 1);
    EXPECT_EQ(Show("a", "b", MB_YESNO).first, IDYES);

    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(Show("a", "b", MB_YESNO | MB_DEFBUTTON2).first, IDNO);

    // A display, but a scripted run: nobody is there to answer.
    setenv("DISPLAY", ":0", 1);
    setenv("KORVALE_MESSAGE_TEST", "", 1);
    EXPECT_EQ(Show("a", "b", MB_OK).first, IDOK);
}

TEST_F(MessageBoxTest, ABoxThatCannotBeShownReturnsTheDefaultButton) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":987654", 1);  // no such X server
    // The text is searched, not compared whole, so other output around it is accepted.
    auto [result, printed] = Show("text", "caption", MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(result, IDNO);
    EXPECT_NE(printed.find("caption: text\n"), std::string::npos) << printed;
}
