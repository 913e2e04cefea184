// The key-binding table: the "DEFKEYS" values, the defaults, unbinding and
// assigning, the names and row texts, and what the capture takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/AppShell.h"
#include "frontend/options/KeyBindings.h"
#include "frontend/options/KeyNames.h"
#include "key_codes.h"
#include "platform/profile.h"
#include "platform/scratch_folder.h"

namespace {

// All four fields count, so a half-cleared record such as {1, 54, 0, 0} does not pass for {1, 54,
// 1, 57}.
bool Same(const KeyBinding& a, const KeyBinding& b) {
    return a.device1 == b.device1 && a.code1 == b.code1 && a.device2 == b.device2 && a.code2 == b.code2;
}

// Same field order as a "DEFKEYS" value, so a failure prints as "1,200,1,17" and can be set beside
// the settings text.
std::string Show(const KeyBinding& b) {
    return std::to_string(b.device1) + "," + std::to_string(b.code1) + "," + std::to_string(b.device2) + "," +
           std::to_string(b.code2);
}

// The defaults as the table of bindings gives them.
const KeyBinding kDefaults[kKeyBindingCount] = {
    {1, 200, 1, 17}, {1, 208, 1, 31}, {1, 203, 1, 30}, {1, 205, 1, 32}, {2, 1, 1, 157}, {1, 201, 2, 3},
    {1, 209, 2, 4},  {1, 54, 1, 57},  {1, 28, 1, 19},  {1, 23, 1, 72},  {1, 37, 1, 80}, {1, 36, 1, 75},
    {1, 38, 1, 77},  {1, 2, 0, 0},    {1, 3, 0, 0},    {1, 4, 0, 0},    {1, 5, 0, 0},   {1, 46, 1, 82},
    {2, 2, 1, 58},   {1, 63, 0, 0},   {1, 67, 0, 0},
};

// Indices into the binding table. They must follow the order of KeyActions, which the list of key
// names in TheDefaultsButtonGivesTheTable pins down.
enum Action : uint32_t {
    MoveForward = 0,
    Shoot = 4,
    PreviousShellType = 5,
    NextShellType = 6,
    MachineGunToggle = 7,
    PHShell = 15,
    QuickSave = 19,
    QuickLoad = 20,
};

// LoadKeyBindings takes no path, so the tests that read settings need this fixture to put their
// own "conf.ini" where it looks.
class KeyBindingFile : public ScratchFolder {};

struct ParseCase {
    std::string value;
    // No input below yields 9 as a field, so a 9 here marks a field that the parser left alone.
    KeyBinding expected;  // from a record of 9, 9, 9, 9
};

}  // namespace

TEST_F(KeyBindingFile, KeyBindingParseReadsAtMostFourFieldsOf24Characters) {
    // A field is optional blanks, a sign and digits, and must end at a comma or the end of the
    // text. Otherwise parsing stops there and later fields keep their old values: "1 ,2" gives
    // only the 1. Numbers wrap modulo 2^32, so -1 becomes 4294967295 and 4294967297 becomes 1. In
    // the case with twenty zeros, "1," and the zeros fill 22 of the 24 characters; just "20" of
    // "200" is left, so the second field reads 20.
    const ParseCase cases[] = {
        {"1,200,1,17", {1, 200, 1, 17}},
        {"1,200", {1, 200, 9, 9}},
        {"x", {9, 9, 9, 9}},
        {"", {9, 9, 9, 9}},
        {"1 ,2", {1, 9, 9, 9}},
        {"1, 2,3,4", {1, 2, 3, 4}},
        {"  \t1,\t2,  3,4", {1, 2, 3, 4}},
        {"-1,0,0,0", {4294967295u, 0, 0, 0}},
        {"+7,-0,-4294967295,1", {7, 0, 1, 1}},
        {"4294967297,1,1,1", {1, 1, 1, 1}},
        {"99999999999999999999,2", {1661992959u, 2, 9, 9}},
        {"1," + std::string(20, '0') + "200,1,17", {1, 20, 9, 9}},
        {"1,200,1,17,5,garbage", {1, 200, 1, 17}},
        {"1,,2,3", {1, 9, 9, 9}},
        {"1,-,2,3", {1, 9, 9, 9}},
        {"1.5,2", {1, 9, 9, 9}},
        {"7x,1", {7, 9, 9, 9}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.value);
        // The Shoot line sits in another section on purpose: it would show up in table[Shoot] if
        // the lookup ignored section names.
        WriteFile("conf.ini", "[KQ]\r\nShoot=1,1,1,1\r\n[DEFKEYS]\r\nTurnLeft=" + c.value + "\r\n");
        KeyBinding table[kKeyBindingCount];
        for (KeyBinding& b : table) b = {9, 9, 9, 9};
        LoadKeyBindings(table);
        // Index 2 is TurnLeft, the one key written to the section.
        EXPECT_TRUE(Same(table[2], c.expected)) << Show(table[2]);
        // Keys missing from the section change nothing.
        EXPECT_TRUE(Same(table[Shoot], {9, 9, 9, 9})) << Show(table[Shoot]);
    }
}

