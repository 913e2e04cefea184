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

LintReport LintConfigStream(FILE* file);
LintReport LintConfigText(std::string_view bytes);
