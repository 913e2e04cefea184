// Inline markup of texts: "{\word argument}" changes the style of what
// follows. Texts come from data files, so a command is only ever read
// through small bounded buffers, and nothing is read past the text's zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/TextStyle.h"

enum MarkupCommand : uint32_t {
    MarkupSetColor = 0,
    MarkupSetAlignment = 1,
    MarkupSetInterline = 2,
    MarkupSetHeight = 3,
    MarkupUnknown = 4,
};

// The buffers a command's word and argument are copied into, with the zero.
// A longer word is an unknown command; a longer argument is cut.
constexpr size_t kMarkupWordSize = 32;
constexpr size_t kMarkupArgumentSize = 64;

// 0..3 for "setcolor", "setalignment", "setinterline", "setheight"; 4 for
// any other word (case matters).
uint32_t ParseMarkupCommand(const char* word);
// 0..3 for "left", "right", "center", "justified"; 4 for any other word.
uint32_t ParseTextAlignment(const char* word);

// The "}" that ends the command starting at text, or null when text does
// not start with "{\" or no "}" follows before the end of the text: such a
// "{" is an ordinary character.
const char* FindMarkupEnd(const char* text);

// Applies the command starting at text to the style ("setheight" through
// TextStyle::SetHeight with the cell fraction). Unknown words are skipped,
// and an argument that does not scan leaves the style as it was. Returns the
// command's "}", or null, changing nothing, when text is no command.
const char* ApplyMarkupCommand(const char* text, TextStyle& style, float cell_fraction);
