/*
 * Checks configuration text and reports what would stop the game, be ignored or be read
 * differently from how it looks. One object is given to the statement reader as its byte observer
 * and also consumes the statements it returns, so byte checks and statement checks fill the same
 * report. Each statement is parsed into a shared member that the later checks read, and a stack of
 * open classes follows the braces. After the last statement the unclosed classes are added and the
 * findings sorted by line.
 */
#include "KfgLint.h"

#include <algorithm>
#include <map>

#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/config/StatementReader.h"
#include "battle/simulation/effects/EffectDefinitionKeys.h"
#include "battle/simulation/vehicles/PhysicsSet.h"

namespace {

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr size_t kShownStatementLength = 60;

// A text as it can be printed: bytes outside printable ASCII as \xNN.
std::string Shown(std::string_view text, size_t limit = std::string_view::npos) {
    std::string shown;
    // The limit counts bytes of the input, not printed characters: a tab counts once but prints as
    // \x09. Quotes and backslashes are escaped too, so the result stays unambiguous between
    // quotes.
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    if (text.size() > limit) shown += "...";
    return shown;
}

std::string Quoted(std::string_view text) { return "\"" + Shown(text) + "\""; }

// Changes A to Z only, whatever the locale; other bytes pass unchanged.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool EndsInBlank(std::string_view text) { return !text.empty() && text.back() == ' '; }

// Callers pass the step's current line here but file the finding under the statement's first line,
// so the two numbers can differ.
std::string GameStops(int line) { return ": the game stops here with line " + std::to_string(line); }

// What has been seen so far in one class whose "}" hasn't come. It is dropped at the "}", so
// repeated names are found only within one class body.
struct OpenClass {
    std::string name;
    int line = 0;
    int variables = 0;
    int subClasses = 0;
    std::map<std::string, int> keys;                                // first line of each key
    std::map<std::string, std::pair<std::string, int>> subClassNames;  // lower-cased: name, line
};

// Serves a single run: the byte count, the class stack and the remembered lines are never reset,
// and the report is moved out at the end.
class Linter : public ByteObserver {
public:
    explicit Linter(LintSchema schema) : schema_(schema) {}
    LintReport Run(FILE* file);
    void OnByte(unsigned char byte, int line) override;

private:
    void Add(int line, std::string message) { report_.findings.push_back({line, std::move(message)}); }
    void CheckByte(unsigned char byte, int line);
    void CheckStatement(const ReadStep& step);
    void CheckCommentMarks(std::string_view text, int line);
    void CheckName(bool isClass, int line);
    void CheckValues(int line);
    void AddVariable(OpenClass& current, const ReadStep& step);
    void OpenSubClass(OpenClass& current, const ReadStep& step);
    void CheckDefinitionKey(const ReadStep& step);
    void FinishBytes();

    LintReport report_;
    StatementParser parser_;
    ParsedStatement statement_;
    // Never empty, since the root is not popped, so back() is valid. A size of 1 means top level,
    // 2 means directly inside a top-level class.
    std::vector<OpenClass> open_{1};  // the root at the bottom
    // The first bytes are held back while they may be a byte-order mark.
    std::vector<std::pair<unsigned char, int>> pending_;
    size_t bytesSeen_ = 0;
    // The line of the latest finding of this kind, which silences further ones on that line.
    int nonAsciiLine_ = 0;
    int controlLine_ = 0;
    LintSchema schema_;
    // The top-level classes so far, the open one last; lower-cased in the
    // destruction definitions, whose "Clone" is looked up lower-cased.
    std::vector<std::string> definitions_;
};

void Linter::OnByte(unsigned char byte, int line) {
    size_t index = bytesSeen_++;
    // The pending size equals the index only while every byte so far matched the mark. EF BB 41
    // holds back two bytes, then 41 fails and all three are checked normally; EF BB BF gives one
    // finding and skips the byte check.
    if (index < std::size(kByteOrderMark) && pending_.size() == index && byte == kByteOrderMark[index]) {
        pending_.push_back({byte, line});
        if (pending_.size() == std::size(kByteOrderMark)) {
            Add(1, "byte-order mark (EF BB BF) at the start of the file");
            pending_.clear();
        }
        return;
    }
    // Held bytes go first, so that a line's single finding names its earliest bad byte.
    FinishBytes();
    CheckByte(byte, line);
}

void Linter::FinishBytes() {
    for (auto [byte, line] : pending_) CheckByte(byte, line);
    pending_.clear();
}

// One finding of each kind per line is enough to find the bytes.
void Linter::CheckByte(unsigned char byte, int line) {
    char hex[8];
    snprintf(hex, sizeof hex, "0x%02X", byte);
    if (byte >= 0x80) {
        if (nonAsciiLine_ == line) return;
        nonAsciiLine_ = line;
        Add(line, std::string("non-ASCII byte ") + hex + ": the files are plain ASCII");
    } else if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
        if (controlLine_ == line) return;
        controlLine_ = line;
        Add(line, std::string("control byte ") + hex);
    }
}

