#include "FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five unassigned codes.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool Fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

// Owns the library and the face for one rendering.
struct FaceHolder {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FaceHolder() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

int32_t CeilPixels(FT_Pos value) { return static_cast<int32_t>((value + 63) >> 6); }
int32_t FloorPixels(FT_Pos value) { return static_cast<int32_t>(value >> 6); }

// The rows the printable ASCII characters' ink reaches above and below the
// baseline at the face's current size.
bool AsciiInkExtent(FT_Face face, int32_t* above, int32_t* below) {
    *above = 0;
    *below = 0;
    for (FT_ULong character = 33; character <= 126; ++character) {
        const FT_UInt index = FT_Get_Char_Index(face, character);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        *above = std::max(*above, CeilPixels(m.horiBearingY));
        *below = std::max(*below, CeilPixels(m.height - m.horiBearingY));
    }
    return *above > 0;
}

// The largest size whose ascender - descender, with the shadow, fits below
// the marker row. A rimmed face needs the rim above and below its ink too;
// it is sized by the ink of the ASCII characters, which all its texts are
// written in, so that the rim costs its letters as little as it can (the
// tops of accented capitals are cut instead).
bool ChooseSize(FT_Face face, const FontRenderOptions& options, FontRenderMetrics* metrics) {
    const int32_t rim = static_cast<int32_t>(options.rim);
    const int32_t room =
        static_cast<int32_t>(options.cell_height) - 1 - static_cast<int32_t>(options.shadow_offset) - 2 * rim;
    for (int32_t size = static_cast<int32_t>(options.cell_height); size >= 1; --size) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) continue;
        int32_t ascender = CeilPixels(face->size->metrics.ascender);
        int32_t descender = FloorPixels(face->size->metrics.descender);
        if (rim > 0) {
            int32_t below = 0;
            if (!AsciiInkExtent(face, &ascender, &below)) continue;
            descender = -below;
        }
        if (ascender - descender <= room) {
            metrics->pixel_size = static_cast<uint32_t>(size);
            metrics->baseline = ascender + rim;
            return true;
        }
    }
    return false;
}

// The 8-bit coverage of the rendered glyph, or 0 outside it.
uint8_t Coverage(const FT_Bitmap& bitmap, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(bitmap.width) || y >= static_cast<int32_t>(bitmap.rows)) return 0;
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    return row[x];
}

// The darkest a rim reaching `across` pixels left and right and `up` pixels
// up and down makes the texel: the most ink within that ellipse of it, so
// that the rim follows the ink's soft edge.
uint8_t RimCoverage(const FT_Bitmap& bitmap, int32_t x, int32_t y, int32_t across, int32_t up) {
    uint8_t most = 0;
    const double reach_x = across * across + across, reach_y = up * up + up;
    for (int32_t dy = -up; dy <= up; ++dy) {
        for (int32_t dx = -across; dx <= across; ++dx) {
            if (dx * dx / reach_x + dy * dy / reach_y > 1.0) continue;
            most = std::max(most, Coverage(bitmap, x + dx, y + dy));
        }
    }
    return most;
}

// White ink over the black shadow: alpha is their union, and the colour the
// share of the ink in it, so that blending by alpha gives ink x tint over a
// darkened background.
uint32_t InkOverShadow(uint8_t ink, uint8_t shadow) {
    const float a_ink = ink / 255.0f;
    const float a_shadow = shadow / 255.0f;
    const float alpha = a_ink + a_shadow * (1.0f - a_ink);
    if (alpha <= 0.0f) return 0;
    const uint32_t a = static_cast<uint32_t>(std::lround(alpha * 255.0f));
    const uint32_t c = static_cast<uint32_t>(std::lround(255.0f * a_ink / alpha));
    return a << 24 | c << 16 | c << 8 | c;
}

