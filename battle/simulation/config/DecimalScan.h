// A decimal number reader of our own. The C library's readers depend on the
// locale and accept "inf", "nan" and hexadecimal, which would turn texture
// names such as "nanana.tga" into numbers.
#pragma once

#include <string_view>

// Reads the longest prefix of text of the form
//   [space|TAB]* [+|-] (digits ["." digits?] | "." digits) [(e|E) [+|-] digits]
// (an exponent counts only when it has digits; what follows is ignored).
// Returns false when text does not start with a number. Otherwise value is
// the number rounded correctly to float, or +-infinity beyond float's range.
bool ScanDecimal(std::string_view text, float& value);
