#include "battle/simulation/config/ConfigLanguage.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "battle/simulation/config/StatementReader.h"

void ConfigVariable::AddValues(std::vector<ConfigValue>&& values) {
    if (values_.empty()) {
        values_ = std::move(values);
    } else {
        values_.insert(values_.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    }
    values.clear();
}

const ConfigValue* ConfigVariable::GetValue(int index) const {
    if (index < 0 || index >= GetValueCount()) return nullptr;
    return &values_[index];
}

void ConfigClass::Clear() {
    variables_.clear();
    subClasses_.clear();
}

ConfigVariable* ConfigClass::GetVariable(int index) const {
    if (index < 0 || index >= GetVariableCount()) return nullptr;
    return variables_[index].get();
}

ConfigClass* ConfigClass::GetSubClass(int index) const {
    if (index < 0 || index >= GetSubClassCount()) return nullptr;
    return subClasses_[index].get();
}

ConfigVariable* ConfigClass::FindVariable(std::string_view name) const {
    for (const auto& variable : variables_) {
        if (variable->GetName() == name) return variable.get();
    }
    return nullptr;
}

ConfigClass* ConfigClass::AddSubClass(std::string_view name) {
    subClasses_.push_back(std::make_unique<ConfigClass>(name));
    return subClasses_.back().get();
}

ConfigVariable* ConfigClass::AddVariable(std::string_view name) {
    variables_.push_back(std::make_unique<ConfigVariable>(name));
    return variables_.back().get();
}

void SetParserCharacters(PatternMatcher& matcher) {
    matcher.SetWordCharacter(' ', true);
    matcher.SetWordCharacter(',', true);
}

namespace {

constexpr char kStatementPatterns[][8] = {"\1=\1;", "\1=[\1];", "clase\1{", "}"};
constexpr char kListPatterns[][4] = {"\1,\1", "\1"};

}  // namespace

StatementParser::StatementParser() {
    for (const char* pattern : kStatementPatterns) statements_.AddPattern(pattern);
    for (const char* pattern : kListPatterns) lists_.AddPattern(pattern);
    SetParserCharacters(statements_);
    SetParserCharacters(lists_);
}

void StatementParser::Parse(std::string_view statement, ParsedStatement& out) {
    out.name.clear();
    out.values.clear();
    switch (statements_.FindPattern(statement)) {
    case 0:
        out.form = StatementForm::Variable;
        out.name = statements_.GetCapture(0);
        out.values.emplace_back();
        statements_.GetValue(1, out.values.back());
        break;
    case 1:
        out.form = StatementForm::List;
        out.name = statements_.GetCapture(0);
        SplitList(statements_.GetCapture(1), out.values);
        break;
    case 2:
        out.form = StatementForm::Class;
        out.name = statements_.GetCapture(0);
        break;
    case 3:
        out.form = StatementForm::Close;
        break;
    default:
        out.form = StatementForm::Invalid;
        break;
    }
}

// "ITEM,REST" gives ITEM and goes on with REST; a last item, or a rest with
// nothing but blanks after its first comma, is taken whole. The list stops
// once it is over its limit.
//
// Matching the list patterns against every rest anew would take time in the
// square of the list's length. But the rest after the first step is a run of
// word characters (the comma and the space among them) that starts with no
// blank, and against such a rest the patterns come down to a look for the
// next comma; so only the first step, on the text as given, needs the matcher.
void StatementParser::SplitList(std::string_view items, std::vector<ConfigValue>& values) {
    const bool words_only = std::all_of(items.begin(), items.end(), [this](char c) {
        return lists_.IsWordCharacter(static_cast<unsigned char>(c));
    });
    if (!words_only) {
        int form = lists_.FindPattern(items);
        if (form < 0) return;
        values.emplace_back();
        lists_.GetValue(0, values.back());
        if (form != 0) return;
        rest_.assign(lists_.GetCapture(1));
        items = rest_;
    }
    // One value per comma and one more, at most one past the limit.
    const size_t commas = static_cast<size_t>(std::count(items.begin(), items.end(), ','));
    values.reserve(values.size() + std::min(commas + 1, static_cast<size_t>(kConfigMaxValues) + 1));
    size_t at = 0;
    while (values.size() <= static_cast<size_t>(kConfigMaxValues)) {
        while (at < items.size() && lists_.IsBlank(static_cast<unsigned char>(items[at]))) ++at;
        if (at == items.size()) return;  // neither pattern matches blanks alone
        const size_t comma = items.find(',', at);
        size_t next = comma == std::string_view::npos ? items.size() : comma + 1;
        while (next < items.size() && lists_.IsBlank(static_cast<unsigned char>(items[next]))) ++next;
        values.emplace_back();
        if (next == items.size()) {
            // No comma, or only blanks after it: the last item, the rest whole.
            ClassifyConfigValue(values.back(), items.data() + at, items.size() - at);
            return;
        }
        ClassifyConfigValue(values.back(), items.data() + at, comma - at);
        at = next;
    }
}

const char* BrokenStatementLimit(const ParsedStatement& statement) {
    if (statement.name.size() > kConfigMaxNameLength) return "name longer than 127 characters";
    if (statement.values.size() > static_cast<size_t>(kConfigMaxValues)) return "more than 500 values in a variable";
    for (const ConfigValue& value : statement.values) {
        if (value.text.size() > kConfigMaxValueLength) return "value longer than 255 characters";
    }
    return nullptr;
}

namespace {

// One parse of one stream into a root class.
class ConfigParser {
public:
    ConfigParser(ConfigClass& root, bool verbose) : verbose_(verbose) { open_.push_back(&root); }

    int Run(FILE* file);

private:
    // 0 when applied, else the result of the whole parse.
    int Apply(const ReadStep& step);
    int Fail(const char* limit, int line);
    void PrintStatement(std::string_view text);

    bool verbose_;
    std::vector<ConfigClass*> open_;  // the root at the bottom
    StatementParser parser_;
    ParsedStatement statement_;
};

int ConfigParser::Run(FILE* file) {
    StatementReader reader(file);
    for (;;) {
        ReadStep step = reader.Next();
        switch (step.result) {
        case ReadResult::Statement:
            if (int result = Apply(step)) return result;
            break;
        case ReadResult::End:
            return 0;  // classes still open are closed silently
        case ReadResult::UnclosedComment:
            fputs("Warning :  falta tancar comentaris\n", stdout);
            return 0;
        case ReadResult::TooLong:
            fputs("ERROR : Sobrepasada la longitut de linea de 3000 caracters\n", stdout);
            return -step.line;
        case ReadResult::EndInStatement:
        case ReadResult::ReadError:
            return -step.line;
        }
    }
}

int ConfigParser::Fail(const char* limit, int line) {
    printf("ERROR : %s at line %d\n", limit, line);
    return -line;
}

// Written byte for byte: a statement may hold a zero.
void ConfigParser::PrintStatement(std::string_view text) {
    fputs("Error sintaxis en : ", stdout);
    fwrite(text.data(), 1, text.size(), stdout);
    fputs("\n", stdout);
}

int ConfigParser::Apply(const ReadStep& step) {
    parser_.Parse(step.text, statement_);
    ConfigClass* current = open_.back();
    // A "}" with only the root open would hide a missing class line.
    if (statement_.form == StatementForm::Invalid || (statement_.form == StatementForm::Close && open_.size() == 1)) {
        if (verbose_) PrintStatement(step.text);
        return -step.line;
    }
    if (const char* limit = BrokenStatementLimit(statement_)) return Fail(limit, step.line);
    switch (statement_.form) {
    case StatementForm::Variable:
    case StatementForm::List: {
        if (current->GetVariableCount() >= kConfigMaxVariables) {
            return Fail(kTooManyVariables, step.line);
        }
        ConfigVariable* variable = current->AddVariable(statement_.name);
        // Printed below from the variable: the statement's values move into it.
        variable->AddValues(std::move(statement_.values));
        if (!verbose_) break;
        if (statement_.form == StatementForm::Variable) {
            const ConfigValue& value = *variable->GetValue(0);
            printf("Variable univaluada -> %s del tipo %d que diu %s\n", statement_.name.c_str(),
                   static_cast<int>(value.kind), value.text.c_str());
        } else {
            printf("Variable Multivaluada %s amb ", statement_.name.c_str());
            for (int i = 0; i < variable->GetValueCount(); ++i) printf("%s,", variable->GetValue(i)->text.c_str());
            fputs("\n", stdout);
        }
        break;
    }
    case StatementForm::Class:
        if (current->GetSubClassCount() >= kConfigMaxSubClasses) {
            return Fail(kTooManySubClasses, step.line);
        }
        if (static_cast<int>(open_.size()) > kConfigMaxDepth) {
            return Fail(kNestedTooDeep, step.line);
        }
        open_.push_back(current->AddSubClass(statement_.name));
        if (verbose_) printf("Nova Subclase %s\n", statement_.name.c_str());
        break;
    case StatementForm::Close:
        open_.pop_back();
        if (verbose_) fputs("Eixint de la subclase\n", stdout);
        break;
    case StatementForm::Invalid:
        break;
    }
    return 0;
}

}  // namespace

int ConfigClass::LoadStream(FILE* file, uint8_t verbose) {
    Clear();
    ConfigParser parser(*this, verbose != 0);
    return parser.Run(file);
}
