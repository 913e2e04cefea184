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

struct LintOptions {
    // The file is the vehicles' physics definitions ("fisica.kfg"): every
    // variable must be one of the physics set's keys, since the game ignores
    // any other name without a word (a typo such as "MaxVelo").
    bool physicsKeys = false;
};

LintReport LintConfigStream(FILE* file, const LintOptions& options = {});
LintReport LintConfigText(std::string_view bytes, const LintOptions& options = {});

// The options a file's name calls for: the physics keys for "fisica.kfg"
// in any case, in any folder.
LintOptions LintOptionsForPath(std::string_view path);
