/*
 * Reads this process's child number from the environment and builds the environment that passes a
 * number on to a child. Both sides share one variable name, and the reader turns any malformed
 * value into 0.
 */
#include "child_number.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform_internal {

int ChildNumber() {
    const char* text = getenv(kChildNumberVariable);
    if (!text || !*text) return 0;
    int number = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        number = number * 10 + (*c - '0');
        // Checked after each digit, so a long digit string stops here before the int can overflow.
        if (number > kMaxChildNumber) return 0;
    }
    return number;
}

std::vector<std::string> NumberedChildEnvironment(char** own, int number) {
    std::vector<std::string> environment;
    const size_t name_length = strlen(kChildNumberVariable);
    for (char** entry = own; entry && *entry; ++entry) {
        // The '=' test spares variables whose names merely begin the same way.
        if (strncmp(*entry, kChildNumberVariable, name_length) == 0 && (*entry)[name_length] == '=') continue;
        environment.emplace_back(*entry);
    }
    environment.push_back(std::string(kChildNumberVariable) + "=" + std::to_string(number));
    return environment;
}

std::string ExecutableName() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return "program";
    path[length] = '\0';
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace platform_internal
