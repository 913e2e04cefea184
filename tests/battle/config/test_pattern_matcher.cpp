/*
 * Tests the matcher that the configuration parser uses to recognise statements. In a pattern, \1
 * captures a run of word characters, \2 matches such a run without recording it, and other
 * characters stand for themselves. FindPattern tries the patterns in the order they were added and
 * returns the index of the first match, while Match tries a single one and returns its number of
 * captures; both give -1 on failure. Captures are read afterwards from the matcher and belong to
 * its latest match. Two character tables, for word characters and blanks, decide where a capture
 * ends.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/config/PatternMatcher.h"

namespace {

// Relies on the count being reset by a failed search, so old captures do not show up in the
// result.
std::vector<std::string> Captures(const PatternMatcher& matcher) {
    std::vector<std::string> captures;
    for (int i = 0; i < matcher.GetCaptureCount(); ++i) captures.push_back(matcher.GetCapture(i));
    return captures;
}

using Strings = std::vector<std::string>;

// The key matches \2 and leaves no capture, so the value has index 0 and not 1.
TEST(PatternMatcher, RecordedAndSkippedCaptures) {
    PatternMatcher matcher;
    ASSERT_EQ(matcher.AddPattern("\2=\1;"), 0);
    EXPECT_EQ(matcher.FindPattern("key=value;"), 0);
    EXPECT_EQ(Captures(matcher), Strings{"value"});
}

// With the default tables a blank or a comma ends a run. The parser's tables make both word
// characters, so "a = b" gives "a " with its blank, while the blank before b is still skipped.
// This is why a blank before '=' ends up in a variable's name.
TEST(PatternMatcher, DefaultTablesAgainstTheParsers) {
    PatternMatcher plain;
    plain.AddPattern("\1=\1");
    ASSERT_EQ(plain.FindPattern("a = b"), 0);
    // The run stops at the blank; the delimiter is matched after it.
    EXPECT_EQ(Captures(plain), (Strings{"a", "b"}));
    EXPECT_EQ(plain.FindPattern("a = b "), 0);
    EXPECT_EQ(plain.FindPattern("a,b=c"), -1);

    PatternMatcher parser;
    SetParserCharacters(parser);
    parser.AddPattern("\1=\1");
    ASSERT_EQ(parser.FindPattern("a = b"), 0);
    EXPECT_EQ(Captures(parser), (Strings{"a ", "b"}));
    ASSERT_EQ(parser.FindPattern("a,b=c"), 0);
    EXPECT_EQ(Captures(parser), (Strings{"a,b", "c"}));
}

// "ab" has no '=', so the first pattern fails and the second takes it. The third is the same as
// the first and so is not reached for "a=b". In "a=b=c" the text left after the last capture makes
// all three fail.
TEST(PatternMatcher, TheFirstMatchingPatternWins) {
    PatternMatcher matcher;
    matcher.AddPattern("\1=\1");
    matcher.AddPattern("\1");
    matcher.AddPattern("\1=\1");
    EXPECT_EQ(matcher.FindPattern("a=b"), 0);
    EXPECT_EQ(matcher.FindPattern("ab"), 1);
    EXPECT_EQ(Captures(matcher), Strings{"ab"});
    EXPECT_EQ(matcher.FindPattern("a=b=c"), -1);
    EXPECT_EQ(matcher.GetCaptureCount(), 0);
}

// The pattern loses its line end when it is added and FindPattern drops one from the text, so
// "x;\n\n" still has one too many.
TEST(PatternMatcher, OneTrailingLineEndIsDropped) {
    PatternMatcher matcher;
    matcher.AddPattern("x;\n");
    EXPECT_EQ(matcher.FindPattern("x;"), 0);
    EXPECT_EQ(matcher.FindPattern("x;\r"), 0);
    EXPECT_EQ(matcher.FindPattern("x;\n"), 0);
    EXPECT_EQ(matcher.FindPattern("x;\n\n"), -1);
    // Match takes the text as it is.
    EXPECT_EQ(matcher.Match("x;\n", 0), -1);
    EXPECT_EQ(matcher.Match("x;", 0), 0);
}

TEST(PatternMatcher, NoPatternsOrAnEmptyOneNeverMatch) {
    PatternMatcher matcher;
    EXPECT_EQ(matcher.FindPattern("x"), -1);
    EXPECT_EQ(matcher.FindPattern(""), -1);
    // After its line end is dropped this pattern is empty. It still takes index 0, which makes
    // index 1 below the first one out of range.
    EXPECT_EQ(matcher.AddPattern("\n"), 0);
    EXPECT_EQ(matcher.FindPattern(""), -1);
    EXPECT_EQ(matcher.Match("x", 1), -1);
    EXPECT_EQ(matcher.Match("x", -1), -1);
}

// A capture followed by a literal needs that literal in the text, so "abc" fails against the first
// pattern. A capture at the end of the pattern may end with the text, but must then hold at least
// one character.
TEST(PatternMatcher, TheEndOfTheTextDelimitsOnlyAFinalCapture) {
    PatternMatcher matcher;
    matcher.AddPattern("\1;");
    matcher.AddPattern("(\1");
    EXPECT_EQ(matcher.FindPattern("abc"), -1);
    EXPECT_EQ(matcher.FindPattern("(abc"), 1);
    EXPECT_EQ(Captures(matcher), Strings{"abc"});
    // An empty final capture at the end of the text fails.
    EXPECT_EQ(matcher.FindPattern("("), -1);
    // An empty capture before its delimiter is fine.
    EXPECT_EQ(matcher.FindPattern(";"), 0);
    EXPECT_EQ(Captures(matcher), Strings{""});
}

// Blanks are skipped before each literal character, even inside "clase", and before the captured
// name. Case still counts, so "Clase" fails.
TEST(PatternMatcher, LiteralsSkipBlanksBeforeThem) {
    PatternMatcher matcher;
    matcher.AddPattern("clase\1{");
    ASSERT_EQ(matcher.FindPattern("c l\ta s e  X{"), 0);
    EXPECT_EQ(Captures(matcher), Strings{"X"});
    EXPECT_EQ(matcher.FindPattern("Clase X{"), -1);
}

// At first '#' is neither a word character nor a blank and stops the match. Once it is a blank, it
// is skipped before and after the run, and "#ab#" gives "ab".
TEST(PatternMatcher, TablesCanBeChanged) {
    PatternMatcher matcher;
    matcher.AddPattern("\1");
    EXPECT_EQ(matcher.FindPattern("a#b"), -1);
    matcher.SetWordCharacter('#', true);
    EXPECT_EQ(matcher.FindPattern("a#b"), 0);
    EXPECT_EQ(Captures(matcher), Strings{"a#b"});
    matcher.SetBlank('#', true);
    matcher.SetWordCharacter('#', false);
    EXPECT_EQ(matcher.FindPattern("#ab#"), 0);
    EXPECT_EQ(Captures(matcher), Strings{"ab"});
}

// Where char is signed, 0xE1 has the value -31 and would index before the start of a table, so the
// byte has to be made unsigned first. The second group shows that bytes in this range are not all
// word characters.
TEST(PatternMatcher, BytesAboveSeventyFHexAreLookedUpUnsigned) {
    PatternMatcher matcher;
    matcher.AddPattern("\1");
    for (unsigned char letter : {0xE1, 0xE9, 0xF1, 0xD1, 0xC7, 0xFC}) {
        EXPECT_EQ(matcher.FindPattern(std::string(1, static_cast<char>(letter))), 0) << int(letter);
    }
    for (unsigned char other : {0xC3, 0xA9, 0xBB, 0xFF, 0x80}) {
        EXPECT_EQ(matcher.FindPattern(std::string(1, static_cast<char>(other))), -1) << int(other);
    }
}

TEST(PatternMatcher, CapturesAndValuesOutsideTheCountAreNull) {
    PatternMatcher matcher;
    matcher.AddPattern("\1=\1");
    ASSERT_EQ(matcher.FindPattern("n=2.5"), 0);
    EXPECT_EQ(matcher.GetCapture(-1), nullptr);
    EXPECT_EQ(matcher.GetCapture(2), nullptr);

    ConfigValue value;
    EXPECT_EQ(matcher.GetValue(1, value), 3);
    EXPECT_EQ(value.text, "2.5");
    EXPECT_EQ(value.intValue, 2);
    EXPECT_EQ(value.floatValue, 2.5f);
    // The value still holds 2.5 from the call before. A failed call must reset it to kind 1, empty
    // text and zeros, so a caller can't go on with old contents.
    EXPECT_EQ(matcher.GetValue(2, value), -1);
    EXPECT_EQ(value.kind, 1u);
    EXPECT_EQ(value.text, "");
    EXPECT_EQ(value.intValue, 0);
    EXPECT_EQ(value.floatValue, 0.0f);
}

TEST(PatternMatcher, PatternAndCaptureLimits) {
    PatternMatcher matcher;
    // Each pattern added gets the next index, up to the last free place. The refused "y" is not
    // stored, so searching for it fails afterwards.
    for (int i = 0; i < PatternMatcher::kMaxPatterns; ++i) ASSERT_EQ(matcher.AddPattern("x"), i);
    EXPECT_EQ(matcher.AddPattern("y"), -1);
    EXPECT_EQ(matcher.FindPattern("y"), -1);

    PatternMatcher captures;
    std::string hundred;
    std::string text;
    for (int i = 0; i < 100; ++i) {
        hundred += "\1,";
        text += "a,";
    }
    captures.AddPattern(hundred);
    // The second pattern asks for 101 captures, one more than fit. It can be added, but matching
    // it fails instead of returning the first 100.
    captures.AddPattern(hundred + "\1,");
    EXPECT_EQ(captures.Match(text, 0), 100);
    EXPECT_EQ(captures.Match(text + "a,", 1), -1);
}

// The limit of 255 characters for a value is not the matcher's: it must return all 20000
// characters uncut.
TEST(PatternMatcher, LongTextsNeedNoFixedBuffer) {
    PatternMatcher matcher;
    SetParserCharacters(matcher);
    matcher.AddPattern("\1=[\1];");
    std::string items(20000, '7');
    ASSERT_EQ(matcher.FindPattern("x=[" + items + "];"), 0);
    EXPECT_EQ(matcher.GetCapture(1), items);
}

}  // namespace