// In this loop "continue" reads the next statement, while "break" only leaves the switch and
// reaches the break that ends the loop. An overlong statement continues, so that later problems
// are reported in the same run.
LintReport Linter::Run(FILE* file) {
    StatementReader reader(file, this);
    for (;;) {
        ReadStep step = reader.Next();
        switch (step.result) {
        case ReadResult::Statement:
            CheckStatement(step);
            continue;
        case ReadResult::TooLong:
            Add(step.firstLine, "statement longer than 2999 characters" + GameStops(step.line));
            continue;
        case ReadResult::EndInStatement:
            Add(step.firstLine, "end of file inside a statement" + GameStops(step.line));
            break;
        case ReadResult::UnclosedComment:
            Add(step.firstLine, "block comment never closed");
            break;
        case ReadResult::ReadError:
            report_.readFailed = true;
            break;
        case ReadResult::End:
            break;
        }
        break;
    }
    // A file that ends within a partial mark, such as EF BB alone, still has bytes held back here.
    FinishBytes();
    // A missing "}" silently makes every later class a sub-class.
    for (size_t i = 1; i < open_.size(); ++i) Add(open_[i].line, "class " + Quoted(open_[i].name) + " is never closed");
    // Unclosed classes were added last but carry the line of their opening, so order has to be
    // restored. A stable sort keeps findings of one line in the order they were made.
    std::stable_sort(report_.findings.begin(), report_.findings.end(),
                     [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
    return std::move(report_);
}

// Parsing comes first because the name, value and key checks read statement_ rather than take it
// as an argument. A broken limit is reported without returning, so the other checks still run.
void Linter::CheckStatement(const ReadStep& step) {
    int line = step.firstLine;
    parser_.Parse(step.text, statement_);
    CheckCommentMarks(step.text, line);
    OpenClass& current = open_.back();
    switch (statement_.form) {
    case StatementForm::Invalid:
        Add(line, "syntax error in \"" + Shown(step.text, kShownStatementLength) + "\"" + GameStops(step.line));
        return;
    case StatementForm::Close:
        // An unmatched "}" leaves the root in place, and checking goes on at top level.
        if (open_.size() == 1) {
            Add(line, "'}' with no open class" + GameStops(step.line));
        } else {
            open_.pop_back();
        }
        return;
    case StatementForm::Variable:
    case StatementForm::List:
    case StatementForm::Class:
        break;
    }
    if (const char* limit = BrokenStatementLimit(statement_)) Add(line, limit + GameStops(step.line));
    bool isClass = statement_.form == StatementForm::Class;
    CheckName(isClass, line);
    if (isClass) {
        OpenSubClass(current, step);
    } else {
        CheckValues(line);
        AddVariable(current, step);
        CheckDefinitionKey(step);
    }
}

// The effect loaders read a fixed set of keys; "Clone" copies a class
// defined before this one.
void Linter::CheckDefinitionKey(const ReadStep& step) {
    // This comes before the depth test below, so variables at top level are checked too. The name
    // keeps its trailing blanks here, unlike the effect keys.
    if (schema_ == LintSchema::PhysicsSets) {
        // Looked up by exact name, wherever the variable stands.
        if (FindPhysicsKey(statement_.name) < 0) {
            Add(step.firstLine, "key " + Quoted(statement_.name) + " is none of the physics set's keys: it is ignored");
        }
        return;
    }
    if (schema_ == LintSchema::Any || open_.size() < 2) return;
    const bool particles = schema_ == LintSchema::ParticleSystems;
    // Trailing blanks are dropped for the comparison, so "Clone " is still treated as Clone;
    // CheckName reports the blank.
    const std::string key(WithoutTrailingBlanks(statement_.name));
    if (key == kCloneKey) {
        if (open_.size() > 2) {
            Add(step.firstLine, "\"Clone\" in a sub-class copies nothing");
            return;
        }
        const std::string& text = statement_.values[0].text;
        const std::string wanted = particles ? text : LowerAscii(text);
        // The last entry is the class being read, so it is left out: in the second of classes A
        // and B, only A counts as earlier, and B can't clone itself. OpenSubClass has added that
        // entry by now, so end() - 1 is valid.
        const bool earlier = std::find(definitions_.begin(), definitions_.end() - 1, wanted) != definitions_.end() - 1;
        if (!earlier) {
            Add(step.firstLine, "\"Clone\" names " + Quoted(text) + ", which is no earlier class: nothing is copied");
        }
        return;
    }
    // Generic so that it takes either key table, whatever its length.
    const auto known = [&](const auto& keys) { return std::find(std::begin(keys), std::end(keys), key) != std::end(keys); };
    if (particles ? known(kParticleSystemKeys) : known(kDestructionKeys)) return;
    Add(step.firstLine, "key " + Quoted(key) + " is not a " +
                            (particles ? "particle-system" : "destruction-definition") +
                            " key: it is ignored");
}

// Comments count only at a statement's start; later on they are text.
void Linter::CheckCommentMarks(std::string_view text, int line) {
    for (const char* mark : {"//", "/*"}) {
        // Each kind of mark is reported once per statement, however often it occurs.
        if (text.find(mark) != std::string_view::npos) {
            Add(line, std::string("comment mark '") + mark + "' inside a statement is part of its text");
        }
    }
}

void Linter::CheckName(bool isClass, int line) {
    const std::string& name = statement_.name;
    std::string what = isClass ? "class name " : "name ";
    std::string_view trimmed = WithoutTrailingBlanks(name);
    // Inner blanks are looked for in the trimmed name, the final one in the full name. "top speed
    // " gives both findings, "speed " only the last, and a name of blanks alone counts as empty
    // and as ending in a blank.
    if (trimmed.empty()) {
        Add(line, isClass ? "empty class name" : "empty variable name");
    } else if (trimmed.find(' ') != std::string_view::npos) {
        Add(line, "blank inside the " + what + Quoted(trimmed));
    }
    if (EndsInBlank(name)) {
        Add(line, std::string("blank before '") + (isClass ? '{' : '=') + "' becomes part of the " + what + Quoted(name));
    }
}

void Linter::CheckValues(int line) {
    const std::vector<ConfigValue>& values = statement_.values;
    if (statement_.form == StatementForm::Variable) {
        const std::string& text = values[0].text;
        if (EndsInBlank(text)) Add(line, "blank before ';' becomes part of the value " + Quoted(text));
        if (text.find(',') != std::string::npos) {
            Add(line, "comma in the single value " + Quoted(text) + ": a list needs brackets");
        }
        return;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (!EndsInBlank(values[i].text)) continue;
        // In [a , b ] the first item is reported before ',' and the last before ']'.
        char delimiter = i + 1 < values.size() ? ',' : ']';
        Add(line, std::string("blank before '") + delimiter + "' becomes part of the item " + Quoted(values[i].text));
    }
}

void Linter::AddVariable(OpenClass& current, const ReadStep& step) {
    if (++current.variables > kConfigMaxVariables) Add(step.firstLine, kTooManyVariables + GameStops(step.line));
    // try_emplace keeps the first entry, so a third use of a key also points to the first line,
    // the one that counts.
    auto [key, added] = current.keys.try_emplace(statement_.name, step.firstLine);
    if (!added) {
        Add(step.firstLine, "key " + Quoted(statement_.name) + " repeats the one on line " +
                                std::to_string(key->second) + ", which counts");
    }
}

void Linter::OpenSubClass(OpenClass& current, const ReadStep& step) {
    if (++current.subClasses > kConfigMaxSubClasses) Add(step.firstLine, kTooManySubClasses + GameStops(step.line));
    // The new class isn't pushed yet but the root is counted, so the size equals the new class's
    // depth: 1 for a top-level class.
    if (static_cast<int>(open_.size()) > kConfigMaxDepth) Add(step.firstLine, kNestedTooDeep + GameStops(step.line));
    // Some readers lower-case class names, and they differ on which of two
    // equal names they find.
    auto [sibling, added] = current.subClassNames.try_emplace(LowerAscii(statement_.name), statement_.name, step.firstLine);
    // "Tank" and "TANK" collide here; the stored pair keeps the first spelling and its line for
    // the message.
    if (!added) {
        Add(step.firstLine, "class " + Quoted(statement_.name) + " repeats " + Quoted(sibling->second.first) +
                                " of line " + std::to_string(sibling->second.second) + " (names compare lower-cased)");
    }
    // Must run before the push below, which changes the size. It puts the new class last in the
    // list, as the "Clone" check expects.
    if (open_.size() == 1) {
        definitions_.push_back(schema_ == LintSchema::DestructionDefinitions ? LowerAscii(statement_.name)
                                                                               : statement_.name);
    }
    OpenClass opened;
    opened.name = statement_.name;
    opened.line = step.firstLine;
    open_.push_back(std::move(opened));  // current is not used after this
}

}  // namespace

// Only the file name decides, without regard to case and after either kind of slash:
// "data\GFX.KFG" selects the particle systems. Other names get no key checks.
LintSchema SchemaForPath(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = LowerAscii(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name == "gfx.kfg") return LintSchema::ParticleSystems;
    if (name == "gfx3d.kfg") return LintSchema::DestructionDefinitions;
    if (name == "fisica.kfg") return LintSchema::PhysicsSets;
    return LintSchema::Any;
}

// The stream is left open; closing it is the caller's task, as LintConfigText does.
LintReport LintConfigStream(FILE* file, LintSchema schema) {
    Linter linter(schema);
    return linter.Run(file);
}

LintReport LintConfigText(std::string_view bytes, LintSchema schema) {
    // fmemopen wants a buffer even for no bytes.
    static char empty[1];
    // The const_cast only satisfies fmemopen's signature: the stream is opened for reading, so the
    // text is not written to.
    void* buffer = bytes.empty() ? empty : const_cast<char*>(bytes.data());
    FILE* file = fmemopen(buffer, bytes.size(), "rb");
    // A stream that can't be opened is told apart from a file without findings by readFailed.
    if (!file) {
        LintReport failed;
        failed.readFailed = true;
        return failed;
    }
    LintReport report = LintConfigStream(file, schema);
    fclose(file);
    return report;
}
