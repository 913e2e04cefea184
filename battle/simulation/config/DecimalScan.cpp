#include "battle/simulation/config/DecimalScan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "battle/simulation/config/ConfigValue.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(std::string_view text, size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// from_chars reports a number outside float's range without a value. The
// decimal exponent of its first significant digit tells overflow (at least 1)
// from underflow (below 1, so it reads as zero).
bool IsOverflow(std::string_view mantissa, std::string_view exponent) {
    int lead = 0;  // exponent of the first significant digit
    size_t point = mantissa.find('.');
    std::string_view integer = mantissa.substr(0, point);
    size_t firstNonZero = integer.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
        lead = static_cast<int>(integer.size() - firstNonZero) - 1;
    } else {
        std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        lead = -static_cast<int>(fraction.find_first_not_of('0')) - 1;
    }
    // Saturate: any exponent past this bound is out of range either way.
    constexpr int kBound = 100000;
    int power = 0;
    bool negative = !exponent.empty() && exponent[0] == '-';
    for (char c : exponent) {
        if (IsDigit(c) && power < kBound) power = power * 10 + (c - '0');
    }
    return lead + (negative ? -power : power) >= 0;
}

}  // namespace

bool ScanDecimal(std::string_view text, float& value) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    size_t start = at;
    size_t end = SkipDigits(text, at);
    bool hasDigits = end > start;
    if (end < text.size() && text[end] == '.') {
        size_t fractionEnd = SkipDigits(text, end + 1);
        if (hasDigits || fractionEnd > end + 1) {
            end = fractionEnd;
            hasDigits = true;
        }
    }
    if (!hasDigits) return false;
    size_t mantissaEnd = end;
    size_t exponentStart = end;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t digits = end + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        size_t exponentEnd = SkipDigits(text, digits);
        if (exponentEnd > digits) {
            exponentStart = end + 1;
            end = exponentEnd;
        }
    }
    // A short run of digits alone is an integer that a float holds exactly:
    // the number without the general conversion.
    constexpr size_t kExactDigits = 7;  // below 2^24
    if (end == mantissaEnd && end - start <= kExactDigits && SkipDigits(text, start) == end) {
        uint32_t number = 0;
        for (size_t i = start; i < end; ++i) number = number * 10 + static_cast<uint32_t>(text[i] - '0');
        const float magnitude = static_cast<float>(number);
        value = negative ? -magnitude : magnitude;
        return true;
    }
    // The span holds no sign: from_chars takes no "+", and negating after
    // rounding gives the same as rounding the negative number.
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    float magnitude = 0.0f;
    auto [ptr, error] = std::from_chars(first, last, magnitude, std::chars_format::general);
    (void)ptr;
    if (error == std::errc::result_out_of_range) {
        std::string_view mantissa = text.substr(start, mantissaEnd - start);
        std::string_view exponent = text.substr(exponentStart, end - exponentStart);
        magnitude = IsOverflow(mantissa, exponent) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

void ClassifyConfigValue(ConfigValue& value, const char* text, size_t length) {
    value.kind = kConfigString;
    value.text.assign(text, length);
    value.intValue = 0;
    value.floatValue = 0.0f;
    float number = 0.0f;
    if (!ScanDecimal(value.text, number)) return;
    value.floatValue = number;
    // Converting a float outside the int32 range is undefined in C++; x86's
    // truncation gives INT32_MIN there, and so do we.
    constexpr float kTwoTo31 = 2147483648.0f;
    if (std::isfinite(number) && std::fabs(number) < kTwoTo31) {
        value.intValue = static_cast<int32_t>(number);
    } else {
        value.intValue = std::numeric_limits<int32_t>::min();
    }
    value.kind = static_cast<double>(value.intValue) == static_cast<double>(number) ? kConfigInteger : kConfigFloat;
}
