/*
 * Checks how text is measured, broken into lines and placed in a box, with no drawing. The
 * expected numbers rest on a test font whose glyphs advance a sixteenth at height 1, so a box 1.0
 * wide holds 16 characters and lines are 1.0 apart. Layout runs the box walk and records each line
 * as the callback receives it, also applying the line's markup to the style, which the walk
 * carries on to the next line. The last test feeds sizes that are zero, negative, infinite or not
 * a number, and requires the walk to end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "text_test_support.h"

namespace {

// A power of two, so sums of advances are exact and a line that exactly fills its box can be told
// from one that is too long.
constexpr float kSixteenth = 1.0f / 16;

struct RecordedLine {
    // A copy, since the line handed to the callback points into a text that is local to Layout.
    std::string text;
    float x, y, extra;
    uint32_t color;
};

struct BoxResult {
    std::vector<RecordedLine> lines;
    float next_y;
};

// The box walk, recording each line; the style is updated by the line's
// markup as drawing would.
BoxResult Layout(const Font& font, const std::string& raw, float x, float y, float width, float height) {
    ExactText text(raw);
    BoxResult result;
    result.next_y = font.LayoutTextBox(text, x, y, width, height, [&](const TextBoxLine& line, TextStyle& style) {
        EXPECT_GE(line.start, text.c_str());
        EXPECT_LE(line.start + line.length, text.c_str() + raw.size());
        // The colour is taken before the loop below applies markup inside the line, so it is the
        // style the line starts with.
        result.lines.push_back({std::string(line.start, line.length), line.x, line.y, line.extra_per_blank,
                                style.color});
        // ApplyMarkup gives the closing brace, or null where no valid markup starts. The loop
        // jumps past the brace or moves on by one character, so an ordinary "{" is stepped over.
        for (const char* p = line.start; p < line.start + line.length;) {
            const char* close = font.ApplyMarkup(p, style);
            p = close != nullptr ? close + 1 : p + 1;
        }
    });
    return result;
}

std::vector<std::string> Texts(const BoxResult& result) {
    std::vector<std::string> texts;
    for (const RecordedLine& line : result.lines) texts.push_back(line.text);
    return texts;
}

}  // namespace

TEST(TextMeasure, SumsAdvancesWithMarkupOnACopy) {
    Font font = MakeSixteenthFont();
    font.style.SetSpacing(-0.5f);
    const TextStyle before = font.style;
    const struct {
        const char* text;
        // Bytes to measure at most; SIZE_MAX means up to the end of the text.
        size_t length;
        float width;
    } cases[] = {
        {"abcd", SIZE_MAX, 4 * kSixteenth * 0.5f},
        {"abcd", 2, 2 * kSixteenth * 0.5f},
        {"", SIZE_MAX, 0.0f},
        {"ab{\\setcolor ff00ff00}cd", SIZE_MAX, 4 * kSixteenth * 0.5f},
        {"ab{\\setheight 2}cd", SIZE_MAX, (2 + 2 * 2) * kSixteenth * 0.5f},
        {"{x", SIZE_MAX, 2 * kSixteenth * 0.5f},  // an ordinary "{"
        {"ab{\\setheight 2", SIZE_MAX, 15 * kSixteenth * 0.5f},  // no "}": ordinary characters
        {"\r\t\x1e", SIZE_MAX, 0.0f},  // below the font's first code
        {"\xe9\xff", SIZE_MAX, 2 * kSixteenth * 0.5f},  // unsigned bytes
    };
    for (const auto& c : cases) {
        ExactText text(c.text);
        EXPECT_FLOAT_EQ(font.MeasureText(text, font.style, c.length), c.width) << c.text;
    }
    // One case sets the height to 2. Had MeasureText written that to the font's style, the height
    // would differ here and the cases after it would measure twice as wide.
    EXPECT_EQ(font.style.height, before.height);
}

TEST(TextMeasure, ZeroGlyphsAndHighBytes) {
    Font font = MakeSixteenthFont();
    // A glyph two cells wide at code 0xE9. Read as a signed char the byte would be negative, so
    // the right width shows that the lookup uses unsigned codes.
    font.glyphs[0xE9] = {0.5f, 0.25f, 2.0f / 16, nullptr};
    ExactText text("\xe9");
    EXPECT_FLOAT_EQ(font.MeasureText(text, font.style), 2 * kSixteenth);
    Font empty;  // no pages: cell fraction 0
    empty.style.SetHeight(0.04f, empty.cell_fraction);
    // An exact comparison with 0 also fails on NaN, which a division by the zero cell fraction
    // could produce.
    EXPECT_EQ(empty.MeasureText(text, empty.style), 0.0f);
}

TEST(TextLineBreak, BreaksAtWordEndsNewlinesAndInsideLongWords) {
    Font font = MakeSixteenthFont();
    const struct {
        const char* text;
        float box;
        // Counts bytes up to the break, markup included but not the blank or newline that ends the
        // line. In the setheight case "aa" takes 2 sixteenths and each "b" 4, so three fit (14)
        // and a fourth would not (18): 2 + 14 bytes of markup + 3 = 19.
        size_t length;
        uint32_t blanks;
        // True when the line was cut for lack of room, false when it ended at a newline or the end
        // of the text. Justifying depends on the difference.
        bool for_width;
    } cases[] = {
        {"hello world", 1.0f, 11, 1, false},
        {"aaaa bbbb cccc dddd", 1.0f, 14, 2, true},  // full inside "dddd"
        {"aaaa bbbb cccc ddd", 1.0f, 14, 2, true},
        {"ab\ncd", 1.0f, 2, 0, false},
        {"{\\setcolor ff00ff00}abc", 1.0f, 23, 0, false},  // markup is zero-wide
        {"aa{\\setheight 4}bbbb cc", 1.0f, 19, 0, true},  // the height changes the advances
        {"abcdefghijklmnopqrstuvwxyz", 10 * kSixteenth, 10, 0, true},   // exactly full: fits
        {"abcdefghijklmnopqrstuvwxyz", 9.5f * kSixteenth, 9, 0, true},  // the 10th does not fit
        {"abcdefghijklmnopqrstuvwxyz abc", 0.5f, 8, 0, true},
        {"abc", 0.0f, 1, 0, true},     // at least one character
        {"abc", -1.0f, 1, 0, true},
        {"abc", NAN, 1, 0, true},
    };
    for (const auto& c : cases) {
        ExactText text(c.text);
        TextLineBreak line = font.FindLineBreak(text, font.style, c.box);
        EXPECT_EQ(line.length, c.length) << c.text;
        EXPECT_EQ(line.blanks, c.blanks) << c.text;
        EXPECT_EQ(line.for_width, c.for_width) << c.text;
    }
}

TEST(TextBox, AlignsLeftRightAndCentre) {
    Font font = MakeSixteenthFont();
    BoxResult left = Layout(font, "abcd", 0.25f, 0.5f, 1.0f, 3.0f);
    BoxResult right = Layout(font, "{\\setalignment right}abcd", 0.25f, 0.5f, 1.0f, 3.0f);
    BoxResult centre = Layout(font, "{\\setalignment center}abcd\nabcdefgh", 0.25f, 0.5f, 1.0f, 3.0f);
    ASSERT_EQ(left.lines.size(), 1u);
    EXPECT_EQ(left.lines[0].x, 0.25f);
    EXPECT_EQ(left.lines[0].y, 0.5f);
    EXPECT_EQ(left.next_y, 1.5f);
    ASSERT_EQ(right.lines.size(), 1u);
    EXPECT_EQ(right.lines[0].text, "abcd");
    // "abcd" leaves 12 of the 16 sixteenths free. Right alignment puts all of them before the text
    // and centring puts 6; the eight characters of the second centred line leave 8 free, so 4.
    EXPECT_FLOAT_EQ(right.lines[0].x, 0.25f + 12 * kSixteenth);
    ASSERT_EQ(centre.lines.size(), 2u);
    EXPECT_FLOAT_EQ(centre.lines[0].x, 0.25f + 6 * kSixteenth);
    EXPECT_FLOAT_EQ(centre.lines[1].x, 0.25f + 4 * kSixteenth);
    EXPECT_EQ(centre.lines[1].y, 1.5f);
    EXPECT_EQ(centre.next_y, 2.5f);
}

TEST(TextBox, JustifiedLinesFillTheBoxButTheLast) {
    Font font = MakeSixteenthFont();
    font.style.alignment = TextAlignJustified;
    BoxResult box = Layout(font, "aaaa bb cccc dddd eeee ff ggg hh ii\nab cd", 0.0f, 0.0f, 1.0f, 10.0f);
    // "dddd eeee ff ggg" is exactly 16 characters, yet "ggg" moves down: the blank after it no
    // longer fits, so the break goes back to the last word end before it.
    ASSERT_EQ(Texts(box), (std::vector<std::string>{"aaaa bb cccc", "dddd eeee ff", "ggg hh ii", "ab cd"}));
    for (size_t i = 0; i < box.lines.size(); ++i) {
        const RecordedLine& line = box.lines[i];
        ExactText text(line.text);
        float measured = font.MeasureText(text, font.style);
        size_t blanks = std::count(line.text.begin(), line.text.end(), ' ');
        // Each of the first two lines has 12 characters and 2 blanks, so the 4 free sixteenths
        // give 2 extra to each blank, and 12 + 2 * 2 = 16 reaches the box's right side.
        float end = line.x + measured + static_cast<float>(blanks) * line.extra;
        if (i < 2) {
            EXPECT_NEAR(end, 1.0f, 1e-6f) << line.text;
        } else {
            EXPECT_EQ(line.extra, 0.0f);  // ended at a newline or the end
            EXPECT_EQ(line.x, 0.0f);
        }
    }
    // A line broken inside one long word has no blank to widen.
    BoxResult word = Layout(font, "abcdefghijklmnopqrstuvwxyz", 0.0f, 0.0f, 1.0f, 10.0f);
    ASSERT_EQ(word.lines.size(), 2u);
    EXPECT_EQ(word.lines[0].extra, 0.0f);
}

TEST(TextBox, LeadingBlanksAndMarkupAreConsumedAndMarkupPersists) {
    Font font = MakeSixteenthFont();
    BoxResult box = Layout(font, "   {\\setcolor ff00ff00}  abc\n  {\\setcolor ff0000ff}de{\\setalignment right}f\nxy",
                           0.0f, 0.0f, 1.0f, 10.0f);
    // Blanks and markup before the first visible character are taken out of the line, but markup
    // further in stays in its text, so whoever draws the line has to apply it.
    ASSERT_EQ(Texts(box), (std::vector<std::string>{"abc", "de{\\setalignment right}f", "xy"}));
    EXPECT_EQ(box.lines[0].color, 0xFF00FF00u);
    EXPECT_EQ(box.lines[1].color, 0xFF0000FFu);
    EXPECT_EQ(box.lines[1].x, 0.0f);                              // the change inside a line waits
    EXPECT_FLOAT_EQ(box.lines[2].x, 14 * kSixteenth);             // for the next
    EXPECT_EQ(box.lines[2].color, 0xFF0000FFu);
    // Empty lines between newlines still take their height.
    BoxResult gaps = Layout(font, "a\n\nb", 0.0f, 0.0f, 1.0f, 10.0f);
    ASSERT_EQ(Texts(gaps), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(gaps.lines[2].y, 2.0f);
    // CRLF breaks at the newline; the carriage return is a zero glyph.
    BoxResult crlf = Layout(font, "ab\r\ncd", 0.0f, 0.0f, 1.0f, 10.0f);
    // The carriage return stays in the line's text but has no width, so it doesn't disturb
    // alignment.
    ASSERT_EQ(Texts(crlf), (std::vector<std::string>{"ab\r", "cd"}));
}

TEST(TextBox, StopsAtTheBoxBottomAndOnBlankText) {
    Font font = MakeSixteenthFont();
    BoxResult tall = Layout(font, "abc", 0.0f, 0.5f, 1.0f, 0.99f);
    EXPECT_TRUE(tall.lines.empty());
    // A line needs its whole height inside the box: 0.99 is too little for 1.0, so nothing is laid
    // out and next_y stays at the top.
    EXPECT_EQ(tall.next_y, 0.5f);
    BoxResult two = Layout(font, "a\nb\nc\nd", 0.0f, 0.0f, 1.0f, 2.5f);
    EXPECT_EQ(Texts(two), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(two.next_y, 2.0f);
    BoxResult blank = Layout(font, "    {\\setcolor ff00ff00}   {\\setheight 2}  ", 0.0f, 0.25f, 1.0f, 5.0f);
    EXPECT_TRUE(blank.lines.empty());
    EXPECT_EQ(blank.next_y, 0.25f);
    // The fit check uses the style before the line's leading markup.
    BoxResult grows = Layout(font, "a\n{\\setheight 2}b\nc", 0.0f, 0.0f, 1.0f, 2.0f);
    EXPECT_EQ(Texts(grows), (std::vector<std::string>{"a", "b"}));
    // At y = 1 a line of the old height 1 still fits the box of 2. Its markup then doubles the
    // height, so next_y becomes 1 + 2 = 3, below the box, and "c" is left out.
    EXPECT_EQ(grows.next_y, 3.0f);
}

TEST(TextBox, GuardsAlwaysEnd) {
    Font font = MakeSixteenthFont();
    const std::string long_text = "a few words " + std::string(300, 'w') + " {\\setcolor ff00ff00 and {\\x";
    // A word wider than the box is cut into pieces that stay inside it.
    BoxResult pieces = Layout(font, long_text, 0.0f, 0.0f, 0.5f, 1000.0f);
    // Eight characters fit in 0.5, so the 300 letters alone make more than 37 pieces.
    ASSERT_GT(pieces.lines.size(), 30u);
    for (const RecordedLine& line : pieces.lines) {
        ExactText text(line.text);
        EXPECT_LE(font.MeasureText(text, font.style), 0.5f) << line.text;
        // An empty piece here would mean that the walk took a line without using up any of the
        // word.
        EXPECT_FALSE(line.text.empty());
    }
    const struct {
        float width, height, line_height, interline;
    } boxes[] = {
        {0.0f, 1000.0f, 1.0f, 1.0f},  {-1.0f, 1000.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f},
        {0.5f, -5.0f, 1.0f, 1.0f},     {0.5f, 10.0f, 0.0f, 1.0f},    {0.5f, 10.0f, 1.0f, 0.0f},
        {0.5f, 10.0f, -1.0f, 1.0f},    {0.5f, 10.0f, 1.0f, -3.0f},   {0.5f, 10.0f, NAN, 1.0f},
        {0.5f, 10.0f, 1.0f, INFINITY}, {NAN, 10.0f, 1.0f, 1.0f},     {0.5f, NAN, 1.0f, 1.0f},
    };
    for (const auto& b : boxes) {
        // A fresh copy for each case, so one odd style doesn't carry over to the next.
        Font odd = font;
        odd.style.height = b.line_height;
        odd.style.interline = b.interline;
        BoxResult result = Layout(odd, long_text, 0.0f, 0.0f, b.width, b.height);
        // At most one line per character. A walk that failed to advance would not return at all,
        // so reaching this check matters as much as the count.
        EXPECT_LE(result.lines.size(), long_text.size());
    }
    // Without pages every advance is 0: the lines still end.
    Font empty;
    empty.style.SetHeight(0.04f, empty.cell_fraction);
    BoxResult nothing = Layout(empty, long_text, 0.0f, 0.0f, 0.5f, 1.0f);
    // With no advances the whole text fits on one line, however long it is.
    EXPECT_EQ(nothing.lines.size(), 1u);
    BoxResult narrow = Layout(empty, "abc", 0.0f, 0.0f, 0.0f, 1.0f);
    // A box of no width still takes one character per line, even though each is zero wide.
    EXPECT_EQ(narrow.lines.size(), 3u);
}
