// Whether a text reads over the picture it is drawn on, measured on captured
// frames. A screen is captured four times from runs that differ only in
// their pictures of letters: the real ones, blank ones (the same glyph boxes,
// no ink), and two ink masks (the same boxes, opaque where a glyph's own ink
// covers at least half a texel, nothing elsewhere: no rim, no shadow), one
// white and one black. The masks differ by the ink's cover of a pixel times
// the text's colour, over any ground: the glyph pixels, those the letters'
// ink covers at least half, are where they differ by at least half as much
// as where the ink covers a pixel whole. The blank run shows the screen
// without its texts; where the real run differs from it lies all the text
// draws (ink, rim, shadow). The contrast of a text is the ratio of the mean
// relative luminance of its glyph pixels and that of the pixels within two
// pixels of them, as the web's contrast formula takes it.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "engine/images/Image.h"
#include "support/FramePixels.h"
#include "support/ProgramRun.h"

namespace test_support {

// The relative luminance of a colour 0xRRGGBB.
inline double RelativeLuminance(uint32_t rgb) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Red(rgb)) + 0.7152 * linear(Green(rgb)) + 0.0722 * linear(Blue(rgb));
}

// The contrast ratio of two luminances, 1 to 21.
inline double ContrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A picture's texel 0xAARRGGBB blended by its alpha over a ground 0xRRGGBB.
inline uint32_t SourceOver(uint32_t argb, uint32_t ground) {
    const double alpha = double(argb >> 24) / 255.0;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double over = double((argb >> shift) & 0xFF), under = double((ground >> shift) & 0xFF);
        out |= uint32_t(std::lround(under + (over - under) * alpha)) << shift;
    }
    return out;
}

// The largest difference of two colours' channels.
inline int LargestChannelDifference(uint32_t a, uint32_t b) {
    return std::max({std::abs(Red(a) - Red(b)), std::abs(Green(a) - Green(b)), std::abs(Blue(a) - Blue(b))});
}

// A rectangle in pixels: [left, right) x [top, bottom).
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
// The pixels whose centres lie in the rectangle given in fractions of a
// width x height screen.
inline PixelRect RectOfFractions(float x, float y, float w, float h, uint32_t width, uint32_t height) {
    auto pixel = [](float f, uint32_t size) { return int(std::lround(f * float(size))); };
    return {pixel(x, width), pixel(y, height), pixel(x + w, width), pixel(y + h, height)};
}

// What a text showed in one screen's three captures.
struct TextReading {
    int glyph_pixels = 0;
    int glyphs_outside = 0;  // of them, outside its frame
    double contrast = 0.0;
    int drawn_pixels = 0;    // pixels the text changed
    int drawn_outside = 0;   // of them, outside its frame and the rim's reach past it
};

// The runs' captures of one screen.
template <class Frame>
struct TextCaptures {
    const Frame& real;
    const Frame& blank;
    const Frame& white_ink;
    const Frame& black_ink;
};

// How much brighter the white mask's pixel is than the black one's, in the
// sum of its channels: the ink's cover of the pixel times the text's colour.
template <class Frame>
int InkDifference(const TextCaptures<Frame>& captures, int x, int y) {
    return Brightness(captures.white_ink.At(uint32_t(x), uint32_t(y))) -
           Brightness(captures.black_ink.At(uint32_t(x), uint32_t(y)));
}

// A glyph pixel is at least half covered by the letters' ink: its ink
// difference is at least half the largest in the text's place, where the
// ink covers a pixel whole (the text's colour, whatever it is), and more
// than the least a text shows. A drawn pixel differs by more than
// kDrawnTolerance in some channel between the real and the blank capture.
constexpr int kLeastInkDifference = 48;
constexpr int kDrawnTolerance = 24;

// Reads the text whose glyphs lie in `search`, which must lie inside
// `frame`; its rim may reach `rim_reach` pixels past the frame. The
// surroundings are taken over the whole screen but never include a glyph
// pixel of any text.
template <class Frame>
TextReading ReadText(const TextCaptures<Frame>& captures, const PixelRect& search, const PixelRect& frame,
                     int rim_reach = 0) {
    TextReading reading;
    const Frame& real = captures.real;
    const int width = int(real.width), height = int(real.height);
    int whole = 0;
    for (int y = std::max(search.top, 0); y < std::min(search.bottom, height); ++y) {
        for (int x = std::max(search.left, 0); x < std::min(search.right, width); ++x) {
            whole = std::max(whole, InkDifference(captures, x, y));
        }
    }
    const int half = std::max(whole / 2, kLeastInkDifference);
    auto glyph = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && InkDifference(captures, x, y) >= half;
    };
    std::vector<uint8_t> around(size_t(width) * size_t(height), 0);
    double glyph_sum = 0.0;
    for (int y = std::max(search.top, 0); y < std::min(search.bottom, height); ++y) {
        for (int x = std::max(search.left, 0); x < std::min(search.right, width); ++x) {
            if (!glyph(x, y)) continue;
            ++reading.glyph_pixels;
            if (!frame.Holds(x, y)) ++reading.glyphs_outside;
            glyph_sum += RelativeLuminance(real.At(uint32_t(x), uint32_t(y)));
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    if (dx * dx + dy * dy > 4 + 1) continue;  // the pixels within two
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height) around[size_t(ny) * width + nx] = 1;
                }
            }
        }
    }
    double around_sum = 0.0;
    int around_count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!around[size_t(y) * width + x] || glyph(x, y)) continue;
            around_sum += RelativeLuminance(real.At(uint32_t(x), uint32_t(y)));
            ++around_count;
        }
    }
    if (reading.glyph_pixels > 0 && around_count > 0) {
        reading.contrast = ContrastRatio(glyph_sum / reading.glyph_pixels, around_sum / around_count);
    }
    // What the text drew: the search area and a margin for its rim.
    const PixelRect reach{frame.left - rim_reach, frame.top - rim_reach, frame.right + rim_reach,
                          frame.bottom + rim_reach};
    const int margin = 4 + rim_reach;
    for (int y = std::max(search.top - margin, 0); y < std::min(search.bottom + margin, height); ++y) {
        for (int x = std::max(search.left - margin, 0); x < std::min(search.right + margin, width); ++x) {
            const uint32_t drawn = real.At(uint32_t(x), uint32_t(y));
            if (ChannelsNear(drawn, captures.blank.At(uint32_t(x), uint32_t(y)), kDrawnTolerance)) continue;
            ++reading.drawn_pixels;
            if (!reach.Holds(x, y)) ++reading.drawn_outside;
        }
    }
    return reading;
}

