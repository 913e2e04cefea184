// The drawing states and the textured rectangles every menu screen is made
// of. Rectangles are x, y, width, height in fractions of the screen (y
// downwards); cells are left u, top v, right u, bottom v.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/menu/MainMenuButtons.h"
#include "platform/ddraw.h"

class Font;
struct TextStyle;

// The view depth of every menu picture; the fonts draw theirs at 16.
constexpr float kMenuQuadDepth = 100.0f;

// Blended drawing with the alpha (clamped to 0..255) as the texture factor
// over white: a picture shows at alpha / 255 of its strength. Depth writes
// go off, so that text drawn before a picture never hides it.
void BeginMenuDrawing(float alpha);
// Blending off, alpha from the texture, blending one / zero.
void EndMenuDrawing();

// The cell of the texture over the rectangle, blended by its alpha; a null
// texture draws nothing. colour is the vertices' diffuse colour.
void DrawMenuQuad(IDirectDrawSurface7* texture, float x, float y, float width, float height, const TextureCell& cell,
                  uint32_t colour = 0xFFFFFFFF);
// The same, added to what the screen shows.
void DrawMenuQuadAdditive(IDirectDrawSurface7* texture, float x, float y, float width, float height,
                          const TextureCell& cell, uint32_t colour = 0xFFFFFFFF);

constexpr TextureCell kWholePicture = {0.0f, 0.0f, 1.0f, 1.0f};

// How a menu text looks: the font's style for one box.
struct MenuTextLook {
    uint32_t colour;
    float spacing;    // relative spacing
    float interline;
    float height;     // glyph height, a fraction of the screen height
    uint32_t alignment;  // a TextAlignment
};

// Sets the font's style to the look and draws the text word-wrapped into the
// box; nothing for a null font or text. Returns the y at which a next line
// would start (y itself when nothing is drawn), the text's bottom.
float DrawMenuText(Font* font, const char* text, float x, float y, float width, float height,
                   const MenuTextLook& look);

// A text box of a menu screen: where a text goes and how it looks there.
struct MenuTextBox {
    float x, y, width, height;
    MenuTextLook look;
};

float DrawMenuText(Font* font, const char* text, const MenuTextBox& box);

// The smallest glyph height a menu text is shrunk to: about eleven pixels of
// a 480-line screen, where the fonts' capitals are still seven pixels high.
constexpr float kMinMenuTextHeight = 0.022f;

// A text of one line as it is drawn in its box.
struct FittedMenuText {
    MenuTextBox box;
    std::string text;
};

// A box that shows one line (a label, a value, a name, a score): the text up
// to its first line end, in the box's look when it fits the width, else with
// the height lowered just enough that it does, centred on the same middle;
// never below kMinMenuTextHeight. A line still too wide there is cut after
// its last character that fits, so that it never wraps out of the box.
FittedMenuText FitMenuLine(const Font* font, const char* text, const MenuTextBox& box);

// One line of a menu text box, placed as drawing places it: its characters
// text[start, start + length), its left edge and width (the font's measure),
// its top and the step to the next line (height x interline).
struct MenuTextLine {
    size_t start, length;
    float x, width;
    float y, height, step;
};
// The lines DrawMenuText would draw, without drawing.
std::vector<MenuTextLine> LayOutMenuText(Font* font, const char* text, const MenuTextBox& box);
