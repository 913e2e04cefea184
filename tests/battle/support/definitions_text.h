// Definitions in the configuration language written by a test, read from
// memory as the loaders read their files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "battle/simulation/config/ConfigLanguage.h"

namespace battle_support {

// The text parsed into root: the parser's result.
inline int ParseDefinitions(const std::string& source, ConfigClass& root) {
    std::vector<char> bytes(source.begin(), source.end());
    bytes.push_back('\0');  // fmemopen wants a buffer even for no text
    FILE* file = fmemopen(bytes.data(), source.size(), "rb");
    const int result = root.LoadStream(file, 0);
    if (file) fclose(file);
    return result;
}

}  // namespace battle_support
