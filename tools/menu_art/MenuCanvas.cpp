/*
 * Draws flat shapes and text into a picture held in memory as one ARGB word per pixel, row after
 * row, and saves it as a TGA file. Cells are fractions of the picture's width and height, turned
 * into pixels at each call. Fill, Outline and FillEllipse replace pixels through Put, while Label
 * mixes its ink into what is already there through Blend, so a label has to come after its ground.
 * Pixels packs the words into bytes, which WriteTga hands to the image writer.
 */
#include "MenuCanvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "FontRenderer.h"
#include "ImageWriters.h"

namespace menu_art {

namespace {

// The glyphs of the label face at one size, rendered once per run.
const std::vector<GlyphImage>* LabelGlyphs(uint32_t pixel_height) {
    // The vectors are held by pointer and never dropped, so a returned pointer stays good while
    // other sizes are added.
    static std::map<uint32_t, std::unique_ptr<std::vector<GlyphImage>>> cache;
    auto found = cache.find(pixel_height);
    if (found != cache.end()) return found->second.get();
    FontRenderOptions options;
    options.face_path = KORVALE_MENU_ART_FACE;
    options.cell_height = pixel_height + 1;  // the font layout's marker row
    // Label subtracts the same 32 to find a character's glyph; the two must change together.
    options.first_code = 32;
    auto glyphs = std::make_unique<std::vector<GlyphImage>>();
    FontRenderMetrics metrics;
    std::string error;
    // A failure is not cached, so the next call for this size tries again.
    if (!RenderFontGlyphs(options, glyphs.get(), &metrics, &error)) return nullptr;
    return (cache[pixel_height] = std::move(glyphs)).get();
}

uint8_t Channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }

}  // namespace

// Widening to size_t comes before the multiplication, so that the pixel count is not cut to 32
// bits.
MenuCanvas::MenuCanvas(uint32_t width, uint32_t height, uint32_t bits, uint32_t fill)
    : width_(width), height_(height), bits_(bits), pixels_(size_t(width) * height, fill) {}

void MenuCanvas::Put(int32_t x, int32_t y, uint32_t argb) {
    // Clipping here lets shapes reach past the canvas.
    if (x < 0 || y < 0 || x >= int32_t(width_) || y >= int32_t(height_)) return;
    pixels_[size_t(y) * width_ + size_t(x)] = argb;
}

void MenuCanvas::Fill(const Cell& cell, uint32_t argb) {
    // Rounding outwards takes in each pixel the cell touches: at width 256, 0.5546 to 0.8125 is
    // 141.98 to 208, so x runs from 141 to 207. Cells that meet inside a pixel both cover it, and
    // the later one wins.
    const int32_t x0 = int32_t(std::floor(cell.left * width_)), x1 = int32_t(std::ceil(cell.right * width_));
    const int32_t y0 = int32_t(std::floor(cell.top * height_)), y1 = int32_t(std::ceil(cell.bottom * height_));
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) Put(x, y, argb);
    }
}

void MenuCanvas::Outline(const Cell& cell, uint32_t argb, uint32_t thickness) {
    const int32_t x0 = int32_t(std::floor(cell.left * width_)), x1 = int32_t(std::ceil(cell.right * width_));
    const int32_t y0 = int32_t(std::floor(cell.top * height_)), y1 = int32_t(std::ceil(cell.bottom * height_));
    const int32_t t = int32_t(thickness);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            // The rim lies inside the cell. Thickness 0 draws nothing, and one of half the cell's
            // size or more fills it.
            if (x < x0 + t || x >= x1 - t || y < y0 + t || y >= y1 - t) Put(x, y, argb);
        }
    }
}

void MenuCanvas::FillEllipse(const Cell& cell, uint32_t argb) {
    const double cx = (cell.left + cell.right) * 0.5 * width_, cy = (cell.top + cell.bottom) * 0.5 * height_;
    const double rx = (cell.right - cell.left) * 0.5 * width_, ry = (cell.bottom - cell.top) * 0.5 * height_;
    // An empty or reversed cell draws nothing, which also keeps the divisions below from a zero
    // radius.
    if (rx <= 0 || ry <= 0) return;
    for (int32_t y = int32_t(std::floor(cy - ry)); y < int32_t(std::ceil(cy + ry)); ++y) {
        for (int32_t x = int32_t(std::floor(cx - rx)); x < int32_t(std::ceil(cx + rx)); ++x) {
            // A pixel counts by its centre. In a 4 x 4 circle the corner pixel gives 0.75² + 0.75²
            // = 1.125 and stays out; its neighbour gives 0.0625 + 0.5625 and is drawn.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) Put(x, y, argb);
        }
    }
}

