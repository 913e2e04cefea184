// The configuration-language parser, its matcher and the lint on any bytes.
// The first byte picks the mode: 0 parse quietly, 1 parse with messages (both
// then lint the same bytes, load the tree as both effect definition files and
// run emitters of the first particle systems), 2 match a pattern;
// (byte / 3) & 1 gives the matcher the parser's word characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "KfgLint.h"
#include "battle/simulation/config/ConfigLanguage.h"
#include "battle/simulation/config/PatternMatcher.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/effects/ParticleEmitter.h"
#include "engine/display/DisplayDevice.h"
#include "engine/models/DrawQueue.h"

namespace {

// Aborting is what makes a broken rule count as a crash for the fuzzer. The message goes to stderr
// because the entry point sends stdout to /dev/null.
void Check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "fuzz_kfg_parser: %s\n", what);
    abort();
}

// Bytes are taken as unsigned char, so values from 128 up aren't passed as negative numbers. Empty
// text passes.
bool AllWordCharacters(const PatternMatcher& matcher, std::string_view text) {
    for (unsigned char c : text) {
        if (!matcher.IsWordCharacter(c)) return false;
    }
    return true;
}

// Walks the tree depth first, with the root at depth 0. Depth is tested on entry, so a class at
// exactly kConfigMaxDepth passes and one level deeper aborts before the recursion goes further.
void CheckTree(const ConfigClass& config, const PatternMatcher& words, int depth) {
    Check(depth <= kConfigMaxDepth, "classes nested too deep");
    Check(config.GetName().size() <= kConfigMaxNameLength, "class name too long");
    Check(AllWordCharacters(words, config.GetName()), "class name with a non-word byte");
    Check(config.GetVariableCount() <= kConfigMaxVariables, "too many variables");
    Check(config.GetSubClassCount() <= kConfigMaxSubClasses, "too many sub-classes");
    for (int i = 0; i < config.GetVariableCount(); ++i) {
        const ConfigVariable* variable = config.GetVariable(i);
        Check(variable->GetName().size() <= kConfigMaxNameLength, "variable name too long");
        Check(AllWordCharacters(words, variable->GetName()), "variable name with a non-word byte");
        Check(variable->GetValueCount() <= kConfigMaxValues, "too many values");
        for (int v = 0; v < variable->GetValueCount(); ++v) {
            const ConfigValue* value = variable->GetValue(v);
            Check(value->text.size() <= kConfigMaxValueLength, "value too long");
            Check(AllWordCharacters(words, value->text), "value with a non-word byte");
            Check(value->kind >= kConfigString && value->kind <= kConfigFloat, "value of no kind");
        }
    }
    for (int i = 0; i < config.GetSubClassCount(); ++i) CheckTree(*config.GetSubClass(i), words, depth + 1);
}

// Used slots run from 1 to count, not from 0. Each item is deleted and its slot cleared, so no
// dangling pointer stays behind when count returns to 0.
void EmptyDrawQueue() {
    for (uint32_t i = 1; i <= TheDrawQueue.count; ++i) {
        delete TheDrawQueue.entries[i].item;
        TheDrawQueue.entries[i] = {0.0f, nullptr};
    }
    TheDrawQueue.count = 0;
}

