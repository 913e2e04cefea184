// The configuration language of the battle program's definition files: a
// tree of classes, each with named variables of one or more values and with
// sub-classes, read from statements of four forms:
//   NAME = VALUE ;     NAME = [ ITEM , ITEM ... ] ;     clase NAME {     }
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/simulation/config/ConfigValue.h"
#include "battle/simulation/config/PatternMatcher.h"

// Limits of the parser. A file beyond one is rejected: cutting a name short
// would make it another name.
constexpr size_t kConfigMaxNameLength = 127;
constexpr size_t kConfigMaxValueLength = 255;
constexpr int kConfigMaxVariables = 1000;
constexpr int kConfigMaxSubClasses = 1000;
constexpr int kConfigMaxValues = 500;
constexpr int kConfigMaxDepth = 100;

class ConfigVariable {
public:
    explicit ConfigVariable(std::string_view name = {}) : name_(name) {}

    const std::string& GetName() const { return name_; }
    int GetValueCount() const { return static_cast<int>(values_.size()); }
    // Null outside [0, count).
    const ConfigValue* GetValue(int index) const;
    void AddValue(const ConfigValue& value) { values_.push_back(value); }
    // Adds them all in order; `values` is left empty.
    void AddValues(std::vector<ConfigValue>&& values);
    void Clear() { values_.clear(); }

private:
    std::string name_;
    std::vector<ConfigValue> values_;
};

class ConfigClass {
public:
    explicit ConfigClass(std::string_view name = {}) : name_(name) {}
    ~ConfigClass() { Clear(); }
    ConfigClass(const ConfigClass&) = delete;
    ConfigClass& operator=(const ConfigClass&) = delete;

    // Parses the file into this class, which is cleared once the file is
    // open. 0 on success; -1 when the file cannot be opened (this class is
    // left as it was); minus the line number of the failing statement's end
    // otherwise, with what came before it kept. verbose prints the statements
    // as they are read.
    int LoadFile(const char* path, uint8_t verbose);
    // The same on an open stream, which stays open.
    int LoadStream(FILE* file, uint8_t verbose);

    void Clear();

    const std::string& GetName() const { return name_; }
    int GetVariableCount() const { return static_cast<int>(variables_.size()); }
    int GetSubClassCount() const { return static_cast<int>(subClasses_.size()); }
    // Null outside [0, count). Both follow the file's order.
    ConfigVariable* GetVariable(int index) const;
    ConfigClass* GetSubClass(int index) const;
    // The first variable whose name is byte for byte equal, or null.
    ConfigVariable* FindVariable(std::string_view name) const;

    ConfigClass* AddSubClass(std::string_view name);
    // Appended even when the name is present: lookups find the first.
    ConfigVariable* AddVariable(std::string_view name);

private:
    std::string name_;
    // Held by pointer: the parser keeps pointers to open classes while their
    // parents grow.
    std::vector<std::unique_ptr<ConfigVariable>> variables_;
    std::vector<std::unique_ptr<ConfigClass>> subClasses_;
};

// Makes the space and the comma word characters, as both of the parser's
// matchers have them (the space stays a blank too).
void SetParserCharacters(PatternMatcher& matcher);

enum class StatementForm {
    Invalid,   // no pattern matches: a syntax error
    Variable,  // NAME = VALUE ;
    List,      // NAME = [ ITEMS ] ;
    Class,     // clase NAME {
    Close,     // }
};

struct ParsedStatement {
    StatementForm form = StatementForm::Invalid;
    std::string name;
    std::vector<ConfigValue> values;
};

// Classifies statements with the parser's two matchers.
class StatementParser {
public:
    StatementParser();
    // Fills out from one statement as the reader gives it.
    void Parse(std::string_view statement, ParsedStatement& out);

private:
    void SplitList(std::string_view items, std::vector<ConfigValue>& values);

    PatternMatcher statements_;
    PatternMatcher lists_;
    std::string rest_;
};

// The limit that a statement breaks by itself ("name longer than 127
// characters"), or null.
const char* BrokenStatementLimit(const ParsedStatement& statement);

// Limits that depend on where a statement goes, as BrokenStatementLimit says.
constexpr const char* kTooManyVariables = "more than 1000 variables in a class";
constexpr const char* kTooManySubClasses = "more than 1000 sub-classes in a class";
constexpr const char* kNestedTooDeep = "classes nested deeper than 100";
