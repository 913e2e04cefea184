// Checks a configuration-language file for the language's silent traps:
// texts that the game reads without complaint but not as their author meant
// (a blank that becomes part of a name, a comment that becomes text, a comma
// list without brackets, a missing "}"), and the errors that stop the game.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct LintFinding {
    int line;  // counted as the game counts lines
    std::string message;
};

struct LintReport {
    std::vector<LintFinding> findings;  // in line order
    bool readFailed = false;            // the stream failed before its end
};

// Which file a text is. The two effect definition files are also checked for
// keys their reader does not know and for "Clone"s of no earlier class; the
// physics definitions for names that are none of the physics set's keys
// (the game ignores them without a word: a typo such as "MaxVelo").
enum class LintSchema {
    Any,
    ParticleSystems,         // "gfx.kfg"
    DestructionDefinitions,  // "gfx3d.kfg"
    PhysicsSets,             // "fisica.kfg"
};

// By the file's name, in any case and any folder.
LintSchema SchemaForPath(std::string_view path);

LintReport LintConfigStream(FILE* file, LintSchema schema = LintSchema::Any);
LintReport LintConfigText(std::string_view bytes, LintSchema schema = LintSchema::Any);
