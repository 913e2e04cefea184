/*
 * Writes a 24- or 32-bit picture as TGA bytes: an 18-byte header, the ID text and the pixels,
 * plain or run-length packed. The pixels are first put into file channel and row order in one
 * buffer, and packing reads only that buffer, so both forms decode to the same picture.
 */
#include <cstring>

#include "ImageWriters.h"

namespace image_writers {
namespace {

void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The pixel in file order: blue, green, red (, alpha).
void FilePixel(const RgbPicture& picture, size_t index, uint8_t* out) {
    const uint8_t* in = picture.pixels.data() + index * (picture.bits / 8);
    if (picture.bits == 24) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    } else {
        out[0] = in[3];
        out[1] = in[2];
        out[2] = in[1];
        out[3] = in[0];
    }
}

}  // namespace

Bytes WriteTga(const RgbPicture& picture, const TgaOptions& options) {
    const uint32_t bytes = picture.bits / 8;
    Bytes out;
    out.push_back(static_cast<uint8_t>(options.id.size()));
    out.push_back(0);  // no colour map
    out.push_back(options.run_length ? 10 : 2);
    // Five bytes of colour map fields and four of origin.
    out.insert(out.end(), 9, 0);  // colour map fields, x and y origin
    Put16(out, picture.width);
    Put16(out, picture.height);
    out.push_back(static_cast<uint8_t>(picture.bits));
    // Conforming 32-bit files give their 8 alpha bits.
    out.push_back(static_cast<uint8_t>((options.top_down ? 0x20 : 0) | (picture.bits == 32 ? 8 : 0)));
    out.insert(out.end(), options.id.begin(), options.id.end());

    // Pixels in file order, rows top-down or bottom-up; runs may cross rows.
    Bytes data(size_t{picture.width} * picture.height * bytes);
    for (uint32_t row = 0; row < picture.height; ++row) {
        // Bottom-up files start with the lowest row: of 3 rows, row 0 lands in file row 2.
        const uint32_t file_row = options.top_down ? row : picture.height - 1 - row;
        for (uint32_t x = 0; x < picture.width; ++x) {
            FilePixel(picture, size_t{row} * picture.width + x,
                      data.data() + (size_t{file_row} * picture.width + x) * bytes);
        }
    }
    if (!options.run_length) {
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    const size_t count = data.size() / bytes;
    const auto Same = [&](size_t a, size_t b) { return memcmp(&data[a * bytes], &data[b * bytes], bytes) == 0; };
    size_t at = 0;
    while (at < count) {
        size_t run = 1;
        while (at + run < count && run < 128 && Same(at, at + run)) ++run;
        if (run > 1) {
            // The high bit marks a run and the low seven bits hold the count less one, hence the
            // limit of 128. Five equal pixels become 0x84 and one pixel.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), data.begin() + at * bytes, data.begin() + (at + 1) * bytes);
            at += run;
            continue;
        }
        // A raw packet up to the next repeat.
        size_t raw = 1;
        while (at + raw < count && raw < 128 && !(at + raw + 1 < count && Same(at + raw, at + raw + 1))) ++raw;
        // For A B C C the raw packet stops before the pair: 0x01 A B, then the next pass writes
        // 0x81 C. The high bit stays clear because raw is at most 128.
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), data.begin() + at * bytes, data.begin() + (at + raw) * bytes);
        at += raw;
    }
    return out;
}

}  // namespace image_writers
