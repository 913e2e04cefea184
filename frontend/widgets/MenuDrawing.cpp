#include "frontend/widgets/MenuDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/pipeline/RenderStateCache.h"
#include "engine/text/Font.h"
#include "engine/text/FlatPrimitives.h"

namespace {

constexpr uint32_t kClampAddressing = 3;

uint32_t FactorAlpha(float alpha) {
    // A fade can overshoot for one frame; a wrapped byte would flash the
    // picture at full strength.
    if (!(alpha > 0.0f)) return 0;  // NaN too
    if (alpha >= 255.0f) return 255;
    return static_cast<uint32_t>(alpha);
}

void DrawCell(IDirectDrawSurface7* texture, float x, float y, float width, float height, const TextureCell& cell,
              uint32_t colour, uint32_t dest_blend) {
    if (!texture) return;
    SetTexture(texture, 0);
    SetSrcBlend(dest_blend == BlendOne ? BlendOne : BlendSrcAlpha);
    SetDestBlend(dest_blend);
    SetTextureAddress(0, kClampAddressing);
    ScreenQuad quad{};
    quad.x = x;
    quad.y = y;
    quad.width = width;
    quad.height = height;
    quad.depth = kMenuQuadDepth;
    // Top-left, top-right, bottom-left, bottom-right.
    quad.u[0] = cell.left;
    quad.u[1] = cell.right;
    quad.u[2] = cell.left;
    quad.u[3] = cell.right;
    quad.v[0] = cell.top;
    quad.v[1] = cell.top;
    quad.v[2] = cell.bottom;
    quad.v[3] = cell.bottom;
    DrawScreenQuad(quad, colour);
}

TextStyle LookStyle(const Font& font, const MenuTextLook& look) {
    TextStyle style = font.style;
    style.alignment = look.alignment;
    style.color = look.colour;
    style.interline = look.interline;
    style.SetHeight(look.height, font.cell_fraction);
    style.SetSpacing(look.spacing);
    return style;
}

float LineWidth(const Font& font, const std::string& line, const MenuTextLook& look) {
    return font.MeasureText(line.c_str(), LookStyle(font, look));
}

}  // namespace

void BeginMenuDrawing(float alpha) {
    SetTextureFactor(FactorAlpha(alpha) << 24 | 0xFFFFFF);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetRenderSwitch(RenderSwitchDepthWrite, 0);
    SetCullMode(CullClockwise);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
}

void EndMenuDrawing() {
    SetRenderSwitch(RenderSwitchAlphaBlend, 0);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_SELECTARG1, TextureArgTextureFactor);
    SetSrcBlend(BlendOne);
    SetDestBlend(BlendZero);
}

void DrawMenuQuad(IDirectDrawSurface7* texture, float x, float y, float width, float height, const TextureCell& cell,
                  uint32_t colour) {
    DrawCell(texture, x, y, width, height, cell, colour, BlendInvSrcAlpha);
}

void DrawMenuQuadAdditive(IDirectDrawSurface7* texture, float x, float y, float width, float height,
                          const TextureCell& cell, uint32_t colour) {
    DrawCell(texture, x, y, width, height, cell, colour, BlendOne);
}

float DrawMenuText(Font* font, const char* text, float x, float y, float width, float height,
                   const MenuTextLook& look) {
    if (!font || !text) return y;
    font->style = LookStyle(*font, look);
    // The glyphs take the text's colour from their vertices; the menus'
    // drawing state (texture times the white texture factor) would show
    // every text white. The alpha stage, and so any fade, is left as it is.
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    const float bottom = font->DrawTextBox(text, x, y, width, height);
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgTextureFactor);
    return bottom;
}

float DrawMenuText(Font* font, const char* text, const MenuTextBox& box) {
    return DrawMenuText(font, text, box.x, box.y, box.width, box.height, box.look);
}

FittedMenuText FitMenuLine(const Font* font, const char* text, const MenuTextBox& box) {
    FittedMenuText fitted{box, text ? std::string(text, std::strcspn(text, "\n")) : std::string()};
    if (!font || fitted.text.empty()) return fitted;
    const float width = LineWidth(*font, fitted.text, box.look);
    // The box walk keeps a line whole only while it stays below the width.
    if (width < box.width) return fitted;
    // Widths grow in proportion to the height; a little under the exact fit
    // keeps rounding from reaching the width again.
    const float shrunk = box.look.height * box.width / width * 0.98f;
    const float height = std::min(box.look.height, std::max(kMinMenuTextHeight, shrunk));
    const float lowered = (box.look.height - height) / 2.0f;
    fitted.box.look.height = height;
    fitted.box.y += lowered;
    fitted.box.height -= lowered;
    while (!fitted.text.empty() && LineWidth(*font, fitted.text, fitted.box.look) >= box.width) fitted.text.pop_back();
    return fitted;
}

std::vector<MenuTextLine> LayOutMenuText(Font* font, const char* text, const MenuTextBox& box) {
    std::vector<MenuTextLine> lines;
    if (!font || !text) return lines;
    font->style = LookStyle(*font, box.look);
    font->LayoutTextBox(text, box.x, box.y, box.width, box.height, [&](const TextBoxLine& line, TextStyle& working) {
        float width = font->MeasureText(line.start, working, line.length);
        // The line's own markup changes the style of the lines after it, as
        // drawing it would; a justified line's blanks take the extra width.
        for (const char* p = line.start; p < line.start + line.length && *p != '\0'; ++p) {
            if (const char* close = font->ApplyMarkup(p, working)) {
                p = close;
            } else if (*p == ' ') {
                width += line.extra_per_blank;
            }
        }
        lines.push_back({static_cast<size_t>(line.start - text), line.length, line.x, width, line.y, working.height,
                         working.height * working.interline});
    });
    return lines;
}