// Source over destination, with the destination's own alpha, so that ink on
// a transparent background keeps the ink's coverage as its alpha.
void MenuCanvas::Blend(int32_t x, int32_t y, uint32_t argb, uint8_t coverage) {
    if (x < 0 || y < 0 || x >= int32_t(width_) || y >= int32_t(height_) || coverage == 0) return;
    uint32_t& pixel = pixels_[size_t(y) * width_ + size_t(x)];
    const double a_src = Channel(argb, 24) / 255.0 * coverage / 255.0;
    // Without 32 bits no alpha is stored, so the ground counts as opaque.
    const double a_dst = bits_ == 32 ? Channel(pixel, 24) / 255.0 : 1.0;
    const double a_out = a_src + a_dst * (1.0 - a_src);
    // Clear ink on clear ground would divide by zero below.
    if (a_out <= 0.0) return;
    uint32_t out = uint32_t(std::lround(a_out * 255.0)) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Weighting by alpha keeps clear ground from tinting the ink: white at coverage 128 gives
        // 0x80FFFFFF over 0x00000000, but 0xFF808080 over opaque black.
        const double c = (Channel(argb, shift) * a_src + Channel(pixel, shift) * a_dst * (1.0 - a_src)) / a_out;
        out |= uint32_t(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
    }
    pixel = out;
}

// Centres one line of text on the cell without clipping it there; only the canvas edge cuts it.
// Returns false when the glyphs cannot be rendered.
bool MenuCanvas::Label(const Cell& cell, const std::string& text, uint32_t argb, uint32_t pixel_height,
                       LabelStrokes strokes) {
    const std::vector<GlyphImage>* glyphs = LabelGlyphs(pixel_height);
    if (!glyphs) return false;
    auto glyph_of = [&](char c) -> const GlyphImage* {
        // Through uint8_t, codes above 127 stay positive where char is signed. Characters without
        // a glyph are skipped and take no width.
        const uint32_t code = uint8_t(c);
        return code >= 32 && code - 32 < glyphs->size() ? &(*glyphs)[code - 32] : nullptr;
    };
    int32_t total = 0;
    for (char c : text) {
        if (const GlyphImage* glyph = glyph_of(c)) total += int32_t(glyph->box_width);
    }
    const double cx = (cell.left + cell.right) * 0.5 * width_, cy = (cell.top + cell.bottom) * 0.5 * height_;
    const int32_t left = int32_t(std::lround(cx - total * 0.5));
    const int32_t top = int32_t(std::lround(cy - pixel_height * 0.5));
    // Widened strokes gather the text's coverage first, over the canvas.
    std::vector<uint8_t> cover;
    if (strokes == WideStrokes) cover.assign(pixels_.size(), 0);
    auto plot = [&](int32_t x, int32_t y, uint8_t ink) {
        if (strokes == FaceStrokes) return Blend(x, y, argb, ink);
        if (x < 0 || y < 0 || x >= int32_t(width_) || y >= int32_t(height_)) return;
        uint8_t& at = cover[size_t(y) * width_ + size_t(x)];
        at = std::max(at, ink);
    };
    int32_t pen = left;
    for (char c : text) {
        const GlyphImage* glyph = glyph_of(c);
        if (!glyph) continue;
        for (uint32_t y = 0; y < glyph->height; ++y) {
            for (uint32_t x = 0; x < glyph->width; ++x) {
                // Only the glyph's alpha is used, as coverage; the colour is the caller's.
                plot(pen + int32_t(x), top + int32_t(y), uint8_t(glyph->argb[size_t(y) * glyph->width + x] >> 24));
            }
        }
        pen += int32_t(glyph->box_width);
    }
    if (strokes == FaceStrokes) return true;
    // Each texel takes the strongest of itself and its neighbours left, up
    // and up-left: a texel of any coverage spreads to a 2 x 2 block.
    for (int32_t y = int32_t(height_) - 1; y >= 0; --y) {
        // Running from the bottom right, each texel reads neighbours not yet widened. The other
        // way, one texel's ink would spread on to the canvas edge.
        for (int32_t x = int32_t(width_) - 1; x >= 0; --x) {
            auto at = [&](int32_t ax, int32_t ay) { return cover[size_t(ay) * width_ + size_t(ax)]; };
            uint8_t strongest = at(x, y);
            if (x > 0) strongest = std::max(strongest, at(x - 1, y));
            if (y > 0) strongest = std::max(strongest, at(x, y - 1));
            if (x > 0 && y > 0) strongest = std::max(strongest, at(x - 1, y - 1));
            cover[size_t(y) * width_ + size_t(x)] = strongest;
        }
    }
    // One blend per pixel, after widening, keeps soft edges from being mixed in twice.
    for (int32_t y = 0; y < int32_t(height_); ++y) {
        for (int32_t x = 0; x < int32_t(width_); ++x) Blend(x, y, argb, cover[size_t(y) * width_ + size_t(x)]);
    }
    return true;
}

// Four bytes per pixel, alpha first, at 32 bits; otherwise three, with the alpha dropped.
std::vector<uint8_t> MenuCanvas::Pixels() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels_.size() * (bits_ / 8));
    for (uint32_t argb : pixels_) {
        if (bits_ == 32) bytes.push_back(Channel(argb, 24));
        bytes.push_back(Channel(argb, 16));
        bytes.push_back(Channel(argb, 8));
        bytes.push_back(Channel(argb, 0));
    }
    return bytes;
}

bool MenuCanvas::WriteTga(const std::string& path) const {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no folder to create, and a folder that already exists is no error.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) return false;
    image_writers::RgbPicture picture;
    picture.width = width_;
    picture.height = height_;
    picture.bits = bits_;
    picture.pixels = Pixels();
    return image_writers::WriteFile(path, image_writers::WriteTga(picture));
}

}  // namespace menu_art
