// Renders the glyphs of a font's single-byte code page with FreeType, as
// white ink with coverage alpha, an optional black shadow and an optional
// black rim all round the ink, optionally narrowed, in boxes wide enough for
// the spacing the text will be drawn with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FontPageLayout.h"

struct FontRenderOptions {
    std::string face_path;        // a font file
    uint32_t cell_height = 22;    // pixels, with the marker row
    uint32_t first_code = 30;     // the first code given a box; codes run to 255
    uint32_t shadow_offset = 0;   // pixels down and right, 0 for none
    uint32_t rim = 0;             // pixels of black round the ink, up and down, 0 for none
    uint32_t rim_across = 0;      // and left and right, when more than that
    float width_scale = 1;        // the face's letters and advances narrowed by this, 0..1
    float relative_spacing = 0;   // the spacing the text is drawn with, above -1
};

// The character of a code of the game's code page: ASCII for 32..126,
// Windows-1252 for 0x80..0x9F, Latin-1 for 0xA0..0xFF; 0 for codes
// without one.
uint32_t CodePageCharacter(uint32_t code);

// The pixel size of the face and the row of the baseline within the ink
// area; set by RenderFontGlyphs. The size leaves room for the ascender and
// descender and the rim above and below them, so ink reaching beyond them
// is cut; cut_glyphs counts such glyphs.
struct FontRenderMetrics {
    uint32_t pixel_size = 0;
    int32_t baseline = 0;
    uint32_t cut_glyphs = 0;
};

// One GlyphImage per code from the first to 255. Codes without a character,
// or whose character the face lacks, get a 1-pixel transparent box so that
// later codes keep their places. False with a message when the face cannot
// be read or the cell is too small for it at 1 pixel.
bool RenderFontGlyphs(const FontRenderOptions& options, std::vector<GlyphImage>* glyphs,
                      FontRenderMetrics* metrics, std::string* error);
