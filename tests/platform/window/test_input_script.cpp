// The input script's lines, their order, and every kind of bad line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input_script.h"

using namespace platform_internal;

namespace {

// EXPECT rather than ASSERT, since ASSERT macros return without a value and cannot stand in a
// function that returns one. A script that fails to parse therefore still reaches the caller's
// comparison, with its line and message already reported.
std::vector<ScriptedEvent> Parse(const std::string& text) {
    std::vector<ScriptedEvent> events;
    ScriptError error;
    EXPECT_TRUE(ParseInputScript(text, &events, &error)) << "line " << error.line << ": " << error.message;
    return events;
}

// One line per event: due, kind and its fields.
std::string Describe(const std::vector<ScriptedEvent>& events) {
    std::string text;
    for (const ScriptedEvent& scripted : events) {
        const InputEvent& e = scripted.event;
        // The due time comes before the switch and the newline after it, so a kind without a case
        // would still show up as a line with just its time.
        text += std::to_string(scripted.due) + " ";
        switch (e.kind) {
            // The usual state is left unmarked: " off" appears when NumLock is off and, for a
            // pointer, " window" when the position is not in client pixels.
            case InputEventKind::KeyDown: text += "down " + std::to_string(e.dik) + (e.numlock_on ? "" : " off"); break;
            case InputEventKind::KeyUp: text += "up " + std::to_string(e.dik) + (e.numlock_on ? "" : " off"); break;
            case InputEventKind::Text: text += "text [" + e.text + "]"; break;
            case InputEventKind::Pointer:
                text += "move " + std::to_string(e.x) + " " + std::to_string(e.y) + (e.in_client_pixels ? "" : " window");
                break;
            case InputEventKind::ButtonDown: text += "bdown " + std::to_string(static_cast<int>(e.button)); break;
            case InputEventKind::ButtonUp: text += "bup " + std::to_string(static_cast<int>(e.button)); break;
            case InputEventKind::Wheel: text += "wheel " + std::to_string(e.wheel); break;
            case InputEventKind::Focus: text += e.on ? "focus in" : "focus out"; break;
            case InputEventKind::Minimize: text += "minimize"; break;
            case InputEventKind::Close: text += "close"; break;
        }
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(InputScript, EveryVerb) {
    // A key may be a name in either case or a decimal code, and the name wins: "1" is the key 1
    // with code 2, while "05" is code 5. Spaces and tabs in runs separate fields, a carriage
    // return at the end is dropped, and the last line needs no newline. Text starts after the one
    // separator that follows its verb, so the second space and the trailing one belong to it.
    const std::string script =
        "# a comment\n"
        "\n"
        "   \t \n"
        "0 down PRIOR\n"
        "5 up prior\n"
        "10 press RControl 30\n"
        "20 press 1\n"
        "20 down 05\n"
        "25 text  h\xC3\xA9 llo \n"
        "30 move -32768 32767\n"
        "40 mousedown left\n"
        "45 mouseup right\n"
        "50 click middle 100\n"
        "50 click x1\n"
        "60 wheel -2\n"
        "60 wheel 200\n"
        "70 focus out\n"
        "70\tfocus   in\r\n"
        "80 close\n"
        "90 down 255";
    // Events come out by due time, not by line. "10 press RControl 30" puts the release at 10 + 30
    // = 40, ahead of the "40 mousedown" written further down, and "50 click middle 100" releases
    // at 150, after the last line. Without a hold, both halves fall on the same time, the press
    // first. A wheel notch counts 120, so -2 gives -240.
    EXPECT_EQ(Describe(Parse(script)),
              "0 down 201\n"
              "5 up 201\n"
              "10 down 157\n"
              "20 down 2\n"
              "20 up 2\n"
              "20 down 5\n"
              "25 text [ h\xC3\xA9 llo ]\n"
              "30 move -32768 32767\n"
              "40 up 157\n"
              "40 bdown 0\n"
              "45 bup 1\n"
              "50 bdown 2\n"
              "50 bdown 3\n"
              "50 bup 3\n"
              "60 wheel -240\n"
              "60 wheel 24000\n"
              "70 focus out\n"
              "70 focus in\n"
              "80 close\n"
              "90 down 255\n"
              "150 bup 2\n");
}

// The flip takes effect on the NUMLOCK press itself, so that event already reads " off", and the
// keys after it carry the new state until the next press. The press at 11 comes while the key is
// still down and must not flip back, or the keypad press at 20 would read as on.
TEST(InputScript, NumLockStartsOnAndFlipsAtEachPress) {
    EXPECT_EQ(Describe(Parse("0 press NUMPAD0\n"
                             "10 down NUMLOCK\n"
                             "11 down NUMLOCK\n"  // a repeat: no flip
                             "12 up NUMLOCK\n"
                             "20 press NUMPAD0\n"
                             "30 press NUMLOCK\n"
                             "40 press NUMPAD0\n")),
              "0 down 82\n0 up 82\n"
              "10 down 69 off\n11 down 69 off\n12 up 69 off\n"
              "20 down 82 off\n20 up 82 off\n"
              "30 down 69\n30 up 69\n"
              "40 down 82\n40 up 82\n");
}

TEST(InputScript, BadLinesNameTheirLine) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    // "0 text " is 7 bytes, so 1018 more make 1025. The newline is not counted against the limit.
    const std::string long_line = "0 text " + std::string(1018, 'x');  // 1025 bytes
    const std::string longest_line = "0 text " + std::string(1017, 'x');  // 1024 bytes: fine
    // Keys match in either case but button names do not, so "Left" is refused. A key code runs
    // from 1 to 255, and a time too long for any integer type gets the same range message as one
    // just past the limit. A time may equal the one before it but not fall below it, and a text of
    // no characters is a missing field.
    const Case cases[] = {
        {"0 down A\n1 jump A\n", 2, "unknown verb \"jump\""},
        {"0 down A\n\n0 down FOO\n", 3, "unknown key \"FOO\""},
        {"0 down DIK_A\n", 1, "unknown key \"DIK_A\""},
        {"0 down 256\n", 1, "unknown key \"256\""},
        {"0 down 00\n", 1, "unknown key \"00\""},
        {"0 down -3\n", 1, "unknown key \"-3\""},
        {"0 click thumb\n", 1, "unknown button \"thumb\""},
        {"0 mousedown Left\n", 1, "unknown button \"Left\""},
        {"x down A\n", 1, "time \"x\" is not a number from 0 to 2147483647"},
        {"2147483648 down A\n", 1, "time \"2147483648\" is not a number from 0 to 2147483647"},
        {"-1 down A\n", 1, "time \"-1\" is not a number from 0 to 2147483647"},
        {"99999999999999999999 down A\n", 1, "time \"99999999999999999999\" is not a number from 0 to 2147483647"},
        {"0 move 32768 0\n", 1, "coordinate \"32768\" is not a number from -32768 to 32767"},
        {"0 move 0 -32769\n", 1, "coordinate \"-32769\" is not a number from -32768 to 32767"},
        {"0 move 1.5 0\n", 1, "coordinate \"1.5\" is not a number from -32768 to 32767"},
        {"0 wheel 201\n", 1, "notches \"201\" is not a number from -200 to 200"},
        {"0 press A 60001\n", 1, "hold \"60001\" is not a number from 0 to 60000"},
        {"0 click left -1\n", 1, "hold \"-1\" is not a number from 0 to 60000"},
        {"10 down A\n9 up A\n", 2, "time 9 is before the previous line's 10"},
        {"0 down\n", 1, "missing field"},
        {"0\n", 1, "missing field"},
        {"0 move 5\n", 1, "missing field"},
        {"0 text\n", 1, "missing field"},
        {"0 text \n", 1, "missing field"},
        {"0 focus\n", 1, "missing field"},
        {"0 down A B\n", 1, "extra field \"B\""},
        {"0 press A 5 6\n", 1, "extra field \"6\""},
        {"0 close now\n", 1, "extra field \"now\""},
        {"0 wheel 1 2\n", 1, "extra field \"2\""},
        {"0 focus away\n", 1, "focus is \"in\" or \"out\", not \"away\""},
        {nullptr, 2, "line longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        const std::string script = c.script ? std::string(c.script) : longest_line + "\n" + long_line + "\n";
        // Cut to 40 characters, or the long-line case would print about 2 KB with a failure.
        SCOPED_TRACE(script.substr(0, 40));
        std::vector<ScriptedEvent> events;
        ScriptError error;
        EXPECT_FALSE(ParseInputScript(script, &events, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
        // A failure leaves no events behind, even when good lines came before the bad one.
        EXPECT_TRUE(events.empty());
    }
}

TEST(InputScript, LoadingAMissingOrUnreadableFileFails) {
    std::vector<ScriptedEvent> events;
    ScriptError error;
    EXPECT_FALSE(LoadInputScript("/nonexistent/input.txt", &events, &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.message.find("cannot be read"), std::string::npos);
    // On Linux a folder can be opened for reading and fails at the first read, so this takes
    // another path than the missing file.
    EXPECT_FALSE(LoadInputScript("/", &events, &error));  // a folder
    EXPECT_EQ(error.message.find("cannot be read"), 0u);

    // A writable array, because mkstemp replaces the X's in place with the name it chose.
    char path[] = "/tmp/korvale_script_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // fdopen takes over the descriptor, so fclose below closes it too. That close also flushes the
    // line, which must happen before the file is loaded.
    FILE* file = fdopen(fd, "w");
    fputs("0 press A\n", file);
    fclose(file);
    EXPECT_TRUE(LoadInputScript(path, &events, &error));
    // A press without a hold is two events, down and up.
    EXPECT_EQ(events.size(), 2u);
    remove(path);
}

// A whole game's script: one section per child of the launcher, in the order
// it starts them, each with its own times; the launcher itself reads what
// comes before the first section.
TEST(InputScript, EachChildOfTheLauncherReadsItsOwnSection) {
    const std::string script =
        "0 focus in\n"
        "program KR.VKX\n"
        "100 press A 20\n"
        "program krmap.vkx\n"
        "# times start afresh in each section\n"
        "50 click left 10\n"
        "program KR.VKX\n"
        "0 close\n";
    struct Case {
        int child;
        const char* program;
        const char* events;
    };
    // The child's number picks the section and the name is then checked without regard to case.
    // KR.VKX has two sections: child 1 gets the key press and child 3 the close. The click at 50
    // is valid after the press at 100 because the times restart.
    const Case cases[] = {
        {0, "launcher", "0 focus in\n"},
        {1, "KR.VKX", "100 down 30\n120 up 30\n"},
        {2, "KRMAP.vkx", "50 bdown 0\n60 bup 0\n"},
        {3, "kr.vkx", "0 close\n"},
        {2, "", "50 bdown 0\n60 bup 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        std::vector<ScriptedEvent> events;
        ScriptError error;
        EXPECT_TRUE(ParseInputScript(script, &events, &error, ScriptReader{c.child, c.program})) << error.message;
        EXPECT_EQ(Describe(events), c.events);
    }

    // A script without sections is every process's.
    std::vector<ScriptedEvent> events;
    ScriptError error;
    // With sections present, a number beyond the last one would be an error; here it does not
    // matter.
    EXPECT_TRUE(ParseInputScript("0 close\n", &events, &error, ScriptReader{4, "KRMAP.vkx"}));
    EXPECT_EQ(Describe(events), "0 close\n");
}

// The game has left the path the script was written for: the child's section
// is missing or names another program. Bad lines fail in every section.
TEST(InputScript, AMissingOrForeignSectionOrABadLineAnywhereFails) {
    const std::string script = "program KR.VKX\n0 close\nprogram KRMAP.vkx\n0 close\n";
    struct Case {
        std::string script;
        ScriptReader reader;
        int line;
        const char* message;
    };
    // A missing section has no line to blame and reports 0; a foreign one reports its "program"
    // line. In the last case 5 may follow 10 across the section start, but 3 after 5 fails,
    // although the launcher reads just the first line.
    const Case cases[] = {
        {script, {3, "KR.VKX"}, 0, "no section for child number 3 (the script has 2)"},
        {script, {2, "KR.VKX"}, 3, "section 2 is for KRMAP.vkx, not KR.VKX"},
        {script + "program\n", {1, "KR.VKX"}, 5, "a section names one program: \"program NAME\""},
        {script + "program A B\n", {1, "KR.VKX"}, 5, "a section names one program: \"program NAME\""},
        {script + "5 jump\n", {1, "KR.VKX"}, 5, "unknown verb \"jump\""},
        {"10 close\nprogram KR.VKX\n5 close\n3 close\n", {0, "launcher"}, 4, "time 3 is before the previous line's 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<ScriptedEvent> events;
        ScriptError error;
        EXPECT_FALSE(ParseInputScript(c.script, &events, &error, c.reader));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
        EXPECT_TRUE(events.empty());
    }
}
