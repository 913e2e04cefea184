// One class of a level source read key by key: the checks every kind of
// placed thing shares, each failure naming the file, the class and the key.
#pragma once

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "battle/simulation/config/ConfigLanguage.h"

namespace level_objects {

// One failure with its place.
struct SourceError {
    std::string message;
};

class ClassReader {
public:
    ClassReader(const std::string& file, const ConfigClass& config) : file_(file), config_(config) {}

    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        std::string message = file_ + ": class " + config_.GetName();
        if (!key.empty()) message += ": key " + key;
        throw SourceError{message + ": " + what};
    }

    // Every key of the class must be one of these (the kind key included),
    // and none may come twice.
    void CheckKeys(const std::set<std::string>& known) const {
        std::set<std::string> seen;
        for (int i = 0; i < config_.GetVariableCount(); ++i) {
            const std::string& name = config_.GetVariable(i)->GetName();
            if (!known.count(name)) Fail(name, "not a key of this kind of class");
            if (!seen.insert(name).second) Fail(name, "given twice");
        }
        if (config_.GetSubClassCount() > 0) Fail("", "a placed thing holds no classes");
    }

    const ConfigValue* Single(const std::string& key) const {
        const ConfigVariable* variable = config_.FindVariable(key);
        if (!variable) return nullptr;
        if (variable->GetValueCount() != 1) Fail(key, "wants one value");
        return variable->GetValue(0);
    }

    bool Has(const std::string& key) const { return config_.FindVariable(key) != nullptr; }

    float Number(const std::string& key, float fallback, bool required = false) const {
        const ConfigValue* value = Single(key);
        if (!value) {
            if (required) Fail(key, "missing");
            return fallback;
        }
        if (value->kind == kConfigString || !std::isfinite(value->floatValue)) Fail(key, "not a number: " + value->text);
        return value->floatValue;
    }

    int32_t Integer(const std::string& key, int32_t fallback) const {
        const ConfigValue* value = Single(key);
        if (!value) return fallback;
        if (value->kind != kConfigInteger) Fail(key, "not a whole number: " + value->text);
        return value->intValue;
    }

    std::string Text(const std::string& key) const {
        const ConfigValue* value = Single(key);
        return value ? value->text : std::string();
    }

    // A list of points "[x1,z1,x2,z2,...]": at least `least` of them, every
    // item a number. Empty when the key is absent.
    std::vector<float> Points(const std::string& key, size_t least) const {
        const ConfigVariable* variable = config_.FindVariable(key);
        if (!variable) return {};
        const size_t n = static_cast<size_t>(variable->GetValueCount());
        if (n % 2 != 0) Fail(key, "wants pairs x, z, not " + std::to_string(n) + " values");
        if (n / 2 < least) Fail(key, "wants " + std::to_string(least) + " point(s) at least");
        std::vector<float> numbers;
        for (size_t i = 0; i < n; ++i) {
            const ConfigValue* value = variable->GetValue(static_cast<int>(i));
            if (value->kind == kConfigString || !std::isfinite(value->floatValue))
                Fail(key, "not a number: " + value->text);
            numbers.push_back(value->floatValue);
        }
        return numbers;
    }

    const std::string& Name() const { return config_.GetName(); }

private:
    std::string file_;
    const ConfigClass& config_;
};

}  // namespace level_objects