GlyphImage RenderOne(const FT_Bitmap& bitmap, int32_t left, int32_t top, float advance,
                     const FontRenderOptions& options, FontRenderMetrics& metrics) {
    GlyphImage glyph;
    const int32_t shadow = static_cast<int32_t>(options.shadow_offset);
    const int32_t rim = static_cast<int32_t>(options.rim);
    const int32_t across = rim > 0 ? static_cast<int32_t>(std::max(options.rim_across, options.rim)) : 0;
    const bool has_ink = bitmap.width > 0 && bitmap.rows > 0;
    // The pen starts at the box's left edge; ink left of it moves in, and a
    // rimmed glyph's ink keeps off the box's first column. The ink keeps
    // its place from the pen otherwise, so that the rim left of it is what
    // the face's own bearing leaves: text is drawn a glyph at a time, each
    // over the one before, and a rim reaching further left than the gap
    // between two letters would cover the right stroke of the letter before
    // ("Score" would read "Sccre"). Within a word the gap is dark anyway,
    // under the rim the letter before reaches across to its right.
    const int32_t ink_x = std::max(left, rim > 0 ? 1 : 0);
    const int32_t ink_y = metrics.baseline - top;
    const int32_t extent = has_ink ? ink_x + static_cast<int32_t>(bitmap.width) + std::max(shadow, across) : 0;
    // A rimmed glyph whose ink reaches past its advance (the feet of an A, the
    // arms of a V) advances to where the next box's rim, which starts after
    // that box's clear first column, leaves the ink whole.
    const double drawn = rim > 0 && has_ink ? std::max<double>(advance, ink_x + static_cast<int32_t>(bitmap.width) - 1)
                                            : advance;
    const double spaced = drawn / (1.0 + static_cast<double>(options.relative_spacing));
    // A hair below the next integer, so that 6 / 0.6 stays 10.
    const int32_t spaced_width = static_cast<int32_t>(std::ceil(spaced - 1e-4));
    glyph.box_width = static_cast<uint32_t>(std::max({spaced_width, extent, 1}));
    if (!has_ink) return glyph;

    glyph.width = static_cast<uint32_t>(extent);
    glyph.height = options.cell_height - 1;
    const int32_t ink_bottom = ink_y + static_cast<int32_t>(bitmap.rows) + std::max(shadow, rim);
    if (ink_y - rim < 0 || ink_bottom > static_cast<int32_t>(glyph.height)) ++metrics.cut_glyphs;
    glyph.argb.assign(static_cast<size_t>(glyph.width) * glyph.height, 0u);
    for (int32_t y = 0; y < static_cast<int32_t>(glyph.height); ++y) {
        for (int32_t x = 0; x < extent; ++x) {
            uint8_t ink = Coverage(bitmap, x - ink_x, y - ink_y);
            uint8_t dark = shadow > 0 ? Coverage(bitmap, x - ink_x - shadow, y - ink_y - shadow) : 0;
            // The box's first column stays clear, so that the box before
            // this one in the page, a space's say, takes none of the rim
            // into its filtered right edge.
            if (rim > 0 && x > 0) dark = std::max(dark, RimCoverage(bitmap, x - ink_x, y - ink_y, across, rim));
            glyph.argb[static_cast<size_t>(y) * glyph.width + static_cast<size_t>(x)] = InkOverShadow(ink, dark);
        }
    }
    return glyph;
}

}  // namespace

uint32_t CodePageCharacter(uint32_t code) {
    if (code >= 32 && code <= 126) return code;
    if (code >= 0x80 && code <= 0x9F) return kWindows1252High[code - 0x80];
    if (code >= 0xA0 && code <= 0xFF) return code;
    return 0;
}

bool RenderFontGlyphs(const FontRenderOptions& options, std::vector<GlyphImage>* glyphs,
                      FontRenderMetrics* metrics, std::string* error) {
    glyphs->clear();
    *metrics = FontRenderMetrics{};
    if (!(options.relative_spacing > -1.0f)) return Fail(error, "the relative spacing must be above -1");
    if (!(options.width_scale > 0.0f && options.width_scale <= 1.0f)) {
        return Fail(error, "the width scale must be above 0 and at most 1");
    }
    if (options.cell_height < 2) return Fail(error, "the cell height must be at least 2");
    FaceHolder holder;
    if (FT_Init_FreeType(&holder.library) != 0) return Fail(error, "FreeType cannot start");
    if (FT_New_Face(holder.library, options.face_path.c_str(), 0, &holder.face) != 0) {
        return Fail(error, "cannot read the font file " + options.face_path);
    }
    if (!ChooseSize(holder.face, options, metrics)) {
        return Fail(error, "a cell of " + std::to_string(options.cell_height) + " pixels is too small for " +
                               options.face_path);
    }
    // A narrowed face keeps its height and hinting; its outlines, and with
    // them the advances, are scaled across.
    FT_Matrix narrow{static_cast<FT_Fixed>(std::lround(options.width_scale * 65536.0)), 0, 0, 0x10000};
    FT_Set_Transform(holder.face, &narrow, nullptr);
    for (uint32_t code = options.first_code; code <= 255; ++code) {
        uint32_t character = CodePageCharacter(code);
        FT_UInt index = character != 0 ? FT_Get_Char_Index(holder.face, character) : 0;
        if (index == 0 || FT_Load_Glyph(holder.face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(holder.face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            glyphs->push_back(GlyphImage{});
            continue;
        }
        FT_GlyphSlot slot = holder.face->glyph;
        glyphs->push_back(RenderOne(slot->bitmap, slot->bitmap_left, slot->bitmap_top,
                                    static_cast<float>(slot->advance.x) / 64.0f, options, *metrics));
    }
    return true;
}
