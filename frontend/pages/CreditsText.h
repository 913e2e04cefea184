// The credits: a text built into the program in two halves, which the menu
// session joins when it is made, in the font markup.
#pragma once

#include <string>

extern const char* const CreditsFirstHalf;
extern const char* const CreditsSecondHalf;

// The joined text, empty at process start.
extern std::string CreditsText;
void JoinCreditsText();
void ResetCreditsText();
