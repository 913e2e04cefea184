/*
 * Turns script text into a list of timed input events sorted by due time. Loading reads the whole
 * file and hands it to the parser, which picks the section meant for this process, checks the
 * lines in order and stops at the first fault. Each event line gets its own LineParser, which
 * appends one or two events to the list. Sorting and then NumLock tracking run once all lines are
 * in, because a delayed release can fall after events from later lines.
 */
#include "input_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "key_codes.h"

namespace platform_internal {

namespace {

// The latest time plus the longest hold is 2147543647, which still fits a DWORD, so adding a hold
// to a due time cannot wrap.
constexpr int64_t kMaxTime = 2147483647;
constexpr int64_t kMaxHold = 60000;
constexpr int64_t kMaxNotches = 200;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Field {
    std::string_view text;
    size_t end = 0;  // offset in the line just past the field
};

// Splits at runs of spaces and tabs. The fields are views into the line, so the script text must
// outlive them; a blank line gives an empty list.
std::vector<Field> SplitFields(std::string_view line) {
    std::vector<Field> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) break;
        size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        fields.push_back(Field{line.substr(start, at - start), at});
    }
    return fields;
}

// Accepts an optional sign and then decimal digits to the end; an empty text or a lone sign fails.
// An out-of-range number is still written to value, so callers must go by the result.
bool ParseInteger(std::string_view text, int64_t low, int64_t high, int64_t* value) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size()) return false;
    int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        magnitude = magnitude * 10 + (text[at] - '0');
        // Checked after every digit, so the magnitude before a multiplication is at most 2^40 and
        // ten times that is far from overflowing 64 bits.
        if (magnitude > (int64_t{1} << 40)) return false;  // far beyond every range
    }
    *value = negative ? -magnitude : magnitude;
    return *value >= low && *value <= high;
}

// Parses a single line. Parse sets message_, fields_ and time_ first, and the verb methods depend
// on all three. Each of those checks its whole line before it calls Add, so a failed line adds no
// event.
class LineParser {
public:
    LineParser(std::string_view line, std::vector<ScriptedEvent>* events) : line_(line), events_(events) {}

    // Parses one line that holds an event; on failure fills message.
    bool Parse(int64_t previous_time, int64_t* time, std::string* message);

private:
    bool Fail(std::string text) {
        *message_ = std::move(text);
        return false;
    }
    bool Quoted(const char* what, std::string_view text) {
        return Fail(std::string(what) + " \"" + std::string(text) + "\"");
    }
    // The bounds count the operands after the time and the verb. With low 1 and high 2, three or
    // four fields pass and the fifth is quoted as extra. Number, Key and Button index fields_
    // unchecked, so this has to come before them.
    bool Count(size_t low, size_t high) {
        if (fields_.size() < low + 2) return Fail("missing field");
        if (fields_.size() > high + 2) return Quoted("extra field", fields_[high + 2].text);
        return true;
    }
    bool Number(size_t index, int64_t low, int64_t high, const char* what, int64_t* value) {
        if (!ParseInteger(fields_[index].text, low, high, value)) {
            return Fail(std::string(what) + " \"" + std::string(fields_[index].text) + "\" is not a number from " +
                        std::to_string(low) + " to " + std::to_string(high));
        }
        return true;
    }
    bool Key(size_t index, uint8_t* dik);
    bool Button(size_t index, PointerButton* button);
    void Add(DWORD due, InputEvent event) { events_->push_back(ScriptedEvent{due, std::move(event)}); }

    bool KeyLine(const std::string_view& verb);
    bool TextLine();
    bool MoveLine();
    bool ButtonLine(const std::string_view& verb);
    bool WheelLine();
    bool FocusLine();

    std::string_view line_;
    std::vector<ScriptedEvent>* events_;
    std::vector<Field> fields_;
    std::string* message_ = nullptr;
    DWORD time_ = 0;
};

bool LineParser::Key(size_t index, uint8_t* dik) {
    std::string_view text = fields_[index].text;
    // No key in the table has code 0, so 0 can stand for "not a name". Names go first: "1" gives
    // code 2, the position of that key, and only texts that are no name are read as codes.
    if (uint8_t named = DikFromName(text)) {
        *dik = named;
        return true;
    }
    int64_t code = 0;
    // ParseInteger takes a sign, but a key code may not have one: "05" is code 5 while "+5" is an
    // unknown key.
    if (ParseInteger(text, 1, 255, &code) && text[0] != '-' && text[0] != '+') {
        *dik = static_cast<uint8_t>(code);
        return true;
    }
    return Quoted("unknown key", text);
}

bool LineParser::Button(size_t index, PointerButton* button) {
    std::string_view text = fields_[index].text;
    if (text == "left") {
        *button = PointerButton::Left;
    } else if (text == "right") {
        *button = PointerButton::Right;
    } else if (text == "middle") {
        *button = PointerButton::Middle;
    } else if (text == "x1") {
        *button = PointerButton::X1;
    } else {
        return Quoted("unknown button", text);
    }
    return true;
}

