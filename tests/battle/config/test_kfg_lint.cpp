/*
 * Tests the lint for configuration files at two levels. The first tests hand source text or a
 * stream to the library and compare the whole list of findings, line and message, so a missing,
 * extra or misplaced finding fails. The last one starts the built program on fixture files and
 * checks its exit code and printed lines. The cases cover both errors that stop the game's parser
 * and text that it accepts but reads in a surprising way, such as a blank that becomes part of a
 * name.
 */
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "KfgLint.h"

namespace {

using Findings = std::vector<std::pair<int, std::string>>;

// A failed read would also leave few or no findings, so it is ruled out before the list is
// trusted. The findings become plain pairs, which vectors can compare and GoogleTest can print.
Findings Lint(const std::string& source) {
    LintReport report = LintConfigText(source);
    EXPECT_FALSE(report.readFailed);
    Findings findings;
    for (const LintFinding& finding : report.findings) findings.emplace_back(finding.line, finding.message);
    return findings;
}

std::string GameStops(int line) { return ": the game stops here with line " + std::to_string(line); }

struct LintCase {
    const char* name;
    std::string source;
    Findings findings;
};

// These show what must not be reported: blanks after '[' and ',', comments between statements, CR
// LF line ends, tabs, an empty file, and the same key x in two different classes.
TEST(KfgLint, CleanSourcesGiveNoFinding) {
    const char* sources[] = {
        "clase Fisica_Sherman{Vehiculo=1;Masa=30;VelocidadTorreta=30;}",
        "clase Canon_Humo_1{Density=40;initial_size=[10,20];color_inicial=[1,0.9,0.8];textura=humo.tga;"
        "clase estela{Density=5;Energy=2;}}",
        "clase farmhouse_02{Clone=base;Vida=500;Sistema_Explosion=Explosion;}",
        "/* Sherman */\r\nclase Fisica_Sherman{\r\n\tVehiculo=1;\r\n\tMasa=30; // tonnes\r\n}\r\n",
        "clase A{x=[ 1, 2];}\nclase B{x=1;}\n// the end",
        "",
    };
    for (const char* source : sources) EXPECT_EQ(Lint(source), Findings{}) << source;
}

TEST(KfgLint, EachTrapIsFoundAtItsLine) {
    const LintCase cases[] = {
        {"byte-order mark",
         "\xEF\xBB\xBFx=1;",
         {{1, "byte-order mark (EF BB BF) at the start of the file"},
          {1, "syntax error in \"\\xEF\\xBB\\xBFx=1;\"" + GameStops(1)}}},
        {"UTF-8 letter",
         "clase A{\ntextura=caf\xC3\xA9.tga;\n}",
         {{2, "non-ASCII byte 0xC3: the files are plain ASCII"},
          {2, "syntax error in \"textura=caf\\xC3\\xA9.tga;\"" + GameStops(2)}}},
        {"Latin-1 letter", "x=caf\xE9;", {{1, "non-ASCII byte 0xE9: the files are plain ASCII"}}},
        {"control byte", "x=1;\n/* \a */", {{2, "control byte 0x07"}}},
        {"blank before '='",
         "clase Fisica_Sherman{\nMasa = 30;\n}",
         {{2, "blank before '=' becomes part of the name \"Masa \""}}},
        {"blank before '{'",
         "clase Canon_Humo_1\n{\nDensity=40;\n}",
         {{1, "blank before '{' becomes part of the class name \"Canon_Humo_1 \""}}},
        {"blank before ';'", "textura=humo.tga ;", {{1, "blank before ';' becomes part of the value \"humo.tga \""}}},
        {"blanks before ',' and ']'",
         "initial_size=[10 ,20\n];",
         {{1, "blank before ',' becomes part of the item \"10 \""},
          {1, "blank before ']' becomes part of the item \"20 \""}}},
        {"blank inside a class name",
         "clase farmhouse 02{Vida=500;}",
         {{1, "blank inside the class name \"farmhouse 02\""}}},
        {"blank inside a name", "Sistema Explosion=Explosion;", {{1, "blank inside the name \"Sistema Explosion\""}}},
        {"empty names",
         "=5;\nclase {x=1;}",
         {{1, "empty variable name"}, {2, "empty class name"}}},
        {"line comment mark inside a statement",
         "a=1 // note\n;",
         {{1, "comment mark '//' inside a statement is part of its text"},
          {1, "blank before ';' becomes part of the value \"1 // note \""}}},
        {"block comment mark inside a statement",
         "a=1/*x*/;",
         {{1, "comment mark '/*' inside a statement is part of its text"},
          {1, "syntax error in \"a=1/*x*/;\"" + GameStops(1)}}},
        {"comma in a single value",
         "color_final=1,1,1;",
         {{1, "comma in the single value \"1,1,1\": a list needs brackets"}}},
        {"syntax error over lines", "a=1;\nb=\n(2)\n;", {{2, "syntax error in \"b= (2) ;\"" + GameStops(4)}}},
        {"close with no open class", "x=1;\n}", {{2, "'}' with no open class" + GameStops(2)}}},
        {"statement too long",
         "x=" + std::string(2996, ' ') + "1;\ny =2;",
         {{1, "statement longer than 2999 characters" + GameStops(1)},
          {2, "blank before '=' becomes part of the name \"y \""}}},
        {"statement too long, cut inside",
         "x=" + std::string(3000, ' ') + "1;\ny =2;",
         {{1, "statement longer than 2999 characters" + GameStops(1)},
          {2, "blank before '=' becomes part of the name \"y \""}}},
        {"end of file inside a statement", "a=1;\nb=2", {{2, "end of file inside a statement" + GameStops(2)}}},
        {"value too long",
         "x=" + std::string(256, 'v') + ";",
         {{1, "value longer than 255 characters" + GameStops(1)}}},
        {"block comment never closed", "x=1;\n/* open\n\n", {{2, "block comment never closed"}}},
        {"class never closed",
         "clase A{\nx=1;\nclase B{}\nclase C{",
         {{1, "class \"A\" is never closed"}, {4, "class \"C\" is never closed"}}},
        {"repeated key",
         "clase Fisica_Sherman{\nMasa=30;\nMasa=35;\n}\nclase Fisica_Panther{Masa=45;}",
         {{3, "key \"Masa\" repeats the one on line 2, which counts"}}},
        {"repeated class name",
         "clase Humo_1{}\nclase humo_1{}\nclase A{clase humo_1{}}",
         {{2, "class \"humo_1\" repeats \"Humo_1\" of line 1 (names compare lower-cased)"}}},
        {"every finding of a file",
         "x=(1);\nclase farmhouse 02{\nVida = 500;\n",
         {{1, "syntax error in \"x=(1);\"" + GameStops(1)},
          {2, "blank inside the class name \"farmhouse 02\""},
          {2, "class \"farmhouse 02\" is never closed"},
          {3, "blank before '=' becomes part of the name \"Vida \""}}},
    };
    // The row's name is printed on a failure, since many sources are too long or unprintable to
    // recognise.
    for (const LintCase& row : cases) EXPECT_EQ(Lint(row.source), row.findings) << row.name;
}

TEST(KfgLint, AFailedReadIsReported) {
    // On Linux a folder can be opened for reading but each read from it fails, which gives a
    // stream with a real read error and no special setup.
    FILE* folder = fopen("/", "rb");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(LintConfigStream(folder).readFailed);
    fclose(folder);
}

// The status is the program's exit code, or -1 if it could not be started through the pipe or did
// not exit normally.
struct RunResult {
    int status;
    std::string output;
};

RunResult RunLint(const std::string& arguments) {
    // The shell splits the arguments at blanks, so several paths can be given in one string. Error
    // output is dropped and only standard output is compared.
    std::string command = std::string(KFG_LINT_PROGRAM) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    RunResult result{-1, ""};
    if (!pipe) return result;
    // The output is read to its end before pclose waits for the program; otherwise a program with
    // much to print could block on a full pipe while the test waits for it.
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code. A program ended by a signal has no exit
    // code and becomes -1, which matches none of the expected values.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// "<path><digits>: <message>"
bool IsFindingLine(const std::string& line, const std::string& path) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // without scanning the line.
    if (line.rfind(path, 0) != 0) return false;
    size_t digits = path.size();
    while (digits < line.size() && isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    // There must be at least one digit, then ": ", then at least one character of message. With
    // the path "a.kfg:" the line "a.kfg:28: x" passes, while "a.kfg:: x" and "a.kfg:28: " do not.
    return digits > path.size() && line.compare(digits, 2, ": ") == 0 && line.size() > digits + 2;
}

// Exit code 0 means no findings, 1 means findings, and 2 means that no file was named or one could
// not be read.
TEST(KfgLint, TheProgramsExitCodes) {
    const std::string fixtures = KFG_FIXTURES;
    RunResult traps = RunLint(fixtures + "/traps/traps.kfg");
    EXPECT_EQ(traps.status, 1);
    // The colon belongs to the prefix, so the digits of the line number follow it directly.
    const std::string path = fixtures + "/traps/traps.kfg:";
    size_t start = 0;
    int lines = 0;
    // Takes the output apart at its line ends. The next start is one past the line end just found,
    // and the loop stops when no further one is left.
    for (size_t end; (end = traps.output.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
        std::string line = traps.output.substr(start, end - start);
        EXPECT_TRUE(IsFindingLine(line, path)) << line;
    }
    // Without a lower bound the loop above would also pass on empty output, having checked no line
    // at all.
    EXPECT_GT(lines, 10);
    EXPECT_NE(traps.output.find(path + "28: block comment never closed\n"), std::string::npos) << traps.output;

    RunResult clean = RunLint(fixtures + "/clean/physics.kfg " + fixtures + "/clean/effects.kfg " + fixtures +
                              "/clean/destruction.kfg");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.output, "");

    // Three ways to reach exit code 2: no argument, a file that does not exist, and a folder in
    // place of a file.
    EXPECT_EQ(RunLint("").status, 2);
    EXPECT_EQ(RunLint(fixtures + "/missing.kfg").status, 2);
    EXPECT_EQ(RunLint(fixtures).status, 2);
}

}  // namespace
