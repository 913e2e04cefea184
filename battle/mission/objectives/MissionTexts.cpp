// Reading the mission text file, drawing its texts, and the message queue.
//
// The file is read line by line, with lines of at most 8191 characters (a
// longer one comes as pieces of that size, each taken as a line). A line
// whose first two fields are a keyword and a number names a record; the
// six values of the record follow as blank-separated tokens, across line
// ends; then lines are skipped up to one whose first word is "TextBegin",
// and every line after it, with its line end, is the text, up to a line
// whose first word is "TextEnd". A CR before an LF is dropped, so that CR LF
// files read as LF ones.
#include "battle/mission/objectives/MissionTexts.h"

#include <cstring>
#include <string>
#include <string_view>

#include "battle/simulation/config/DecimalScan.h"
#include "engine/display/FramePresentation.h"
#include "engine/shell/FileHelpers.h"
#include "engine/sound/SoundOutput.h"
#include "engine/text/Font.h"

MissionTextSet* TheMissionTexts = nullptr;

// ---- Records ---------------------------------------------------------------

uint32_t TextRecord::Draw(const Font* font) const {
    if (text && font) font->DrawTextBox(text, x, y, width, height);
    return displayTime;
}

void TextRecord::PlaySound(SoundBank* bank) const {
    if (bank && sound != -1) PlaySample(bank, sound, 128, 64);
}

// ---- The queue -------------------------------------------------------------

MessageQueue::~MessageQueue() { messages_.DeleteAll(); }

void MessageQueue::Push(const TextRecord* record, Font* font, SoundBank* bank) {
    if (!record) return;
    QueuedMessage* message = new QueuedMessage{};
    message->record = record;
    message->font = font;
    message->remaining = int64_t{record->displayTime};
    message->bank = bank;
    messages_.Append(message);
    if (messages_.count == 1) record->PlaySound(bank);
}

void MessageQueue::Update() {
    QueuedMessage* message = messages_.head;
    if (!message) return;
    message->record->Draw(message->font);
    message->remaining -= int64_t{GetFrameTime()};
    if (message->remaining >= 0) return;
    delete messages_.Remove(message);
    if (const QueuedMessage* next = messages_.head) next->record->PlaySound(next->bank);
}

// ---- The reader ------------------------------------------------------------

namespace {

const char* const kKeywords[] = {"MissionText",      "MissionTextSuccess",      "MissionTextFailure",
                                 "MissionObjective", "MissionObjectiveSuccess", "MissionObjectiveFailure",
                                 "MissionCustomMessage"};
constexpr size_t kFirstWordLimit = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The file's bytes and a reading position.
class TextSource {
public:
    explicit TextSource(std::string bytes) : bytes_(std::move(bytes)) {}

    // The next line with its LF, or a piece of 8191 characters of a longer
    // one; false at the end of the file.
    bool ReadLine(std::string& line) {
        line.clear();
        if (pos_ >= bytes_.size()) return false;
        while (pos_ < bytes_.size() && line.size() < kMissionLineLimit) {
            char c = bytes_[pos_++];
            if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') c = bytes_[pos_++];
            line.push_back(c);
            if (c == '\n') break;
        }
        return true;
    }

