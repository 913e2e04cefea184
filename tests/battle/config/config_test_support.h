// Helpers of the configuration-language tests: parsing from memory and a
// canonical dump of the tree.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "battle/simulation/config/ConfigLanguage.h"

// A read-only stream over a copy of bytes.
class MemoryFile {
public:
    // The terminator is pushed before fmemopen is called, since a later push could move the buffer
    // the stream reads from.
    explicit MemoryFile(const std::string& bytes) : bytes_(bytes.begin(), bytes.end()) {
        bytes_.push_back('\0');  // fmemopen wants a buffer even for no bytes
        // The size passed is that of the source, not of the buffer, so the stream ends after the
        // last source byte and the parser does not meet the added zero.
        file_ = fmemopen(bytes_.data(), bytes.size(), "rb");
    }
    ~MemoryFile() {
        if (file_) fclose(file_);
    }
    // A copy would close the same stream a second time in its destructor.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    FILE* get() const { return file_; }

private:
    std::vector<char> bytes_;
    FILE* file_ = nullptr;
};

struct ParseOutcome {
    int result;
    std::string output;
};

inline ParseOutcome ParseText(ConfigClass& root, const std::string& source, int verbose = 0) {
    MemoryFile file(source);
    // Capturing starts just before the load and ends in the return statement, so the output holds
    // what this one parse printed.
    testing::internal::CaptureStdout();
    int result = root.LoadStream(file.get(), static_cast<uint8_t>(verbose));
    return {result, testing::internal::GetCapturedStdout()};
}

inline std::string DumpValue(const ConfigValue& value) {
    char numbers[64];
    // Nine significant digits tell any two different floats apart.
    snprintf(numbers, sizeof numbers, " %d %.9g)", value.intValue, static_cast<double>(value.floatValue));
    return "(" + std::to_string(value.kind) + " \"" + value.text + "\"" + numbers;
}

// Variables come before sub-classes whatever their order in the source: "clase A{} x=1;" dumps as
// [x]=(2 "1" 1 1);[A]{}.
inline std::string DumpClass(const ConfigClass& config) {
    std::string dump;
    for (int i = 0; i < config.GetVariableCount(); ++i) {
        const ConfigVariable* variable = config.GetVariable(i);
        dump += "[" + variable->GetName() + "]=";
        for (int v = 0; v < variable->GetValueCount(); ++v) dump += DumpValue(*variable->GetValue(v));
        dump += ";";
    }
    for (int i = 0; i < config.GetSubClassCount(); ++i) {
        const ConfigClass* sub = config.GetSubClass(i);
        dump += "[" + sub->GetName() + "]{" + DumpClass(*sub) + "}";
    }
    return dump;
}
