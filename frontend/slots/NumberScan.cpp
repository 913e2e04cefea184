/*
 * Turns the start of a text or file into integers. ScanNumberFile reads a bounded piece and passes
 * it to ScanNumbers, which calls ScanOneNumber with a shared position until it has enough fields
 * or meets one without a digit. The text comes with a size and needs no closing zero, so each
 * access is checked against that size first.
 */
#include "frontend/slots/NumberScan.h"

#include <cstdint>
#include <cstdio>

#include "platform/crt.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// 99 is above every base, so a character that is no digit ends the number in the same comparison
// as a digit too large for the base.
int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The magnitude past which no 32-bit number lies; counting stops there.
constexpr uint64_t kBeyond32Bits = uint64_t(1) << 32;

// One "%i" field from text[*at]; false, with *at unchanged in meaning, when
// no digit follows. *fits: the number written lies in the signed range.
bool ScanOneNumber(const char* text, size_t size, size_t* at, int32_t* out, bool* fits) {
    size_t i = *at;
    while (i < size && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t base = 10;
    // The prefix counts only with a hex digit behind it. "0x" alone goes to the octal branch,
    // reads as 0, and leaves the "x" to end the next field.
    if (i + 2 < size && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2]) < 16) {
        base = 16;
        i += 2;
    } else if (i < size && text[i] == '0') {
        // The zero itself stays in the digits, so a lone "0" is a number. "010" gives 8.
        base = 8;
    }
    const size_t first_digit = i;
    uint32_t value = 0;
    uint64_t magnitude = 0;
    while (i < size && static_cast<uint32_t>(DigitValue(text[i])) < base) {
        const auto digit = static_cast<uint32_t>(DigitValue(text[i]));
        value = value * base + digit;
        // value may wrap, so the size is followed separately: 4294967295 is stored as -1 and
        // reported as not fitting.
        if (magnitude < kBeyond32Bits) magnitude = magnitude * base + digit;
        ++i;
    }
    if (i == first_digit) return false;
    // Negated while unsigned, where wrapping is defined, so -2147483648 comes out right.
    if (negative) value = 0u - value;
    *out = static_cast<int32_t>(value);
    *fits = magnitude <= (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX));
    *at = i;
    return true;
}

}  // namespace

uint32_t ScanNumbers(const char* text, size_t size, int32_t* fields, uint32_t count, bool* fits) {
    if (!text || !fields) return 0;
    size_t at = 0;
    uint32_t read = 0;
    bool field_fits = false;
    while (read < count && ScanOneNumber(text, size, &at, &fields[read], &field_fits)) {
        if (fits) fits[read] = field_fits;
        ++read;
    }
    return read;
}

int32_t ScanNumberFile(const char* name, int32_t* fields, uint32_t count, bool* fits) {
    FILE* file = crt::fopen(name, "rt");
    if (!file) return -1;
    char text[kNumberFileReadLimit];
    const size_t size = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    return static_cast<int32_t>(ScanNumbers(text, size, fields, count, fits));
}