// A few frames of emitters of the first systems, without their textures
// (which would fill the texture cache from run to run).
void RunEmitters() {
    TheDisplay.frame_time = 20;
    int started = 0;
    for (const ParticleSystemDef* def = TheEffectDefinitions.particleSystems.head; def && started < 4;
         def = def->next, ++started) {
        // The changes are made on a local copy. The secondary system is held by shared pointer, so
        // it is cloned before its texture is cleared; clearing it in place would also alter the
        // loaded definition.
        ParticleSystemDef untextured = *def;
        untextured.textura.clear();
        if (untextured.secondary) {
            auto secondary = std::make_shared<ParticleSystemDef>(*untextured.secondary);
            secondary->textura.clear();
            untextured.secondary = secondary;
        }
        auto* emitter = new ParticleEmitter();
        emitter->InitFromDef(&untextured, "");
        emitter->Start({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AddActiveEffect(emitter);
        for (int frame = 0; frame < 3; ++frame) UpdateActiveEffects(0);
        // The emitters keep pointers to the copy: they go first.
        RemoveAllActiveEffects();
        // Drawables queued during the three frames would otherwise pile up over emitters and
        // inputs.
        EmptyDrawQueue();
    }
}

// The tree as "miscelanea/gfx.kfg" and as "miscelanea/gfx3d.kfg": clones,
// lists, the "Sistema_*" look-ups and the binding, then the teardown.
void LoadAsDefinitions(const ConfigClass& root) {
    EffectDefinitions& state = TheEffectDefinitions;
    // The order matters: the debris definitions are built against the finished particle systems,
    // and the binding needs both lists.
    BuildParticleSystems(state.particleSystems, root);
    BuildDebrisDefs(state.debrisDefs, root, state.particleSystems);
    BindEffectDefinitions();
    Check(state.unboundKeys.size() <= kVehicleTypeCount + kMapObjectTypeCount, "too many unbound keys");
    for (const EffectBinding& binding : state.objects) {
        // The two pointers of a binding must be both null or both set.
        Check((binding.debris == nullptr) == (binding.damage == nullptr), "half a binding");
    }
    // Has to come before the teardown, since it walks the particle system list that is freed next.
    RunEmitters();
    FreeEffectDefinitions();
    Check(state.particleSystems.count == 0 && state.debrisDefs.count == 0, "definitions left after the teardown");
}

void FuzzParse(std::string_view bytes, bool verbose) {
    // The extra NUL keeps the buffer non-empty even for empty input. The stream is opened with
    // bytes.size(), so the parser doesn't get that byte as content.
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.push_back('\0');
    FILE* file = fmemopen(buffer.data(), bytes.size(), "rb");
    Check(file != nullptr, "fmemopen failed");
    ConfigClass root;
    int result = root.LoadStream(file, verbose ? 1 : 0);
    fclose(file);
    // Zero and negative results both go on to the tree checks, so whatever a failed parse leaves
    // in root must keep the same limits.
    Check(result <= 0, "positive parse result");
    PatternMatcher words;
    SetParserCharacters(words);
    CheckTree(root, words, 0);
    LoadAsDefinitions(root);

    // Lint findings are ignored, as arbitrary bytes may well earn them; only a failure to read is
    // an error.
    for (LintSchema schema : {LintSchema::Any, LintSchema::ParticleSystems, LintSchema::DestructionDefinitions}) {
        LintReport report = LintConfigText(bytes, schema);
        Check(!report.readFailed, "the lint failed to read memory");
    }
}

// The first NUL divides pattern from text: "ab", NUL, "cd" matches pattern "ab" against "cd".
// Without a NUL, everything is the pattern and the text is empty; later NULs stay in the text.
void FuzzMatch(std::string_view bytes, bool parserCharacters) {
    size_t split = bytes.find('\0');
    std::string_view pattern = bytes.substr(0, split);
    std::string_view text = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    PatternMatcher matcher;
    if (parserCharacters) SetParserCharacters(matcher);
    Check(matcher.AddPattern(pattern) == 0, "first pattern not at 0");
    matcher.AddPattern("\1");
    int found = matcher.FindPattern(text);
    // Two patterns were added, so an index can only be 0 or 1, with -1 for no match.
    Check(found >= -1 && found <= 1, "pattern index out of range");
    int count = matcher.Match(text, 0);
    Check(count == -1 || count == matcher.GetCaptureCount(), "capture count mismatch");
    Check(matcher.GetCaptureCount() <= PatternMatcher::kMaxCaptures, "too many captures");
    // Probes one index beyond each end. With two captures, i runs -1, 0, 1, 2: the outer two must
    // return -1, the inner two a kind from 1 to 3.
    for (int i = -1; i <= matcher.GetCaptureCount(); ++i) {
        ConfigValue value;
        int kind = matcher.GetValue(i, value);
        bool exists = i >= 0 && i < matcher.GetCaptureCount();
        Check(exists ? kind >= 1 && kind <= 3 : kind == -1, "wrong value result");
        if (exists) Check(AllWordCharacters(matcher, value.text), "capture with a non-word byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser's messages go to standard output.
    static const bool silenced = freopen("/dev/null", "w", stdout) != nullptr;
    (void)silenced;
    // Without this, data[0] would be read out of bounds and size - 1 would wrap around.
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // For example, byte 5 gives mode 2 and (5 / 3) & 1 = 1, so the matcher gets the parser's
    // characters; byte 2 gives mode 2 with the matcher's own.
    int mode = data[0] % 3;
    if (mode == 2) {
        FuzzMatch(rest, (data[0] / 3) & 1);
    } else {
        FuzzParse(rest, mode == 1);
    }
    return 0;
}
