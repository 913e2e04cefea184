// A picture being drawn for the menu art: ARGB pixels, rows top to bottom,
// with rectangles given in texture coordinates (0..1 of the picture, v down)
// as the programs give their cells, and labels painted from a TrueType face.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace menu_art {

// A rectangle in texture coordinates: left u, top v, right u, bottom v.
struct Cell {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

// How a label's strokes are painted: as the face draws them, or widened by
// one texel right and down, so that every stroke is at least two texels wide.
enum LabelStrokes { FaceStrokes, WideStrokes };

class MenuCanvas {
public:
    // Every pixel starts as `fill`; bits 24 (opaque) or 32 (with alpha).
    MenuCanvas(uint32_t width, uint32_t height, uint32_t bits, uint32_t fill = 0);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Bits() const { return bits_; }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels_[size_t(y) * width_ + x]; }
    void Put(int32_t x, int32_t y, uint32_t argb);

    // The pixels a cell covers: from floor(left * width) up to, not
    // including, ceil(right * width) (the same for v), so that a cell always
    // holds the texels its u, v span touches.
    void Fill(const Cell& cell, uint32_t argb);
    // A border of `thickness` pixels just inside the cell.
    void Outline(const Cell& cell, uint32_t argb, uint32_t thickness);
    // Pixels whose centre lies inside the ellipse inscribed in the cell.
    void FillEllipse(const Cell& cell, uint32_t argb);
    // Blends `argb` over the pixel by the coverage 0..255.
    void Blend(int32_t x, int32_t y, uint32_t argb, uint8_t coverage);

    // Paints `text` centred in the cell, `pixel_height` pixels high (the
    // face's ascender to descender), in `argb`. False when the face cannot
    // be read.
    bool Label(const Cell& cell, const std::string& text, uint32_t argb, uint32_t pixel_height,
               LabelStrokes strokes = FaceStrokes);

    // The pixels in the image writers' layout.
    std::vector<uint8_t> Pixels() const;
    // Writes a TGA of the canvas's bits; creates the folders. False on failure.
    bool WriteTga(const std::string& path) const;

private:
    uint32_t width_;
    uint32_t height_;
    uint32_t bits_;
    std::vector<uint32_t> pixels_;
};

}  // namespace menu_art
