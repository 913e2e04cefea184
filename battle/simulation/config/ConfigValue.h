// One value of a configuration-language variable.
#pragma once

#include <cstdint>
#include <string>

enum ConfigValueKind : uint32_t {
    kConfigString = 1,
    kConfigInteger = 2,
    kConfigFloat = 3,
};

struct ConfigValue {
    uint32_t kind = kConfigString;
    std::string text;    // as written, trailing blanks included
    int32_t intValue = 0;  // the number truncated toward zero; 0 for a string
    float floatValue = 0.0f;  // the number; 0 for a string
};

// Fills value from text: the text is kept, and a leading number sets the kind
// and both numbers.
void ClassifyConfigValue(ConfigValue& value, const char* text, size_t length);