// Checks the time first, then hands the line to the method for its verb. An equal time is allowed,
// so several lines can share a moment. The time is stored before the verb is looked at, so it
// counts only when the result is true.
bool LineParser::Parse(int64_t previous_time, int64_t* time, std::string* message) {
    message_ = message;
    fields_ = SplitFields(line_);
    // Guarantees the time and the verb, which are read below without another check.
    if (fields_.size() < 2) return Fail("missing field");
    int64_t value = 0;
    if (!Number(0, 0, kMaxTime, "time", &value)) return false;
    if (value < previous_time) {
        return Fail("time " + std::to_string(value) + " is before the previous line's " +
                    std::to_string(previous_time));
    }
    *time = value;
    time_ = static_cast<DWORD>(value);

    const std::string_view verb = fields_[1].text;
    if (verb == "down" || verb == "up" || verb == "press") return KeyLine(verb);
    if (verb == "text") return TextLine();
    if (verb == "move") return MoveLine();
    if (verb == "mousedown" || verb == "mouseup" || verb == "click") return ButtonLine(verb);
    if (verb == "wheel") return WheelLine();
    if (verb == "focus") return FocusLine();
    if (verb == "close") {
        if (!Count(0, 0)) return false;
        InputEvent event;
        event.kind = InputEventKind::Close;
        Add(time_, event);
        return true;
    }
    return Quoted("unknown verb", verb);
}

bool LineParser::KeyLine(const std::string_view& verb) {
    const bool press = verb == "press";
    if (!Count(1, press ? 2 : 1)) return false;
    uint8_t dik = 0;
    if (!Key(2, &dik)) return false;
    int64_t hold = 0;
    // A fourth field can exist only for "press", since Count has limited the other verbs to three.
    if (fields_.size() == 4 && !Number(3, 0, kMaxHold, "hold", &hold)) return false;
    InputEvent event;
    event.dik = dik;
    event.kind = verb == "up" ? InputEventKind::KeyUp : InputEventKind::KeyDown;
    Add(time_, event);
    // "100 press A 50" adds a key down at 100 and a key up at 150. Without a hold both fall at
    // 100, and the stable sort later keeps the down first.
    if (press) {
        event.kind = InputEventKind::KeyUp;
        Add(time_ + static_cast<DWORD>(hold), event);
    }
    return true;
}

// The string is everything after the one blank that follows the verb.
bool LineParser::TextLine() {
    const size_t verb_end = fields_[1].end;
    // The first test also keeps line_[verb_end] in range. In "5 text  hi" the verb ends at offset
    // 6, so the string starts at 7 and keeps the second blank: " hi". A string made only of blanks
    // is valid too.
    if (verb_end + 1 >= line_.size() || !IsBlank(line_[verb_end])) return Fail("missing field");
    InputEvent event;
    event.kind = InputEventKind::Text;
    event.text = std::string(line_.substr(verb_end + 1));
    Add(time_, event);
    return true;
}

bool LineParser::MoveLine() {
    if (!Count(2, 2)) return false;
    int64_t x = 0;
    int64_t y = 0;
    if (!Number(2, -32768, 32767, "coordinate", &x) || !Number(3, -32768, 32767, "coordinate", &y)) return false;
    InputEvent event;
    event.kind = InputEventKind::Pointer;
    event.x = static_cast<int32_t>(x);
    event.y = static_cast<int32_t>(y);
    // Makes the translator take the coordinates as they are instead of mapping them from window
    // pixels.
    event.in_client_pixels = true;
    Add(time_, event);
    return true;
}

bool LineParser::ButtonLine(const std::string_view& verb) {
    const bool click = verb == "click";
    if (!Count(1, click ? 2 : 1)) return false;
    InputEvent event;
    if (!Button(2, &event.button)) return false;
    int64_t hold = 0;
    // As with keys, only "click" can get here with a fourth field.
    if (fields_.size() == 4 && !Number(3, 0, kMaxHold, "hold", &hold)) return false;
    event.kind = verb == "mouseup" ? InputEventKind::ButtonUp : InputEventKind::ButtonDown;
    Add(time_, event);
    if (click) {
        event.kind = InputEventKind::ButtonUp;
        Add(time_ + static_cast<DWORD>(hold), event);
    }
    return true;
}

bool LineParser::WheelLine() {
    if (!Count(1, 1)) return false;
    int64_t notches = 0;
    if (!Number(2, -kMaxNotches, kMaxNotches, "notches", &notches)) return false;
    InputEvent event;
    event.kind = InputEventKind::Wheel;
    // One notch is 120 units, so 3 becomes 360. The limit of 200 notches gives 24000, which fits
    // the signed 16 bits that the wheel message has for it.
    event.wheel = static_cast<int32_t>(notches * 120);
    Add(time_, event);
    return true;
}

