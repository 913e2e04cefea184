/*
 * Encodes pictures as PCX bytes: a 128-byte header, then the rows as run-length lines. An indexed
 * picture gives one line a row and a 768-byte palette at the end; a colour picture gives a red, a
 * green and a blue line for each row and no palette. Both build their lines at the length stored
 * in the header, with zeros after the last pixel.
 */
#include "ImageWriters.h"

namespace image_writers {
namespace {

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint32_t BytesPerLine(uint32_t width, const PcxOptions& options) {
    // Rounds up to even: 5 gives 6, 6 stays 6.
    return options.odd_bytes_per_line ? width : (width + 1) & ~1u;
}

Bytes Header(uint32_t width, uint32_t height, uint32_t planes, uint32_t bytes_per_line) {
    Bytes header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    // The header stores inclusive maxima, not sizes: a width of 640 is written as 639.
    Put16(&header[8], width - 1);  // x max
    Put16(&header[10], height - 1);  // y max
    Put16(&header[12], 72);
    Put16(&header[14], 72);
    header[65] = static_cast<uint8_t>(planes);
    Put16(&header[66], bytes_per_line);
    Put16(&header[68], 1);
    return header;
}

// One scan line's runs; a run never crosses the line's end.
void EncodeLine(const uint8_t* line, uint32_t length, Bytes& out) {
    uint32_t at = 0;
    while (at < length) {
        uint32_t run = 1;
        while (at + run < length && run < 63 && line[at + run] == line[at]) ++run;
        // A byte with both top bits set announces a run, its low six bits the count, hence the
        // limit of 63. So 5, 5, 5 becomes C3 05, a lone 5 stays 05, and a lone C8 must be written
        // as C1 C8.
        if (run > 1 || line[at] >= 0xC0) {
            out.push_back(static_cast<uint8_t>(0xC0 | run));
        }
        out.push_back(line[at]);
        at += run;
    }
}

}  // namespace

Bytes WritePcx(const IndexedPicture& picture, const PcxOptions& options) {
    const uint32_t line_bytes = BytesPerLine(picture.width, options);
    Bytes out = Header(picture.width, picture.height, 1, line_bytes);
    Bytes line(line_bytes, 0);
    for (uint32_t row = 0; row < picture.height; ++row) {
        for (uint32_t x = 0; x < line_bytes; ++x) {
            line[x] = x < picture.width ? picture.indices[size_t{row} * picture.width + x] : 0;
        }
        EncodeLine(line.data(), line_bytes, out);
    }
    if (options.palette_marker) out.push_back(12);
    Bytes palette = picture.palette;
    palette.resize(768, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

Bytes WritePcx(const RgbPicture& picture, const PcxOptions& options) {
    const uint32_t line_bytes = BytesPerLine(picture.width, options);
    Bytes out = Header(picture.width, picture.height, 3, line_bytes);
    const uint32_t bytes = picture.bits / 8;
    const uint32_t first = bytes == 4 ? 1 : 0;  // 32-bit pictures lose their alpha
    Bytes line(line_bytes, 0);
    for (uint32_t row = 0; row < picture.height; ++row) {
        for (uint32_t plane = 0; plane < 3; ++plane) {
            for (uint32_t x = 0; x < line_bytes; ++x) {
                line[x] = x < picture.width
                              ? picture.pixels[(size_t{row} * picture.width + x) * bytes + first + plane]
                              : 0;
            }
            EncodeLine(line.data(), line_bytes, out);
        }
    }
    return out;
}

}  // namespace image_writers
