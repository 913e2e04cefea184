/*
 * Turns one inline command at the start of a text into a change of a TextStyle. ApplyMarkupCommand
 * finds the closing brace, copies the word and the argument into two zero-terminated stack
 * buffers, maps the word to a number and hands the argument to a scanner. The scanners write their
 * output only on success, so a bad argument leaves the style alone. No state is kept between
 * calls, and the returned brace tells the caller where the command ends.
 */
#include "engine/text/TextMarkup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsMarkupBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* SkipBlanks(const char* p) {
    while (IsMarkupBlank(*p)) ++p;
    return p;
}

// Copies [from, to) into the buffer, cut to its size; returns whether all of
// it fitted.
bool CopyBounded(const char* from, const char* to, char* buffer, size_t size) {
    // The size must be at least 1. A piece of exactly that size does not fit, since the zero needs
    // a place: with 32, 31 characters fit and 32 are cut to 31.
    size_t length = static_cast<size_t>(to - from);
    bool fitted = length < size;
    if (!fitted) length = size - 1;
    std::memcpy(buffer, from, length);
    buffer[length] = '\0';
    return fitted;
}

// An optional "0x" and the leading hexadecimal digits, kept to 32 bits.
bool ScanHex(const char* argument, uint32_t* value) {
    const char* p = SkipBlanks(argument);
    // The prefix is passed over only when a digit follows it, so "0xg" still scans, as the number
    // 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
    if (HexDigitValue(*p) < 0) return false;
    uint32_t result = 0;
    // Unsigned arithmetic drops the high bits, so the last eight digits count: "123456789" gives
    // 0x23456789.
    for (; HexDigitValue(*p) >= 0; ++p) result = result * 16u + static_cast<uint32_t>(HexDigitValue(*p));
    *value = result;
    return true;
}

bool ScanFinite(const char* argument, float* value) {
    char* end = nullptr;
    float result = std::strtof(argument, &end);
    // strtof also accepts "nan" and "inf", and overflows to infinity; these are refused here.
    // Characters after the number are ignored.
    if (end == argument || !std::isfinite(result)) return false;
    *value = result;
    return true;
}

void ApplySetAlignment(const char* argument, TextStyle& style) {
    const char* start = SkipBlanks(argument);
    const char* end = start;
    while (*end != '\0' && !IsMarkupBlank(*end)) ++end;
    char word[kMarkupArgumentSize];
    CopyBounded(start, end, word, sizeof word);
    uint32_t alignment = ParseTextAlignment(word);
    // An unknown or empty word parses as 4, above TextAlignJustified, and changes nothing.
    if (alignment <= TextAlignJustified) style.alignment = alignment;
}

}  // namespace

uint32_t ParseMarkupCommand(const char* word) {
    static const char* const kWords[] = {"setcolor", "setalignment", "setinterline", "setheight"};
    for (uint32_t i = 0; i < 4; ++i) {
        // The index is the result, so the order of the words must match MarkupCommand.
        if (std::strcmp(word, kWords[i]) == 0) return i;
    }
    return MarkupUnknown;
}

uint32_t ParseTextAlignment(const char* word) {
    static const char* const kWords[] = {"left", "right", "center", "justified"};
    for (uint32_t i = 0; i < 4; ++i) {
        if (std::strcmp(word, kWords[i]) == 0) return i;
    }
    return 4;
}

const char* FindMarkupEnd(const char* text) {
    if (text[0] != '{' || text[1] != '\\') return nullptr;
    return std::strchr(text + 2, '}');
}

const char* ApplyMarkupCommand(const char* text, TextStyle& style, float cell_fraction) {
    const char* close = FindMarkupEnd(text);
    if (close == nullptr) return nullptr;

    const char* word_start = text + 2;
    const char* word_end = word_start;
    while (word_end != close && !IsMarkupBlank(*word_end)) ++word_end;
    char word[kMarkupWordSize];
    if (!CopyBounded(word_start, word_end, word, sizeof word)) return close;

    // The blanks stop at the "}" at the latest.
    const char* argument_start = SkipBlanks(word_end);
    char argument[kMarkupArgumentSize];
    CopyBounded(argument_start, close, argument, sizeof argument);

    float number = 0.0f;
    switch (ParseMarkupCommand(word)) {
        case MarkupSetColor: {
            uint32_t color = 0;
            if (ScanHex(argument, &color)) style.color = color;
            break;
        }
        case MarkupSetAlignment:
            ApplySetAlignment(argument, style);
            break;
        case MarkupSetInterline:
            if (ScanFinite(argument, &number)) style.interline = number;
            break;
        case MarkupSetHeight:
            if (ScanFinite(argument, &number)) style.SetHeight(number, cell_fraction);
            break;
        default:
            break;
    }
    return close;
}
