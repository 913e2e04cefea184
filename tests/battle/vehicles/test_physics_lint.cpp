// The lint's check of the physics definitions: a name that is none of the
// physics set's keys changes nothing in the game, so the lint reports it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KfgLint.h"

namespace {

// The schema comes from the path alone. Passing it on is what turns the key check on: the same
// text linted without a schema gives no findings.
LintSchema PhysicsFile() { return SchemaForPath("miscelanea/fisica.kfg"); }

TEST(KfgLint, FindsAMisspeltPhysicsKey) {
    const LintReport report =
        LintConfigText("clase Fisica_Sherman{\nMasa=30000;\nMaxVelo=40;\nVelCrucero=25;\n}\n", PhysicsFile());
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].line, 3);
    EXPECT_NE(report.findings[0].message.find("\"MaxVelo\""), std::string::npos) << report.findings[0].message;
}

TEST(KfgLint, ChecksPhysicsKeysOnlyInFilesNamedForThem) {
    const std::string text = "clase Set{\nmasa=1;\nDistVista1=2;\n}\n";
    EXPECT_EQ(LintConfigText(text, PhysicsFile()).findings.size(), 2u) << "keys are case-sensitive";
    EXPECT_TRUE(LintConfigText(text).findings.empty());
    // Only the last part of the path counts, whole and in either case; a folder called
    // "fisica.kfg" does not make its files physics sets.
    EXPECT_EQ(SchemaForPath("data/miscelanea/FISICA.KFG"), LintSchema::PhysicsSets);
    EXPECT_EQ(SchemaForPath("fisica.kfg"), LintSchema::PhysicsSets);
    EXPECT_NE(SchemaForPath("miscelanea/gfx.kfg"), LintSchema::PhysicsSets);
    EXPECT_EQ(SchemaForPath("miscelanea/fisica2.kfg"), LintSchema::Any);
    EXPECT_EQ(SchemaForPath("fisica.kfg/other.kfg"), LintSchema::Any);
}

TEST(KfgLint, TheProjectsPhysicsDefinitionsAreClean) {
    FILE* file = std::fopen(KORVALE_PHYSICS_DEFINITIONS, "rb");
    ASSERT_NE(file, nullptr);
    const LintReport report = LintConfigStream(file, PhysicsFile());
    std::fclose(file);
    // A failed read could leave the findings empty, so it is checked apart from them.
    EXPECT_FALSE(report.readFailed);
    for (const LintFinding& finding : report.findings) ADD_FAILURE() << finding.line << ": " << finding.message;
}

}  // namespace
