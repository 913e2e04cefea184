/*
 * Turns environment variables into display settings, reporting a malformed value on standard error
 * and falling back to the default. For frame capture, ReadCaptureSettings parses the list and
 * checks the folder before it fills in any frames, so an empty list is what says that capture is
 * off. Wants then tests a frame against the ranges, and FileName builds the path for its picture.
 */
#include "display_settings.h"

#include "child_number.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform_internal {

namespace {

// Digits only, at least 1, within 32 bits.
bool ParseFrameNumber(const std::string& text, uint32_t* value) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. Leading zeros count
    // towards the limit.
    if (text.empty() || text.size() > 10) return false;
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number < 1 || number > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

bool ParseItem(const std::string& item, FrameRange* range) {
    // Splits at the first dash only: "20-25-30" leaves "25-30" as the second number, which fails
    // on its dash.
    const size_t dash = item.find('-');
    if (dash == std::string::npos) {
        if (!ParseFrameNumber(item, &range->first)) return false;
        range->last = range->first;
        return true;
    }
    return ParseFrameNumber(item.substr(0, dash), &range->first) &&
           ParseFrameNumber(item.substr(dash + 1), &range->last) && range->last >= range->first;
}

bool IsFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool ReadSwitchSetting(const char* name) {
    const char* value = getenv(name);
    // Unset is off without a message, but a variable set to an empty string is reported below.
    if (!value || strcmp(value, "0") == 0) return false;
    if (strcmp(value, "1") == 0) return true;
    fprintf(stderr, "%s=\"%s\" is neither 0 nor 1; reading it as 0\n", name, value);
    return false;
}

bool ReadClearColourSetting(D3DCOLOR* colour) {
    const char* value = getenv("KORVALE_CLEAR_COLOR");
    if (!value) return false;
    // strtoul alone would also take signs, spaces and a 0x prefix, so each character is checked
    // first: "0x12ab" has six characters but fails on the x. The length test keeps the loop inside
    // the string.
    bool digits = strlen(value) == 6;
    for (size_t i = 0; digits && i < 6; ++i) digits = isxdigit(static_cast<unsigned char>(value[i])) != 0;
    if (!digits) {
        fprintf(stderr,
                "KORVALE_CLEAR_COLOR=\"%s\" is not six hexadecimal digits RRGGBB; the program's own clear colour "
                "stays\n",
                value);
        return false;
    }
    *colour = 0xFF000000u | static_cast<D3DCOLOR>(strtoul(value, nullptr, 16));
    return true;
}

// "1,10,20-25" becomes {1,1}, {10,10}, {20,25}. An empty text, a doubled comma or a trailing one
// yields an empty item, which refuses the whole list.
bool ParseFrameList(const char* text, std::vector<FrameRange>* ranges) {
    ranges->clear();
    std::string rest = text;
    for (;;) {
        const size_t comma = rest.find(',');
        FrameRange range{};
        if (!ParseItem(rest.substr(0, comma), &range)) {
            ranges->clear();
            return false;
        }
        ranges->push_back(range);
        if (comma == std::string::npos) return true;
        rest.erase(0, comma + 1);
    }
}

bool CaptureSettings::Wants(uint64_t frame) const {
    for (const FrameRange& range : frames) {
        // Both ends are included, and ranges may overlap or come in any order.
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

std::string CaptureSettings::FileName(uint64_t frame) const {
    char number[32];
    // Six digits are a minimum: frame 42 gives "-000042.tga", while 1234567 keeps all seven.
    snprintf(number, sizeof(number), "-%06llu.tga", static_cast<unsigned long long>(frame));
    if (child == 0) return folder + "/" + program + number;
    char prefix[32];
    snprintf(prefix, sizeof(prefix), "%02d-", child);
    return folder + "/" + prefix + program + number;
}

CaptureSettings ReadCaptureSettings() {
    CaptureSettings settings;
    const char* frames = getenv("KORVALE_CAPTURE_FRAMES");
    if (!frames) return settings;
    const char* folder = getenv("KORVALE_CAPTURE_DIR");
    // An unset or empty folder means the current directory.
    settings.folder = folder && *folder ? folder : ".";
    std::vector<FrameRange> ranges;
    if (!ParseFrameList(frames, &ranges)) {
        fprintf(stderr,
                "KORVALE_CAPTURE_FRAMES=\"%s\" is not a list of frame numbers and ranges such as 1,10,20-25; "
                "no frame is captured\n",
                frames);
        return settings;
    }
    if (!IsFolder(settings.folder)) {
        fprintf(stderr, "KORVALE_CAPTURE_DIR \"%s\" is not a folder; no frame is captured\n", settings.folder.c_str());
        return settings;
    }
    // Set only after both checks have passed; the early returns above rely on frames still being
    // empty.
    settings.frames = ranges;
    settings.program = ExecutableName();
    settings.child = ChildNumber();
    return settings;
}

}  // namespace platform_internal
