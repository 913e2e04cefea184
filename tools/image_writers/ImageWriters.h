// Writers of the three picture formats the engine reads. Pictures are given
// in the engine's in-memory layout: rows top to bottom; 24 bits red, green,
// blue; 32 bits alpha, red, green, blue; paletted one index byte a pixel
// with RGB triplets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_writers {

using Bytes = std::vector<uint8_t>;

struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 24;  // 24 or 32
    Bytes pixels;
};

struct IndexedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes indices;
    Bytes palette;  // RGB triplets, at most 256
};

struct TgaOptions {
    bool run_length = false;  // type 10, else type 2
    bool top_down = false;    // descriptor bit 5
    std::string id;           // the image ID field, at most 255 bytes
};

struct PcxOptions {
    // Bytes per line is the width padded to even; this keeps an odd width.
    bool odd_bytes_per_line = false;
    bool palette_marker = true;  // the 0x0C before a one-plane palette
};

struct GifOptions {
    uint32_t table_bits = 8;  // 1..8
    bool global_table = true;
    bool local_table = false;
    bool version_89a = true;
    bool comment = false;          // a comment extension before the image
    bool graphic_control = false;  // a graphic control extension
    bool interlaced_flag = false;  // only the flag: rows stay in order
    uint32_t min_code_size = 0;    // 0: max(2, table bits)
};

Bytes WriteTga(const RgbPicture& picture, const TgaOptions& options = {});
// One plane with its 256-entry palette (missing entries black).
Bytes WritePcx(const IndexedPicture& picture, const PcxOptions& options = {});
// Three planes of a 24-bit picture.
Bytes WritePcx(const RgbPicture& picture, const PcxOptions& options = {});
Bytes WriteGif(const IndexedPicture& picture, const GifOptions& options = {});
// The LZW data of a GIF: the minimum code size byte, the sub-blocks and
// their terminator.
Bytes EncodeGifLzw(const Bytes& indices, uint32_t min_code_size);

// A picture whose index is the value (alpha images, heightmaps, type
// images), with a grey palette of 256 entries.
IndexedPicture GreyPicture(uint32_t width, uint32_t height, const Bytes& values);

bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace image_writers
