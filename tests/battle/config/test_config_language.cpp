#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "battle/config/config_cases.h"
#include "battle/config/config_test_support.h"

// Test names show the case's name, not its bytes.
void PrintTo(const ConfigCase& row, std::ostream* out) { *out << row.name; }

namespace {

// LF becomes CR LF, except where a CR is already there.
std::string WithCrLf(const std::string& text) {
    std::string converted;
    for (size_t i = 0; i < text.size(); ++i) {
        // The test for index 0 comes first, so text[i - 1] is not read before the start.
        // "a\nb\r\n" becomes "a\r\nb\r\n": the second line end already has its CR and does not get
        // another.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
        converted += text[i];
    }
    return converted;
}

class ConfigLanguageTable : public testing::TestWithParam<ConfigCase> {};

// Both forms of a source must give the same result, output and dump, so neither reported line
// numbers nor stored values may depend on the CR.
TEST_P(ConfigLanguageTable, ParsesAsSpecified) {
    const ConfigCase& row = GetParam();
    for (const std::string& source : {row.source, WithCrLf(row.source)}) {
        // A source without a line end is the same in both forms, and both passes are then labelled
        // LF.
        SCOPED_TRACE(source == row.source ? "LF" : "CR LF");
        ConfigClass root;
        ParseOutcome outcome = ParseText(root, source, row.verbose);
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_EQ(outcome.output, row.output);
        EXPECT_EQ(DumpClass(root), row.dump);
    }
}

// The case name becomes part of the test's name, so GoogleTest needs it to be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigLanguageTable, testing::ValuesIn(ConfigCases()),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST(ConfigLanguage, LookupsAreExactAndTheFirstDuplicateCounts) {
    ConfigClass root;
    // The blank before '=' stays in the name, so the first variable is "Masa " and not "Masa".
    // Both x variables are kept, which makes three in all, and a lookup returns the earlier one at
    // index 1.
    ASSERT_EQ(ParseText(root, "Masa = 30;\nx=1;\nx=2;\nclase A{}\nclase B{}").result, 0);
    EXPECT_EQ(root.FindVariable("Masa"), nullptr);
    ASSERT_NE(root.FindVariable("Masa "), nullptr);
    EXPECT_EQ(root.FindVariable("masa "), nullptr);
    ASSERT_EQ(root.GetVariableCount(), 3);
    EXPECT_EQ(root.FindVariable("x"), root.GetVariable(1));
    EXPECT_EQ(root.FindVariable("x")->GetValue(0)->intValue, 1);

    EXPECT_EQ(root.GetSubClass(0)->GetName(), "A");
    EXPECT_EQ(root.GetSubClass(1)->GetName(), "B");
    // Index 2 is one past the two sub-classes. The root has three variables and its first variable
    // one value, so 2 is swapped for 3 and 1 there to probe one past the end in each case.
    for (int index : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(root.GetSubClass(index), nullptr) << index;
        EXPECT_EQ(root.GetVariable(index == 2 ? 3 : index), nullptr) << index;
        EXPECT_EQ(root.GetVariable(0)->GetValue(index == 2 ? 1 : index), nullptr) << index;
    }
}

// The source nests two levels and has a list, so clearing has to take down variables, values and
// sub-classes below the root.
TEST(ConfigLanguage, ClearEmptiesTheTree) {
    ConfigClass root;
    ASSERT_EQ(ParseText(root, "x=1; clase A{ clase B{ y=[1,2]; } }").result, 0);
    root.Clear();
    EXPECT_EQ(root.GetVariableCount(), 0);
    EXPECT_EQ(root.GetSubClassCount(), 0);
}

TEST(ConfigLanguage, ASecondParseReplacesTheTree) {
    ConfigClass root;
    ASSERT_EQ(ParseText(root, "y=2;").result, 0);
    ASSERT_EQ(ParseText(root, "x=1;").result, 0);
    EXPECT_EQ(DumpClass(root), R"([x]=(2 "1" 1 1);)");
    // The byte-order mark fails the first statement: nothing is left.
    EXPECT_EQ(ParseText(root, "\xEF\xBB\xBFx=1;").result, -1);
    EXPECT_EQ(DumpClass(root), "");
}

// Pairs a source at or just past a limit with the parser's result and its exact message. The
// output is compared even on success, where it must be empty.
struct LimitCase {
    const char* name;
    std::string source;
    int result;
    const char* output;
};

std::string Repeat(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) repeated += text;
    return repeated;
}

// ListOf(3) gives "x=[1,1,1];". The last item is added apart because it has no comma after it, so
// items must be at least 1.
std::string ListOf(int items) { return "x=[" + Repeat("1,", items - 1) + "1];"; }

