// The statement matcher of the configuration language: a list of patterns of
// literal bytes and capture markers, tried against a text in order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "battle/simulation/config/ConfigValue.h"

class PatternMatcher {
public:
    // In a pattern, byte 1 marks a capture that is recorded and byte 2 one that
    // is matched but not recorded. The byte after a marker is the capture's
    // delimiter; a marker at the end of the pattern is delimited by the end.
    static constexpr char kCapture = 1;
    static constexpr char kSkippedCapture = 2;
    static constexpr int kMaxPatterns = 200;
    static constexpr int kMaxCaptures = 100;

    // Word characters a-z, A-Z, 0-9, _ ' . - + / \ and the Latin-1 letters of
    // Catalan and Spanish; blanks are space and TAB.
    PatternMatcher();

    void SetWordCharacter(unsigned char byte, bool isWord);
    void SetBlank(unsigned char byte, bool isBlank);
    bool IsWordCharacter(unsigned char byte) const { return word_[byte]; }
    bool IsBlank(unsigned char byte) const { return blank_[byte]; }

    // Stores a copy without one trailing LF or CR; its index, or -1 when the
    // matcher already holds kMaxPatterns.
    int AddPattern(std::string_view pattern);
    int GetPatternCount() const { return static_cast<int>(patterns_.size()); }
    // The index of the first pattern that matches text (without one trailing
    // LF or CR); -1 when none does.
    int FindPattern(std::string_view text);
    // The capture count when pattern index matches text, else -1.
    int Match(std::string_view text, int index);

    // Captures of the last match; they live until the next match.
    int GetCaptureCount() const { return static_cast<int>(captureStarts_.size()); }
    const char* GetCapture(int index) const;
    // Converts capture index into value and returns its kind; -1, with value
    // reset to an empty string, when there is no such capture.
    int GetValue(int index, ConfigValue& value) const;

private:
    int MatchCopy(const std::string& pattern);
    size_t SkipBlanks(size_t at) const;
    void Record(size_t start, size_t end);
    void ClearCaptures();

    bool word_[256];
    bool blank_[256];
    std::vector<std::string> patterns_;
    std::string matchCopy_;
    // All captures, each followed by a zero, and where each starts.
    std::string captureText_;
    std::vector<size_t> captureStarts_;
};