// Whether every folder on the way to `relative` is a real folder of the
// run's own, not a link into the game folder.
inline bool LiesInRealFolders(const LinkedGameFolder& folder, const std::string& relative) {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        struct ::stat st;
        if (::lstat(folder.Path(relative.substr(0, slash)).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// The variants of a font's page, or of a picture with painted labels.
enum class LetterVariant { Blank, WhiteInk, BlackInk };
constexpr LetterVariant kLetterVariants[] = {LetterVariant::Blank, LetterVariant::WhiteInk, LetterVariant::BlackInk};
inline const char* VariantName(LetterVariant variant) {
    switch (variant) {
    case LetterVariant::Blank: return "blank";
    case LetterVariant::WhiteInk: return "white mask";
    case LetterVariant::BlackInk: return "black mask";
    }
    return "";
}

// The ink a page texel carries, 0..1: the page's colour is the share of the
// white ink in the texel's alpha (over its dark rim or shadow).
inline double InkCoverage(const uint8_t* argb) { return argb[0] / 255.0 * (argb[1] / 255.0); }

// Writes the variant of the game folder's 32-bit picture `relative` into the
// run's folder under the same name (its folder must be a real one, see
// LinkedGameFolder::MakeRealFolder). A font page keeps the marker rows at
// the top of its cells of `cell_height` pixels; 0 for a picture, whose
// labels are the texels within 40 per channel of `label` (0xRRGGBB).
inline bool WriteLetterVariant(const LinkedGameFolder& folder, const std::string& relative, LetterVariant variant,
                               uint32_t cell_height, uint32_t label = 0) {
    const std::string source = BuiltGameFolder() + "/" + relative;
    std::unique_ptr<Image> image(Image::FromFile(source.c_str()));
    uint32_t width = 0, height = 0;
    if (!image) return false;
    image->GetSize(&width, &height);
    if (image->GetBitsPerPixel() != 32 || width == 0) return false;
    image_writers::RgbPicture out;
    out.width = width;
    out.height = height;
    out.bits = 32;
    out.pixels.assign(image->GetPixels(), image->GetPixels() + size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        if (cell_height != 0 && y % cell_height == 0) continue;  // the glyph boxes' markers
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &out.pixels[(size_t(y) * width + x) * 4];
            bool ink = false;
            if (cell_height != 0) {
                ink = InkCoverage(p) >= 0.5;
            } else {
                const uint32_t rgb = uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
                ink = p[0] >= 128 && ChannelsNear(rgb, label, 40);
            }
            // A picture's variants are opaque black but for the white
            // mask's labels, so that nothing drawn under them shows.
            const bool opaque = cell_height == 0 || (variant != LetterVariant::Blank && ink);
            const uint8_t level = ink && variant == LetterVariant::WhiteInk ? 255 : 0;
            p[0] = opaque ? 255 : 0;
            p[1] = p[2] = p[3] = level;
        }
    }
    // The folder's entry is a link to the game folder's file: never write
    // through it, nor through a linked folder on the way to it.
    if (!LiesInRealFolders(folder, relative)) return false;
    const std::string path = folder.Path(relative);
    std::remove(path.c_str());
    return image_writers::WriteFile(path, image_writers::WriteTga(out));
}

// Runs the program in the folder with these options, capturing the frames
// numbered, and keeps them by number. False, with what went wrong in
// *error, when the run did not end well or a frame of the size is missing.
inline bool CaptureReadingFrames(const LinkedGameFolder& folder, ProgramRunOptions options,
                                 const std::vector<uint32_t>& numbers, uint32_t width, uint32_t height,
                                 std::map<uint32_t, CapturedFrame>* frames, std::string* error) {
    options.capture_frames.clear();
    for (uint32_t number : numbers) {
        options.capture_frames += (options.capture_frames.empty() ? "" : ",") + std::to_string(number);
    }
    const ProgramRunResult run = RunProgram(folder, options);
    if (!run.ended || run.sanitizer_report) {
        *error = "the run did not end well: " + run.error_output;
        return false;
    }
    for (uint32_t number : numbers) {
        CapturedFrame frame = run.Frame(number);
        if (!frame.Ok() || frame.width != width || frame.height != height) {
            *error = "no frame " + std::to_string(number);
            return false;
        }
        (*frames)[number] = std::move(frame);
    }
    return true;
}

}  // namespace test_support
