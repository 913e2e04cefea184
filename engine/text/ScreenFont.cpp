/*
 * Holds one font and the virtual screen's size in a shared static state, which creation fills and
 * printing reads to turn pixel positions into viewport fractions.
 */
#include "engine/text/ScreenFont.h"

#include <memory>

#include "engine/text/Font.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

constexpr float kScreenFontHeight = 0.041f;
constexpr float kScreenFontSpacing = -0.4f;

struct ScreenFontState {
    std::unique_ptr<Font> font;
    float width = 0.0f;
    float height = 0.0f;
};

ScreenFontState& TheScreenFont() {
    static ScreenFontState state;
    return state;
}

}  // namespace

void CreateScreenFont(uint32_t screen_width, uint32_t screen_height, uint32_t first_code, const char* name,
                      int32_t cell_height, uint32_t color) {
    ScreenFontState& state = TheScreenFont();
    // The old font goes first, so a constructor that throws leaves none and printing returns 0.
    state.font.reset();
    state.width = static_cast<float>(screen_width);
    state.height = static_cast<float>(screen_height);
    // The near distance is read once here; a later projection change does not move the glyphs'
    // depth.
    state.font = std::make_unique<Font>(name, first_code, cell_height, kScreenFontHeight, GetNearPlane());
    state.font->style.color = color;
    state.font->style.SetSpacing(kScreenFontSpacing);
}

float PrintScreenText(float x, float y, const char* text) {
    ScreenFontState& state = TheScreenFont();
    // A zero size would divide by zero below.
    if (!state.font || !(state.width > 0.0f) || !(state.height > 0.0f)) return 0.0f;
    SetTranslucentTextureStates();
    // With a width of 640, x = 320 becomes 0.5.
    return state.font->DrawText(text, x / state.width, y / state.height);
}