TEST_F(KeyBindingFile, ASectionOfTheDefaultsReadsAsTheDefaults) {
    std::string file = "[DEFKEYS]\r\n";
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) {
        // The file is built from the default_value texts but checked against the numbers in
        // kDefaults, so a change to one without the other fails here.
        file += std::string(KeyActions[a].key) + "=" + KeyActions[a].default_value + "\r\n";
    }
    WriteFile("conf.ini", file);
    KeyBinding table[kKeyBindingCount] = {};
    LoadKeyBindings(table);
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) EXPECT_TRUE(Same(table[a], kDefaults[a])) << a;
    // Reading never writes.
    EXPECT_EQ(ReadFile("conf.ini"), file);
}

TEST_F(KeyBindingFile, NoFileLeavesEveryActionUnbound) {
    KeyBinding table[kKeyBindingCount] = {};
    // Without a file the defaults are not filled in; those come from ResetKeyBindings. Loading
    // does not create the file either.
    LoadKeyBindings(table);
    for (const KeyBinding& b : table) EXPECT_TRUE(Same(b, {0, 0, 0, 0}));
    EXPECT_FALSE(Exists("conf.ini"));
}

TEST(KeyBindingTable, TheDefaultsButtonGivesTheTable) {
    KeyBinding table[kKeyBindingCount];
    // Each field starts as 0x5A5A5A5A, so the reset must write the zeros of an empty second place
    // too, as in {1, 2, 0, 0}. A table that began zeroed would hide a skipped field.
    std::memset(table, 0x5A, sizeof table);
    ResetKeyBindings(table);
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) EXPECT_TRUE(Same(table[a], kDefaults[a])) << a;
    const char* keys[kKeyBindingCount] = {
        "MoveForward", "MoveBackward", "TurnLeft", "TurnRight", "Shoot", "PreviousShellType", "NextShellType",
        "MachineGunToggle", "AirRaid", "CannonUp", "CannonDown", "TurretLeft", "TurretRight", "APShell",
        "HEShell", "PHShell", "HVAPShell", "CameraViewToggle", "CenterTankView", "QuickSave", "QuickLoad"};
    for (uint32_t a = 0; a < kKeyBindingCount; ++a) EXPECT_STREQ(KeyActions[a].key, keys[a]);
}

TEST(KeyBindingTable, TheDefaultCodesAreThePlatformsKeys) {
    using platform_internal::DikFromName;
    // Holds each keyboard code of kDefaults under its platform name. The four mouse codes, such as
    // kDefaults[4].code1, are left out because DikFromName knows keys.
    const std::pair<const char*, uint32_t> keys[] = {
        {"UP", kDefaults[0].code1},    {"W", kDefaults[0].code2},       {"DOWN", kDefaults[1].code1},
        {"S", kDefaults[1].code2},     {"LEFT", kDefaults[2].code1},    {"A", kDefaults[2].code2},
        {"RIGHT", kDefaults[3].code1}, {"D", kDefaults[3].code2},       {"RCONTROL", kDefaults[4].code2},
        {"PRIOR", kDefaults[5].code1}, {"NEXT", kDefaults[6].code1},    {"RSHIFT", kDefaults[7].code1},
        {"SPACE", kDefaults[7].code2}, {"RETURN", kDefaults[8].code1},  {"R", kDefaults[8].code2},
        {"I", kDefaults[9].code1},     {"NUMPAD8", kDefaults[9].code2}, {"K", kDefaults[10].code1},
        {"NUMPAD2", kDefaults[10].code2}, {"J", kDefaults[11].code1},   {"NUMPAD4", kDefaults[11].code2},
        {"L", kDefaults[12].code1},    {"NUMPAD6", kDefaults[12].code2}, {"1", kDefaults[13].code1},
        {"2", kDefaults[14].code1},    {"3", kDefaults[15].code1},      {"4", kDefaults[16].code1},
        {"C", kDefaults[17].code1},    {"NUMPAD0", kDefaults[17].code2}, {"CAPITAL", kDefaults[18].code2},
        {"F5", kDefaults[19].code1},   {"F9", kDefaults[20].code1},
    };
    for (const auto& [name, code] : keys) EXPECT_EQ(DikFromName(name), code) << name;
    // Literal numbers, independent of kDefaults. They also keep lookalike keys apart: NUMPAD8 is
    // 72, while the arrow UP is 200.
    EXPECT_EQ(DikFromName("RCONTROL"), 157);
    EXPECT_EQ(DikFromName("PRIOR"), 201);
    EXPECT_EQ(DikFromName("NUMPAD8"), 72);
}

