/*
 * Checks how a text style derives its widths from a height, and how commands in braces inside a
 * text change a style. The style tests look at the arithmetic alone. The markup tests hand strings
 * to ApplyMarkupCommand, which edits the given style in place and returns a pointer to the closing
 * brace, or null when the text does not begin with a closed command. Each case begins with a fresh
 * style, so the cases do not depend on one another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/text/TextMarkup.h"
#include "engine/text/TextStyle.h"
#include "text_test_support.h"

namespace {

// Height of a glyph cell as a share of its page, about 0.043. SetHeight divides by it, so a width
// scale comes out only when it is above zero.
constexpr float kCellFraction = 22.0f / 512.0f;

TextStyle StyleOfHeight(float height) {
    TextStyle style;
    style.SetHeight(height, kCellFraction);
    return style;
}

}  // namespace

TEST(TextStyle, StartsLeftWhiteWithoutNaN) {
    TextStyle style;
    EXPECT_EQ(style.alignment, TextAlignLeft);
    EXPECT_EQ(style.color, 0xFFFFFFFFu);
    EXPECT_EQ(style.interline, 1.0f);
    EXPECT_EQ(style.height, 0.0f);
    EXPECT_EQ(style.width_scale, 0.0f);  // 0 * 3 / (0 * 4) would be NaN
    EXPECT_EQ(style.spacing, 0.0f);
    EXPECT_EQ(style.relative_spacing, 0.0f);
}

TEST(TextStyle, HeightGivesWidthScaleAndSpacingFollows) {
    TextStyle style;
    // The relative spacing is stored and multiplied by the width scale. With no height yet the
    // product is 0, and the later SetHeight has to pick up the stored -0.4 without another call.
    style.SetSpacing(-0.4f);
    EXPECT_EQ(style.spacing, 0.0f);
    style.SetHeight(0.04f, kCellFraction);
    // The factor 3 / 4 turns a share of the height of a 4:3 screen into a share of its width: 0.04
    // * 3 / (0.04297 * 4) is about 0.698, and the spacing follows as -0.4 * 0.698, about -0.279.
    const float scale = 0.04f * 3.0f / (kCellFraction * 4.0f);
    EXPECT_FLOAT_EQ(style.width_scale, scale);
    EXPECT_FLOAT_EQ(style.spacing, -0.4f * scale);
    style.SetSpacing(-0.46f);
    EXPECT_FLOAT_EQ(style.spacing, -0.46f * scale);
    // 22 pixels of a 480-line screen from a 22-pixel cell of a 512 page: 1:1
    // on a 640-wide screen, one page pixel per screen pixel.
    style.SetHeight(22.0f / 480.0f, kCellFraction);
    // The 22s cancel and leave 512 * 3 / (480 * 4) = 0.8, and 0.8 / 512 is 1 / 640.
    EXPECT_FLOAT_EQ(style.width_scale * (1.0f / 512.0f), 1.0f / 640.0f);
}

TEST(TextStyle, CellFractionOfZeroOrLessGivesNoWidth) {
    // NAN compares false with everything, so a guard written as fraction <= 0 would let it through
    // and spread it to the widths. The height is still stored in all three cases.
    for (float fraction : {0.0f, -0.5f, NAN}) {
        TextStyle style;
        // Set beforehand so that the spacing of 0 below comes from the width scale and not from a
        // missing relative spacing.
        style.SetSpacing(-0.4f);
        style.SetHeight(0.04f, fraction);
        EXPECT_EQ(style.height, 0.04f);
        EXPECT_EQ(style.width_scale, 0.0f) << fraction;
        EXPECT_EQ(style.spacing, 0.0f) << fraction;
    }
}

TEST(TextStyle, CopyAndAssignTakeEveryField) {
    // Each field is moved off its default here, so a copy that forgets one shows as a mismatch
    // instead of two equal defaults.
    TextStyle a = StyleOfHeight(0.05f);
    a.alignment = TextAlignJustified;
    a.color = 0x12345678u;
    a.interline = 0.82f;
    a.SetSpacing(-0.46f);
    TextStyle b(a);
    TextStyle c;
    c.Assign(a);
    for (const TextStyle* s : {&b, &c}) {
        EXPECT_EQ(s->alignment, a.alignment);
        EXPECT_EQ(s->color, a.color);
        EXPECT_EQ(s->interline, a.interline);
        EXPECT_EQ(s->height, a.height);
        EXPECT_EQ(s->width_scale, a.width_scale);
        EXPECT_EQ(s->spacing, a.spacing);
        EXPECT_EQ(s->relative_spacing, a.relative_spacing);
    }
}

TEST(TextMarkup, CommandAndAlignmentWords) {
    // A result of 4 means that the word is not known. Both parsers see each word, so a command
    // must not pass as an alignment or the reverse, and only the whole word in lower case counts.
    const struct {
        const char* word;
        uint32_t command;
        uint32_t alignment;
    } cases[] = {
        {"setcolor", MarkupSetColor, 4},   {"setalignment", MarkupSetAlignment, 4},
        {"setinterline", MarkupSetInterline, 4}, {"setheight", MarkupSetHeight, 4},
        {"left", 4, TextAlignLeft},        {"right", 4, TextAlignRight},
        {"center", 4, TextAlignCenter},    {"justified", 4, TextAlignJustified},
        {"SetColor", 4, 4},                {"Center", 4, 4},
        {"", 4, 4},                        {"setcolo", 4, 4},
        {"centre", 4, 4},                  {"setheightx", 4, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMarkupCommand(c.word), c.command) << c.word;
        EXPECT_EQ(ParseTextAlignment(c.word), c.alignment) << c.word;
    }
}

TEST(TextMarkup, CommandsChangeTheStyle) {
    TextStyle base = StyleOfHeight(0.04f);
    // Colour and alignment differ from a new style's white and left, so an ignored command can be
    // told from one that resets the field.
    base.color = 0x11223344u;
    base.alignment = TextAlignRight;
    base.interline = 1.0f;
    // Numbers are read from the front of the argument up to the first character that does not fit:
    // 0.06x gives 0.06, while abc gives nothing and keeps the old value. Results that are not
    // finite are dropped too, 1e999 among them because it overflows a float. Six colour digits
    // leave the top byte 0.
    const struct {
        const char* text;
        uint32_t color;
        uint32_t alignment;
        float interline;
        float height;
    } cases[] = {
        {"{\\setcolor ff00ff00}", 0xFF00FF00u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setcolor 0xFF0000ff}", 0xFF0000FFu, TextAlignRight, 1.0f, 0.04f},
        {"{\\setcolor 00ff00}", 0x0000FF00u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setcolor 123456789}", 0x23456789u, TextAlignRight, 1.0f, 0.04f},  // kept to 32 bits
        {"{\\setcolor   ff0000ffzz}", 0xFF0000FFu, TextAlignRight, 1.0f, 0.04f},  // leading digits
        {"{\\setcolor zz}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setcolor}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setalignment center}", 0x11223344u, TextAlignCenter, 1.0f, 0.04f},
        {"{\\setalignment   left  }", 0x11223344u, TextAlignLeft, 1.0f, 0.04f},
        {"{\\setalignment justified please}", 0x11223344u, TextAlignJustified, 1.0f, 0.04f},
        {"{\\setalignment middle}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setalignment Center}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setalignment}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setinterline 0.82}", 0x11223344u, TextAlignRight, 0.82f, 0.04f},
        {"{\\setinterline -2}", 0x11223344u, TextAlignRight, -2.0f, 0.04f},
        {"{\\setinterline abc}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setinterline inf}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setinterline nan}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setinterline 1e999}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setheight 0.08}", 0x11223344u, TextAlignRight, 1.0f, 0.08f},
        {"{\\setheight    }", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\setheight 0.06x}", 0x11223344u, TextAlignRight, 1.0f, 0.06f},
        {"{\\bold 1}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},
        {"{\\ setcolor ff00ff00}", 0x11223344u, TextAlignRight, 1.0f, 0.04f},  // empty word
    };
    for (const auto& c : cases) {
        ExactText text(c.text);
        TextStyle style(base);
        const char* close = ApplyMarkupCommand(text, style, kCellFraction);
        // An unknown command or a useless argument still yields the closing brace, so a caller can
        // step over the whole group; just the style stays as it was.
        ASSERT_NE(close, nullptr) << c.text;
        EXPECT_EQ(*close, '}') << c.text;
        EXPECT_EQ(close[1], '\0') << c.text;
        EXPECT_EQ(style.color, c.color) << c.text;
        EXPECT_EQ(style.alignment, c.alignment) << c.text;
        EXPECT_EQ(style.interline, c.interline) << c.text;
        EXPECT_FLOAT_EQ(style.height, c.height) << c.text;
    }
}

TEST(TextMarkup, SetHeightDoublesHeightAndWidths) {
    TextStyle style = StyleOfHeight(0.04f);
    style.SetSpacing(-0.4f);
    // Saved before the command, which changes the style in place.
    const float scale = style.width_scale;
    ExactText text("{\\setheight 0.08}");
    ApplyMarkupCommand(text, style, kCellFraction);
    EXPECT_FLOAT_EQ(style.width_scale, 2.0f * scale);
    EXPECT_FLOAT_EQ(style.spacing, -0.4f * 2.0f * scale);
}

TEST(TextMarkup, NoCommandWithoutBackslashOrClosingBrace) {
    // Each text lacks the opening brace, the backslash or the closing brace, or starts too late:
    // in x{\setcolor 1} the command is complete, but it is looked for only at the pointer given.
    for (const char* raw : {"{x}", "{", "{\\", "{\\setcolor ff00ff00", "x{\\setcolor 1}", "\\setcolor 1}"}) {
        ExactText text(raw);
        TextStyle style = StyleOfHeight(0.04f);
        EXPECT_EQ(FindMarkupEnd(text), nullptr) << raw;
        EXPECT_EQ(ApplyMarkupCommand(text, style, kCellFraction), nullptr) << raw;
        EXPECT_EQ(style.color, 0xFFFFFFFFu) << raw;
    }
}

TEST(TextMarkup, HugeWordsAndArgumentsStayInTheirBuffers) {
    // A word longer than its buffer is unknown, even when it begins as a
    // command does; an argument is cut before it is scanned.
    struct Case {
        std::string text;
        uint32_t color;
        float height;
    };
    // The run of zeros ending in 8 is too small for a float and gives a height of 0, which is
    // accepted. The run of nines rounds to 0.07 even after the cut. The long run of f digits keeps
    // its low 32 bits, which is white again.
    const Case cases[] = {
        {"{\\setcolor" + std::string(kMarkupWordSize, 'x') + " ff00ff00}", 0xFFFFFFFFu, 0.04f},
        {"{\\" + std::string(20000, 's') + "}", 0xFFFFFFFFu, 0.04f},
        {"{\\setcolor " + std::string(20000, 'f') + "}", 0xFFFFFFFFu, 0.04f},
        {"{\\setcolor 00ff00ff" + std::string(20000, ' ') + "}", 0x00FF00FFu, 0.04f},
        {"{\\setheight 0." + std::string(20000, '0') + "8}", 0xFFFFFFFFu, 0.0f},
        {"{\\setheight 0.06" + std::string(20000, '9') + "}", 0xFFFFFFFFu, 0.07f},
    };
    for (const Case& c : cases) {
        ExactText text(c.text);
        TextStyle style = StyleOfHeight(0.04f);
        style.color = 0xFFFFFFFFu;
        const char* close = ApplyMarkupCommand(text, style, kCellFraction);
        ASSERT_NE(close, nullptr);
        // The brace is searched for in the text itself and not in the cut copy, so it is found at
        // the last character even 20000 characters on.
        EXPECT_EQ(close, text.c_str() + c.text.size() - 1);
        EXPECT_EQ(style.color, c.color) << c.text.substr(0, 40);
        EXPECT_FLOAT_EQ(style.height, c.height) << c.text.substr(0, 40);
    }
}