bool LineParser::FocusLine() {
    if (!Count(1, 1)) return false;
    const std::string_view which = fields_[2].text;
    if (which != "in" && which != "out") return Quoted("focus is \"in\" or \"out\", not", which);
    InputEvent event;
    event.kind = InputEventKind::Focus;
    event.on = which == "in";
    Add(time_, event);
    return true;
}

// NumLock starts on and each press of the key flips it, from the first
// event on in delivery order.
void ApplyNumLock(std::vector<ScriptedEvent>* events) {
    bool on = true;
    bool held = false;
    for (ScriptedEvent& scripted : *events) {
        InputEvent& event = scripted.event;
        if (event.kind == InputEventKind::KeyDown && event.dik == kDikNumLock) {
            // Further key-downs before a release are repeats and do not flip the state again.
            if (!held) on = !on;
            held = true;
        } else if (event.kind == InputEventKind::KeyUp && event.dik == kDikNumLock) {
            held = false;
        }
        // Set after the flip, so the NumLock press itself carries the new state. The events must
        // be sorted by now, or a release due later could be counted too early.
        event.numlock_on = on;
    }
}

}  // namespace

namespace {

// "program NAME": the start of a section; false for any other line.
bool SectionHeader(std::string_view line, std::string_view* name) {
    const std::vector<Field> fields = SplitFields(line);
    // A header with no name, or with more than one, still counts as a header but leaves name
    // empty, which the caller reports as an error.
    if (fields.empty() || fields[0].text != "program") return false;
    *name = fields.size() == 2 ? fields[1].text : std::string_view();
    return true;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Looks through the whole text in advance, because whether the lines before the first header
// belong to a child process depends on a header turning up later.
bool HasSections(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view ignored;
        if (SectionHeader(text.substr(at, end - at), &ignored)) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

// On failure events is left empty, even if earlier lines were good. Lines of other sections are
// parsed as well, so a fault there fails the script for every process that reads that far.
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>* events, ScriptError* error,
                      const ScriptReader& reader) {
    events->clear();
    // Without sections every line is this process's; with them, section 0
    // is what comes before the first header.
    const bool sectioned = HasSections(text);
    // For child 2 the lines after the second header are kept. Child 0 keeps those before the first
    // header, or all of them when there is none.
    const int wanted = sectioned ? reader.child : 0;
    int section = 0;
    std::vector<ScriptedEvent> elsewhere;  // lines of other sections: checked, then dropped
    int64_t previous_time = 0;
    int number = 0;
    size_t at = 0;
    auto fail = [&](int line, std::string message) {
        *error = ScriptError{line, std::move(message)};
        events->clear();
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // Removed before the length check and the parsing, so a CRLF ending neither counts towards
        // the limit nor ends up in a text string.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxScriptLineBytes) {
            return fail(number, "line longer than " + std::to_string(kMaxScriptLineBytes) + " bytes");
        }
        // Only a '#' in the first column marks a comment; after a blank it is read as an event
        // line and fails.
        if (line.empty() || line[0] == '#') continue;
        if (std::all_of(line.begin(), line.end(), IsBlank)) continue;
        std::string_view name;
        if (SectionHeader(line, &name)) {
            if (name.empty()) return fail(number, "a section names one program: \"program NAME\"");
            ++section;
            previous_time = 0;  // each program's times count from its own start
            // The name is compared only for the section this process reads; an empty
            // reader.program turns the check off.
            if (section == wanted && !reader.program.empty() && !SameName(name, reader.program)) {
                return fail(number, "section " + std::to_string(section) + " is for " + std::string(name) + ", not " +
                                        reader.program);
            }
            continue;
        }
        std::string message;
        int64_t time = 0;
        if (!LineParser(line, section == wanted ? events : &elsewhere).Parse(previous_time, &time, &message)) {
            return fail(number, message);
        }
        elsewhere.clear();
        previous_time = time;
    }
    if (wanted > section) {
        return fail(0, "no section for child number " + std::to_string(wanted) + " (the script has " +
                           std::to_string(section) + ")");
    }
    // "10 press A 50" followed by "20 down B" gives dues 10, 60, 20, which become 10, 20, 60.
    // Stability keeps events with equal dues in script order.
    std::stable_sort(events->begin(), events->end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.due < b.due; });
    ApplyNumLock(events);
    return true;
}

// If the file cannot be opened or read, events keeps its old content, since only ParseInputScript
// clears it.
bool LoadInputScript(const std::string& path, std::vector<ScriptedEvent>* events, ScriptError* error,
                     const ScriptReader& reader) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = ScriptError{0, std::string("cannot be read: ") + strerror(errno)};
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
    // fread returns 0 both at the end and on an error, so the stream has to be asked, and before
    // it is closed.
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        *error = ScriptError{0, "cannot be read"};
        return false;
    }
    return ParseInputScript(text, events, error, reader);
}

}  // namespace platform_internal