TEST(KeyBindingTable, BindingSpaceToShootTakesItFromTheMachineGun) {
    KeyBinding table[kKeyBindingCount];
    ResetKeyBindings(table);
    // Unbinding comes first because AssignKeyBinding sees one record and cannot clear the key
    // elsewhere; without it both actions would hold Space.
    EXPECT_TRUE(UnbindKey(table, 1, 57));
    AssignKeyBinding(table[Shoot], 1, 57);
    EXPECT_TRUE(Same(table[MachineGunToggle], {1, 54, 0, 0})) << Show(table[MachineGunToggle]);
    // Shoot was full with {2, 1, 1, 157}, so its second place moved to the first, Space took the
    // second, and Mouse1 was dropped.
    EXPECT_TRUE(Same(table[Shoot], {1, 157, 1, 57})) << Show(table[Shoot]);
    EXPECT_EQ(KeyBindingText(table[Shoot]), "<RControl> <Space> ");
    EXPECT_EQ(KeyBindingText(table[MachineGunToggle]), "<RShift> ");
}

// Without the unbinding, the full record would shift instead: adding W to {1, 200, 1, 17} would
// give {1, 17, 1, 17} and lose Up.
TEST(KeyBindingTable, AKeyOfTheActionItselfIsClearedThenAddedAgain) {
    KeyBinding table[kKeyBindingCount];
    ResetKeyBindings(table);
    // W, the secondary of "MoveForward", rebound to it.
    EXPECT_TRUE(UnbindKey(table, 1, 17));
    AssignKeyBinding(table[MoveForward], 1, 17);
    EXPECT_TRUE(Same(table[MoveForward], {1, 200, 1, 17})) << Show(table[MoveForward]);
    // Up, its primary: the free primary place takes it back.
    EXPECT_TRUE(UnbindKey(table, 1, 200));
    AssignKeyBinding(table[MoveForward], 1, 200);
    EXPECT_TRUE(Same(table[MoveForward], {1, 200, 1, 17})) << Show(table[MoveForward]);
}

TEST(KeyBindingTable, UnbindingTestsThePrimaryPairFirstAndStopsAtTheFirstAction) {
    KeyBinding table[kKeyBindingCount] = {};
    table[3] = {1, 30, 2, 1};
    table[5] = {2, 1, 1, 30};
    table[8] = {1, 30, 1, 30};
    // Table[3] holds Mouse1 second and table[5] holds it first. The lower action still wins, so
    // "primary first" applies within one action and not across the table.
    EXPECT_TRUE(UnbindKey(table, 2, 1));
    EXPECT_TRUE(Same(table[3], {1, 30, 0, 0}));
    EXPECT_TRUE(Same(table[5], {2, 1, 1, 30}));
    // One call clears one place. Key 30 sits in three actions, so successive calls reach table[3],
    // then table[5], then table[8].
    EXPECT_TRUE(UnbindKey(table, 1, 30));
    EXPECT_TRUE(Same(table[3], {0, 0, 0, 0}));
    EXPECT_TRUE(UnbindKey(table, 1, 30));
    EXPECT_TRUE(Same(table[5], {2, 1, 0, 0}));
    EXPECT_TRUE(UnbindKey(table, 1, 30));
    // Both places held key 30, and just the first was cleared; the second stays where it is and
    // does not move up.
    EXPECT_TRUE(Same(table[8], {0, 0, 1, 30}));
    // A key code and a mouse code of the same number are different bindings.
    EXPECT_FALSE(UnbindKey(table, 2, 30));
    EXPECT_TRUE(Same(table[8], {0, 0, 1, 30}));
}

