// The lint's checks of the two effect definition files: keys their readers
// do not know, and "Clone"s of no earlier class.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "KfgLint.h"

namespace {

using Findings = std::vector<std::pair<int, std::string>>;

// Runs the lint on text in memory and reduces its report to pairs of line and message. The tests
// compare whole lists, so a missing, extra or reordered finding fails them just as a wrong text
// does. Lines count from 1.
Findings Lint(const std::string& source, LintSchema schema) {
    LintReport report = LintConfigText(source, schema);
    EXPECT_FALSE(report.readFailed);
    Findings findings;
    for (const LintFinding& finding : report.findings) findings.emplace_back(finding.line, finding.message);
    return findings;
}

// Folder and letter case change nothing in these cases, while a longer stem (fisica2.kfg) or a
// further extension (gfx.kfg.bak) falls back to Any.
TEST(EffectDefinitionLint, TheSchemaFollowsTheFileName) {
    EXPECT_EQ(SchemaForPath("data/miscelanea/gfx.kfg"), LintSchema::ParticleSystems);
    EXPECT_EQ(SchemaForPath("MISCELANEA/GFX3D.KFG"), LintSchema::DestructionDefinitions);
    EXPECT_EQ(SchemaForPath("gfx3d.kfg"), LintSchema::DestructionDefinitions);
    EXPECT_EQ(SchemaForPath("fisica.kfg"), LintSchema::PhysicsSets);
    EXPECT_EQ(SchemaForPath("miscelanea/fisica2.kfg"), LintSchema::Any);
    EXPECT_EQ(SchemaForPath("gfx.kfg.bak"), LintSchema::Any);
}

TEST(EffectDefinitionLint, UnknownKeysAreFound) {
    const std::string source = "clase Humo{\nDensty=40;\nDensity=40;\nclase estela{Enrgy=1;}\n}";
    EXPECT_EQ(Lint(source, LintSchema::ParticleSystems),
              (Findings{{2, "key \"Densty\" is not a particle-system key: it is ignored"},
                        {4, "key \"Enrgy\" is not a particle-system key: it is ignored"}}));
    // Density, accepted above, is unknown here: a key is judged by the schema passed in.
    EXPECT_EQ(Lint("clase casa{\nVida=5;\nDensity=3;\n}", LintSchema::DestructionDefinitions),
              (Findings{{3, "key \"Density\" is not a destruction-definition key: it is ignored"}}));
    // Any other file may hold any key, and variables outside a class are
    // nobody's.
    EXPECT_EQ(Lint(source, LintSchema::Any), Findings{});
    EXPECT_EQ(Lint("Densty=40;", LintSchema::ParticleSystems), Findings{});
}

TEST(EffectDefinitionLint, ACloneMustNameAnEarlierClass) {
    EXPECT_EQ(Lint("clase A{}\nclase B{Clone=A;}\nclase C{\nClone=a;\n}\nclase D{Clone=D;}",
                   LintSchema::ParticleSystems),
              (Findings{{4, "\"Clone\" names \"a\", which is no earlier class: nothing is copied"},
                        {6, "\"Clone\" names \"D\", which is no earlier class: nothing is copied"}}));
    // The destruction definitions look it up lower-cased.
    EXPECT_EQ(Lint("clase Base{}\nclase b{Clone=BASE;}\nclase c{Clone=later;}\nclase later{}",
                   LintSchema::DestructionDefinitions),
              (Findings{{3, "\"Clone\" names \"later\", which is no earlier class: nothing is copied"}}));
    // A is still open when its sub-class names it, and the finding is about the place of the key,
    // not about the name.
    EXPECT_EQ(Lint("clase A{clase s{Clone=A;}}", LintSchema::ParticleSystems),
              (Findings{{1, "\"Clone\" in a sub-class copies nothing"}}));
}

// The status is the program's exit code, or -1 when no pipe could be opened or the program did not
// exit normally.
struct RunResult {
    int status;
    std::string output;
};

// The command goes through the shell, which splits the arguments at spaces, so one call can pass
// several files. Standard error is dropped, which leaves only standard output to compare.
RunResult RunLint(const std::string& arguments) {
    const std::string command = std::string(KFG_LINT_PROGRAM) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    RunResult result{-1, ""};
    if (!pipe) return result;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    // Called after reading to the end: closing earlier could end a program that is still writing
    // with SIGPIPE.
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code. An end by a signal becomes -1, which matches
    // neither of the expected values 0 and 1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(EffectDefinitionLint, TheProgramChecksTheFixturesByTheirNames) {
    const std::string fixtures = EFFECT_LINT_FIXTURES;
    const RunResult gfx = RunLint(fixtures + "/gfx.kfg");
    EXPECT_EQ(gfx.status, 1);
    // Each finding is printed behind the path as it was given, so the expected text is built from
    // the same string.
    const std::string p = fixtures + "/gfx.kfg:";
    EXPECT_EQ(gfx.output, p + "3: key \"Densty\" is not a particle-system key: it is ignored\n" + p +
                              "7: \"Clone\" in a sub-class copies nothing\n" + p +
                              "11: \"Clone\" names \"humo\", which is no earlier class: nothing is copied\n" + p +
                              "14: \"Clone\" names \"Humo_3\", which is no earlier class: nothing is copied\n" + p +
                              "15: key \"Clone\" repeats the one on line 14, which counts\n" + p +
                              "16: key \"Life_initial\" is not a particle-system key: it is ignored\n");
    const RunResult gfx3d = RunLint(fixtures + "/gfx3d.kfg");
    EXPECT_EQ(gfx3d.status, 1);
    const std::string q = fixtures + "/gfx3d.kfg:";
    EXPECT_EQ(gfx3d.output,
              q + "8: key \"Puntuation\" is not a destruction-definition key: it is ignored\n" + q +
                  "11: \"Clone\" names \"bigstable\", which is no earlier class: nothing is copied\n" + q +
                  "12: key \"Density\" is not a destruction-definition key: it is ignored\n");
    // The project's own files are clean.
    const RunResult data = RunLint(std::string(EFFECT_DATA_FILES) + "/gfx.kfg " + EFFECT_DATA_FILES + "/gfx3d.kfg");
    EXPECT_EQ(data.status, 0);
    EXPECT_EQ(data.output, "");
}

}  // namespace