// A count at the limit must pass silently and one more must fail on its own line. The row with
// "clase A{" shows that the variable limit also holds inside a sub-class. The depth rows leave
// their classes open, so reaching the end of the text inside open classes is no parse error.
TEST(ConfigLanguage, LimitsAtTheirMaximumAndOnePast) {
    const LimitCase cases[] = {
        {"name", std::string(127, 'n') + "=1;", 0, ""},
        {"name", "x=1;\n" + std::string(128, 'n') + "=1;", -2, "ERROR : name longer than 127 characters at line 2\n"},
        {"class name", "clase " + std::string(128, 'n') + "{", -1,
         "ERROR : name longer than 127 characters at line 1\n"},
        {"value", "x=" + std::string(255, 'v') + ";", 0, ""},
        {"value", "x=" + std::string(256, 'v') + ";", -1, "ERROR : value longer than 255 characters at line 1\n"},
        {"list item", "x=[1," + std::string(256, 'v') + "];", -1,
         "ERROR : value longer than 255 characters at line 1\n"},
        {"variables", Repeat("v=1;", 1000), 0, ""},
        {"variables", Repeat("v=1;", 1001), -1, "ERROR : more than 1000 variables in a class at line 1\n"},
        {"variables in a class", "clase A{\n" + Repeat("v=1;", 1001), -2,
         "ERROR : more than 1000 variables in a class at line 2\n"},
        {"sub-classes", Repeat("clase a{}", 1000), 0, ""},
        {"sub-classes", Repeat("clase a{}", 1001), -1, "ERROR : more than 1000 sub-classes in a class at line 1\n"},
        {"values", ListOf(500), 0, ""},
        {"values", ListOf(501), -1, "ERROR : more than 500 values in a variable at line 1\n"},
        {"depth", Repeat("clase a{", 100), 0, ""},
        {"depth", Repeat("clase a{", 101), -1, "ERROR : classes nested deeper than 100 at line 1\n"},
    };
    for (const LimitCase& row : cases) {
        // Rows for one limit share a name, and the result in the trace tells the passing one from
        // the failing one.
        SCOPED_TRACE(std::string(row.name) + ", result " + std::to_string(row.result));
        ConfigClass root;
        ParseOutcome outcome = ParseText(root, row.source);
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_EQ(outcome.output, row.output);
    }
}

// Statements before the failing one stay in the tree, while the list with 501 items leaves no
// partly filled variable behind.
TEST(ConfigLanguage, TheLimitedStatementIsNotApplied) {
    ConfigClass root;
    ASSERT_EQ(ParseText(root, "a=1;\n" + ListOf(501)).result, -2);
    EXPECT_EQ(DumpClass(root), R"([a]=(2 "1" 1 1);)");

    // The same root is used again: the count of 1 shows that a from the failed parse is gone.
    ASSERT_EQ(ParseText(root, ListOf(500)).result, 0);
    ASSERT_EQ(root.GetVariableCount(), 1);
    EXPECT_EQ(root.GetVariable(0)->GetValueCount(), 500);
}

// A scratch folder for the file loads.
class ConfigLanguageFiles : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/korvale-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    // Writes in binary mode so that CR LF and other bytes reach the file unchanged, and returns
    // the full path for LoadFile.
    std::string Write(const char* name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        return path;
    }

    std::string folder_;
};

TEST_F(ConfigLanguageFiles, LoadsAndReloads) {
    ConfigClass root;
    // The temporary path lives until the end of the full expression, so its c_str() stays valid
    // during the load.
    EXPECT_EQ(root.LoadFile(Write("a.kfg", "clase Fisica_Sherman{Masa=30;}").c_str(), 0), 0);
    EXPECT_EQ(DumpClass(root), R"([Fisica_Sherman]{[Masa]=(2 "30" 30 30);})");
    EXPECT_EQ(root.LoadFile(Write("b.kfg", "x=1;\r\ny=(;\r\n").c_str(), 0), -2);
    EXPECT_EQ(DumpClass(root), R"([x]=(2 "1" 1 1);)");
}

TEST_F(ConfigLanguageFiles, AMissingFileLeavesTheTree) {
    ConfigClass root;
    ASSERT_EQ(root.LoadFile(Write("a.kfg", "x=1;").c_str(), 0), 0);
    EXPECT_EQ(root.LoadFile((folder_ + "/missing.kfg").c_str(), 0), -1);
    EXPECT_EQ(DumpClass(root), R"([x]=(2 "1" 1 1);)");
}

// On Linux fopen can open a folder for reading and the failure shows up only at the read, so this
// differs from the missing file.
TEST_F(ConfigLanguageFiles, AFolderIsAFailure) {
    ConfigClass root;
    EXPECT_EQ(root.LoadFile(folder_.c_str(), 0), -1);
}

}  // namespace