TEST(KeyBindingTable, AssigningFillsTheFirstFreePlaceOrShifts) {
    KeyBinding b = {0, 0, 0, 0};
    AssignKeyBinding(b, 1, 10);
    EXPECT_TRUE(Same(b, {1, 10, 0, 0}));
    AssignKeyBinding(b, 2, 2);
    EXPECT_TRUE(Same(b, {1, 10, 2, 2}));
    // With both places taken, the older binding falls out: {1, 10, 2, 2} plus key 11 becomes {2,
    // 2, 1, 11}.
    AssignKeyBinding(b, 1, 11);
    EXPECT_TRUE(Same(b, {2, 2, 1, 11}));
    b = {0, 0, 1, 5};
    AssignKeyBinding(b, 1, 6);
    // A free first place is filled even when the second is taken, so the newer key then stands
    // ahead of the older one.
    EXPECT_TRUE(Same(b, {1, 6, 1, 5}));
}

TEST(KeyBindingTable, TheRowTexts) {
    struct TextCase {
        KeyBinding binding;
        const char* text;
    };
    // Device 1 looks the code up among the keys and device 2 among the mouse names; other devices
    // add no text, whatever their code. A code without a name still prints its brackets, as "<> ",
    // and a huge code must give that too instead of indexing past the names. Each entry ends in a
    // space, the last one included.
    const TextCase cases[] = {
        {{1, 200, 1, 17}, "<Up> <W> "},
        {{2, 1, 1, 157}, "<Mouse1> <RControl> "},
        {{1, 201, 2, 3}, "<Prior> <MWheel Up> "},
        {{2, 4, 2, 2}, "<MWheel Down> <Mouse2> "},
        {{0, 17, 0, 200}, ""},
        {{1, 255, 2, 5}, "<> <> "},
        {{1, 84, 2, 0}, "<> <> "},
        {{1, 4294967295u, 2, 4294967295u}, "<> <> "},
        {{7, 17, 1, 39}, "<Semicolor> "},
        {{1, 70, 3, 1}, "<SCroll> "},
        {{4294967295u, 1, 0, 0}, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(KeyBindingText(c.binding), c.text) << Show(c.binding);
    // Codes at both ends of the name tables give an empty string and not null. Code 11 is the key
    // labelled "0", not to be confused with code 0.
    EXPECT_STREQ(KeyName(0), "");
    EXPECT_STREQ(KeyName(1), "Escape");
    EXPECT_STREQ(KeyName(11), "0");
    EXPECT_STREQ(KeyName(112), "Dik_kana");
    EXPECT_STREQ(KeyName(221), "Apps");
    EXPECT_STREQ(KeyName(254), "");
    EXPECT_STREQ(KeyName(255), "");
    EXPECT_STREQ(MouseName(0), "");
    EXPECT_STREQ(MouseName(4), "MWheel Down");
    EXPECT_STREQ(MouseName(5), "");
}

// --- The capture, on a key state, the frame's event and the wheel ---

namespace {

// Builds one frame's input by chaining, as in Capture().Key(17).Find(). The input refers to this
// object's own keys array, so a copy would still look at the original's keys; the setters return a
// reference for that reason.
struct Capture {
    uint8_t keys[256] = {};
    KeyCaptureInput input{keys, false, 0, 0};
    Capture& Key(uint32_t code) {
        // The top bit means the key is down. The code must be below 256.
        keys[code] = 0x80;
        return *this;
    }
    Capture& Event(uint16_t code) {
        input.took_event = true;
        input.event_code = code;
        return *this;
    }
    Capture& Wheel(int64_t movement) {
        input.wheel_movement = movement;
        return *this;
    }
    // The action's current binding matters to the wheel tests alone, so the default is an empty
    // record.
    KeyCapture Find(const KeyBinding& action = {0, 0, 0, 0}) const { return FindKeyCapture(input, action); }
};

::testing::AssertionResult Binds(const KeyCapture& c, uint32_t device, uint32_t code) {
    // The kind is tested as well, so a ClearOnly result fails even if its device and code happen
    // to match.
    if (c.kind == KeyCaptureKind::Bind && c.device == device && c.code == code) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(c.kind) << " binding " << c.device << ","
                                         << c.code;
}

}  // namespace

TEST(KeyCapture, TakesTheLowestKeyThenTheButtonsThenTheWheel) {
    EXPECT_TRUE(Binds(Capture().Key(17).Key(30).Find(), 1, 17));  // W over A
    EXPECT_EQ(Capture().Key(1).Find().kind, KeyCaptureKind::Nothing);  // Escape alone
    // Escape is skipped without ending the scan, so a higher key held with it is still taken.
    EXPECT_TRUE(Binds(Capture().Key(1).Key(57).Find(), 1, 57));
    EXPECT_EQ(Capture().Key(255).Find().kind, KeyCaptureKind::Nothing);
    // 254 is the highest code that binds; 255 is left out.
    EXPECT_TRUE(Binds(Capture().Key(254).Find(), 1, 254));
    EXPECT_TRUE(Binds(Capture().Key(2).Find(), 1, 2));
    EXPECT_EQ(Capture().Find().kind, KeyCaptureKind::Nothing);
    EXPECT_TRUE(Binds(Capture().Event(MouseLeftUp).Find(), 2, 1));
    EXPECT_TRUE(Binds(Capture().Event(MouseRightUp).Find(), 2, 2));
    // A key beats a button in the same frame, and in the next check a button beats the wheel.
    EXPECT_TRUE(Binds(Capture().Key(63).Event(MouseLeftUp).Find(), 1, 63));
    EXPECT_TRUE(Binds(Capture().Event(MouseRightUp).Wheel(120).Find(), 2, 2));
    // Presses and double-click releases bind nothing.
    for (uint16_t code : {uint16_t(MouseLeftDown), uint16_t(2048), uint16_t(4096), uint16_t(0)}) {
        EXPECT_EQ(Capture().Event(code).Find().kind, KeyCaptureKind::Nothing) << code;
    }
    // A key whose state is only "seen" (not the top bit) is not down.
    Capture low;
    // 0x7F sets all the bits but the top one.
    low.keys[30] = 0x7F;
    EXPECT_EQ(low.Find().kind, KeyCaptureKind::Nothing);
}

TEST(KeyCapture, TheWheelCountsWholeNotches) {
    EXPECT_EQ(Capture().Wheel(119).Find().kind, KeyCaptureKind::Nothing);
    EXPECT_EQ(Capture().Wheel(-119).Find().kind, KeyCaptureKind::Nothing);
    EXPECT_TRUE(Binds(Capture().Wheel(120).Find(), 2, 3));
    EXPECT_TRUE(Binds(Capture().Wheel(-120).Find(), 2, 4));
    // The movement is 4294967295 here, which needs 64 bits: cut to 32 it would be -1, less than a
    // notch. The operand is widened before the subtraction, which would otherwise overflow.
    // However many notches it spans, it yields a single binding.
    EXPECT_TRUE(Binds(Capture().Wheel(int64_t{INT32_MAX} - INT32_MIN).Find(), 2, 3));
    EXPECT_TRUE(Binds(Capture().Wheel(int64_t{INT32_MIN} - INT32_MAX).Find(), 2, 4));
}

TEST(KeyCapture, TheWheelOnlyClearsWhenTheActionHoldsTheOtherDirection) {
    // Code 3 is the wheel up and 4 the wheel down. An action holding one direction, in either
    // place, does not gain the other as well.
    EXPECT_EQ(Capture().Wheel(120).Find({2, 4, 0, 0}).kind, KeyCaptureKind::ClearOnly);
    EXPECT_EQ(Capture().Wheel(120).Find({1, 17, 2, 4}).kind, KeyCaptureKind::ClearOnly);
    EXPECT_EQ(Capture().Wheel(-120).Find({2, 3, 0, 0}).kind, KeyCaptureKind::ClearOnly);
    // The default of "PHShell" is the key "3", keyboard code 4: no mouse code.
    EXPECT_TRUE(Binds(Capture().Wheel(120).Find(kDefaults[PHShell]), 2, 3));
    // Keyboard codes 3 and 4 equal the wheel's numbers, so the check must compare the device along
    // with the code.
    EXPECT_TRUE(Binds(Capture().Wheel(-120).Find({1, 3, 1, 4}), 2, 4));
    // The same direction already held binds again (it is unbound first).
    EXPECT_TRUE(Binds(Capture().Wheel(120).Find(kDefaults[PreviousShellType]), 2, 3));
}

TEST(KeyCapture, TheWheelMovementSurvivesTheTotalsWrapping) {
    EXPECT_EQ(WheelMovement(480, 360), 120);
    EXPECT_EQ(WheelMovement(-240, -120), -120);
    // The first argument is the new total, the second the earlier one. From INT32_MAX - 60 it is
    // 60 steps to the maximum, one over to INT32_MIN and 59 more, 120 in all. A plain 64-bit
    // difference would be -4294967176, a turn the wrong way.
    EXPECT_EQ(WheelMovement(INT32_MIN + 59, INT32_MAX - 60), 120);
    EXPECT_EQ(WheelMovement(INT32_MAX - 60, INT32_MIN + 59), -120);
    EXPECT_EQ(WheelMovement(0, 0), 0);
}