    // Blanks before a token, across line ends.
    void SkipBlanks() {
        while (pos_ < bytes_.size() && IsBlank(bytes_[pos_])) ++pos_;
    }
    std::string_view Rest() const { return std::string_view(bytes_).substr(pos_); }
    void Advance(size_t n) { pos_ += n; }

private:
    std::string bytes_;
    size_t pos_ = 0;
};

// A line as the C string reader would see it: up to its first NUL.
std::string_view AsCString(const std::string& line) {
    const size_t nul = line.find('\0');
    return std::string_view(line).substr(0, nul == std::string::npos ? line.size() : nul);
}

size_t SkipBlanksIn(std::string_view s, size_t i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

// The first blank-separated word; empty when it is longer than a first word
// may be, so that it is no keyword.
std::string_view FirstWord(std::string_view s, size_t* end) {
    const size_t start = SkipBlanksIn(s, 0);
    size_t i = start;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (end) *end = i;
    if (i - start > kFirstWordLimit) return {};
    return s.substr(start, i - start);
}

bool FirstWordIs(const std::string& line, const char* word) { return FirstWord(AsCString(line), nullptr) == word; }

// Digits after an optional sign, as "%d" reads them (saturated); the
// number of characters taken, 0 when there is no number.
size_t ScanSignedDecimal(std::string_view s, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t digits = i;
    int64_t v = 0;
    while (i < s.size() && IsDigit(s[i])) {
        if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digits) return 0;
    *value = negative ? -v : v;
    return i;
}

// The record a keyword line names, or -1 for none; -2 for a numbered
// keyword whose number is out of range (its block is read and dropped).
int32_t RecordOfLine(const std::string& line) {
    const std::string_view s = AsCString(line);
    size_t end = 0;
    const std::string_view word = FirstWord(s, &end);
    if (word.empty()) return -1;
    const int32_t keyword = MissionTextSet::ParseKeyword(std::string(word).c_str());
    if (keyword < 0) return -1;
    int64_t n = 0;
    if (!ScanSignedDecimal(s.substr(SkipBlanksIn(s, end)), &n)) return -1;
    switch (keyword) {
        case 0: return int32_t(kBriefingRecord);
        case 1: return int32_t(kMissionSuccessRecord);
        case 2: return int32_t(kMissionFailureRecord);
        case 6: return n >= 0 && n < int64_t{kCustomMessages} ? int32_t(kCustomMessageFirst + n) : -2;
        default: {
            const uint32_t first[] = {kObjectiveTextFirst, kObjectiveSuccessFirst, kObjectiveFailureFirst};
            return n >= 0 && n < 32 ? int32_t(first[keyword - 3] + n) : -2;
        }
    }
}

// The length of the decimal number at the start of s (sign, digits with an
// optional fraction, an exponent only when it has digits); 0 for none.
size_t DecimalLength(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa;
    }
    if (mantissa == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

bool ReadFloat(TextSource& in, float& out) {
    in.SkipBlanks();
    const std::string_view rest = in.Rest();
    const size_t length = DecimalLength(rest);
    if (length == 0 || !ScanDecimal(rest.substr(0, length), out)) return false;
    in.Advance(length);
    return true;
}

int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// An integer in the base "%i" (base 0) or "%u" (base 10) reads, with an
// optional sign; the value wraps to 32 bits as the C readers store it.
bool ReadInteger(TextSource& in, bool anyBase, uint32_t& out) {
    in.SkipBlanks();
    const std::string_view s = in.Rest();
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (anyBase && i < s.size() && s[i] == '0') {
        base = 8;
        if (i + 2 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') && DigitValue(s[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    const size_t digits = i;
    uint64_t v = 0;
    while (i < s.size() && DigitValue(s[i]) < base) {
        v = v * uint64_t(base) + uint64_t(DigitValue(s[i]));
        if (v > 0xFFFFFFFFFFull) v = 0xFFFFFFFFFFull;  // saturated; only the low word is stored
        ++i;
    }
    if (i == digits) return false;
    out = static_cast<uint32_t>(negative ? (~v + 1) : v);
    in.Advance(i);
    return true;
}

// The six values; the first that does not read ends them, the rest keep
// their defaults.
void ReadValues(TextSource& in, TextRecord& r) {
    uint32_t word = 0;
    if (!ReadFloat(in, r.x) || !ReadFloat(in, r.y) || !ReadFloat(in, r.width) || !ReadFloat(in, r.height)) return;
    if (!ReadInteger(in, false, word)) return;
    r.displayTime = word;
    if (!ReadInteger(in, true, word)) return;
    r.sound = static_cast<int32_t>(word);
}

char* CopyText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// One record after its keyword line: false when the file ended within it.
bool ReadRecord(TextSource& in, TextRecord& r) {
    delete[] r.text;
    r = TextRecord{};
    ReadValues(in, r);
    std::string line;
    do {
        if (!in.ReadLine(line)) return false;
    } while (!FirstWordIs(line, "TextBegin"));
    std::string text;
    bool ended = false;
    while (in.ReadLine(line)) {
        if (FirstWordIs(line, "TextEnd")) {
            ended = true;
            break;
        }
        // Texts are drawn as C strings: a NUL would cut them.
        for (char c : line)
            if (c != '\0' && text.size() < kMissionTextLimit) text.push_back(c);
    }
    r.text = CopyText(text);
    return ended;
}

}  // namespace

int32_t MissionTextSet::ParseKeyword(const char* word) {
    if (!word) return -1;
    for (int32_t i = 0; i < 7; ++i)
        if (std::strcmp(word, kKeywords[i]) == 0) return i;
    return -1;
}

MissionTextSet::MissionTextSet(const char* path, Font* font, SoundBank* bank) : bank(bank), font(font) {
    FILE* file = path ? OpenDataFile(path, "rt") : nullptr;
    if (!file) return;
    Read(file);
    std::fclose(file);
}

MissionTextSet::~MissionTextSet() {
    for (TextRecord& r : records) delete[] r.text;
}

void MissionTextSet::Read(FILE* file) {
    std::string bytes;
    char chunk[8192];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    TextSource in(std::move(bytes));
    TextRecord scratch;
    std::string line;
    while (in.ReadLine(line)) {
        const int32_t index = RecordOfLine(line);
        if (index == -1) continue;
        TextRecord& target = index >= 0 ? records[index] : scratch;
        const bool whole = ReadRecord(in, target);
        delete[] scratch.text;
        scratch.text = nullptr;
        if (!whole) return;
    }
}

void MissionTextSet::DrawTitle(uint32_t missionNumber) const {
    if (!font) return;
    char title[64];
    std::snprintf(title, sizeof title, "{\\setalignment right}MISSION #%u", missionNumber);
    const TextRecord& box = records[kBriefingRecord];
    font->DrawTextBox(title, box.x, box.y, box.width, box.height);
}
