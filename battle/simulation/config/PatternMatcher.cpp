#include "battle/simulation/config/PatternMatcher.h"

#include <algorithm>

namespace {

std::string_view WithoutLineEnd(std::string_view text) {
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool IsMarker(char c) { return c == PatternMatcher::kCapture || c == PatternMatcher::kSkippedCapture; }

}  // namespace

PatternMatcher::PatternMatcher() {
    std::fill(std::begin(word_), std::end(word_), false);
    std::fill(std::begin(blank_), std::end(blank_), false);
    for (int c = 'a'; c <= 'z'; ++c) word_[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) word_[c] = true;
    for (int c = '0'; c <= '9'; ++c) word_[c] = true;
    for (unsigned char c : std::string_view("_'.-+/\\")) word_[c] = true;
    // Latin-1: á é í ó ú à è ì ò ù ä ë ï ö ü ç Ç ñ Ñ
    for (unsigned char c : {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9, 0xE4, 0xEB, 0xEF, 0xF6,
                            0xFC, 0xE7, 0xC7, 0xF1, 0xD1}) {
        word_[c] = true;
    }
    blank_[static_cast<unsigned char>(' ')] = true;
    blank_[static_cast<unsigned char>('\t')] = true;
}

void PatternMatcher::SetWordCharacter(unsigned char byte, bool isWord) { word_[byte] = isWord; }

void PatternMatcher::SetBlank(unsigned char byte, bool isBlank) { blank_[byte] = isBlank; }

int PatternMatcher::AddPattern(std::string_view pattern) {
    if (GetPatternCount() >= kMaxPatterns) return -1;
    patterns_.emplace_back(WithoutLineEnd(pattern));
    return GetPatternCount() - 1;
}

int PatternMatcher::FindPattern(std::string_view text) {
    // Copied once: matching never changes the copy, so every pattern still
    // sees the text as given, even when text is one of our own captures.
    matchCopy_.assign(WithoutLineEnd(text));
    for (int index = 0; index < GetPatternCount(); ++index) {
        if (MatchCopy(patterns_[index]) >= 0) return index;
    }
    return -1;
}

int PatternMatcher::Match(std::string_view text, int index) {
    if (index < 0 || index >= GetPatternCount()) return -1;
    matchCopy_.assign(text);
    return MatchCopy(patterns_[index]);
}

const char* PatternMatcher::GetCapture(int index) const {
    if (index < 0 || index >= GetCaptureCount()) return nullptr;
    return captureText_.data() + captureStarts_[index];
}

int PatternMatcher::GetValue(int index, ConfigValue& value) const {
    const char* capture = GetCapture(index);
    if (!capture) {
        ClassifyConfigValue(value, "", 0);
        return -1;
    }
    size_t end = index + 1 < GetCaptureCount() ? captureStarts_[index + 1] : captureText_.size();
    ClassifyConfigValue(value, capture, end - captureStarts_[index] - 1);
    return static_cast<int>(value.kind);
}

size_t PatternMatcher::SkipBlanks(size_t at) const {
    while (at < matchCopy_.size() && IsBlank(matchCopy_[at])) ++at;
    return at;
}

void PatternMatcher::Record(size_t start, size_t end) {
    captureStarts_.push_back(captureText_.size());
    captureText_.append(matchCopy_, start, end - start);
    captureText_.push_back('\0');
}

void PatternMatcher::ClearCaptures() {
    captureText_.clear();
    captureStarts_.clear();
}

// Walks pattern and text together. Before every pattern element that is not a
// blank, blanks in the text are skipped; a literal must equal the text byte; a
// capture takes the longest run of word characters up to its delimiter.
int PatternMatcher::MatchCopy(const std::string& pattern) {
    ClearCaptures();
    if (pattern.empty() || std::count(pattern.begin(), pattern.end(), kCapture) > kMaxCaptures) return -1;
    const std::string& text = matchCopy_;
    size_t p = 0;
    size_t t = 0;
    for (;;) {
        bool patternEnd = p == pattern.size();
        if (patternEnd || !IsBlank(pattern[p])) t = SkipBlanks(t);
        if (patternEnd) {
            if (t == text.size()) return GetCaptureCount();
            break;
        }
        if (t == text.size()) break;
        char element = pattern[p];
        if (!IsMarker(element)) {
            if (text[t] == element) {
                ++t;
                ++p;
            } else if (IsBlank(text[t])) {
                ++t;
            } else {
                break;
            }
            continue;
        }
        bool hasDelimiter = p + 1 < pattern.size();
        char delimiter = hasDelimiter ? pattern[p + 1] : '\0';
        size_t end = t;
        while (end < text.size() && IsWordCharacter(text[end]) && !(hasDelimiter && text[end] == delimiter)) ++end;
        size_t next;
        if (end < text.size() ? hasDelimiter && text[end] == delimiter : !hasDelimiter) {
            // The delimiter (or the end that stands for it) goes with the run.
            next = end < text.size() ? end + 1 : end;
            p += hasDelimiter ? 2 : 1;
        } else if (end < text.size() && IsBlank(text[end])) {
            // The delimiter is matched after the blanks.
            next = end;
            p += 1;
        } else {
            break;
        }
        if (element == kCapture) Record(t, end);
        t = next;
    }
    ClearCaptures();
    return -1;
}
