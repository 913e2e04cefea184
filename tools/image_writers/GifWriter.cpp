/*
 * Turns an indexed picture into the bytes of a GIF: signature, screen descriptor, optional colour
 * tables and extensions, one image and the trailer. The colour indices go through a dictionary LZW
 * encoder, whose codes of growing width are packed into bytes and cut into length-prefixed
 * sub-blocks. The packer has to be finished after the end code, because the last partial byte and
 * the zero-length block are written only then.
 */
#include <algorithm>
#include <unordered_map>

#include "ImageWriters.h"

namespace image_writers {
namespace {

void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Codes least significant bit first, cut into sub-blocks of at most 255.
class CodeWriter {
public:
    // At most 7 bits wait between calls, so a 12-bit code fits the 32-bit buffer easily. Codes 4,
    // 1 and 5 of 3 bits each make 0x14C: byte 0x4C goes out and one bit, a 1, stays.
    void Write(uint32_t code, uint32_t width) {
        bits_ |= code << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void Finish(Bytes& out) {
        if (count_ > 0) bytes_.push_back(static_cast<uint8_t>(bits_));
        // 600 bytes become blocks of 255, 255 and 90; the zero length after them ends the data.
        for (size_t at = 0; at < bytes_.size(); at += 255) {
            const size_t length = std::min<size_t>(255, bytes_.size() - at);
            out.push_back(static_cast<uint8_t>(length));
            out.insert(out.end(), bytes_.begin() + at, bytes_.begin() + at + length);
        }
        out.push_back(0);
    }

private:
    uint32_t bits_ = 0;
    uint32_t count_ = 0;
    Bytes bytes_;
};

void PutTable(Bytes& out, const Bytes& palette, uint32_t bits) {
    Bytes table = palette;
    // The table must have exactly 2^bits entries, as the descriptor promises: 4 bits give 48
    // bytes. A short palette is filled with black, a long one cut.
    table.resize(size_t{3} << bits, 0);
    out.insert(out.end(), table.begin(), table.end());
}

}  // namespace

Bytes EncodeGifLzw(const Bytes& indices, uint32_t min_code_size) {
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    Bytes out{static_cast<uint8_t>(min_code_size)};
    CodeWriter writer;
    std::unordered_map<uint32_t, uint32_t> table;  // (prefix << 8 | byte) -> code
    uint32_t width = min_code_size + 1;
    uint32_t next = clear + 2;
    const auto Reset = [&]() {
        table.clear();
        width = min_code_size + 1;
        next = clear + 2;
    };
    writer.Write(clear, width);
    if (!indices.empty()) {
        // The mask keeps an index below the clear code, so pixel data can't be taken for a control
        // code.
        uint32_t prefix = indices[0] & (clear - 1);
        for (size_t i = 1; i < indices.size(); ++i) {
            const uint32_t byte = indices[i] & (clear - 1);
            const auto found = table.find(prefix << 8 | byte);
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            writer.Write(prefix, width);
            // With a minimum size of 2 the first free code is 6. Giving out 6 and 7 leaves the
            // width at 3; giving out 8 raises it to 4 for the next code written.
            if (next < 4096) {
                table[prefix << 8 | byte] = next;
                // The decoder widens after it assigns this code.
                if (next == (1u << width) && width < 12) ++width;
                ++next;
            }
            // The clear code goes out at the old width, before the reset. The current byte isn't
            // lost: it starts the next prefix.
            if (next == 4096) {
                writer.Write(clear, width);
                Reset();
            }
            prefix = byte;
        }
        writer.Write(prefix, width);
    }
    writer.Write(end, width);
    writer.Finish(out);
    return out;
}

Bytes WriteGif(const IndexedPicture& picture, const GifOptions& options) {
    const uint32_t bits = std::clamp<uint32_t>(options.table_bits, 1, 8);
    Bytes out;
    const char* signature = options.version_89a ? "GIF89a" : "GIF87a";
    out.insert(out.end(), signature, signature + 6);
    Put16(out, picture.width);
    Put16(out, picture.height);
    // For 8 bits with a global table this is 0xF7: the table flag, then the colour resolution and
    // the table size, both stored less one.
    out.push_back(static_cast<uint8_t>((options.global_table ? 0x80 : 0) | ((bits - 1) << 4) | (bits - 1)));
    out.push_back(0);  // background
    out.push_back(0);  // aspect
    if (options.global_table) PutTable(out, picture.palette, bits);
    if (options.comment) {
        const char text[] = "written by the sample-data tools";
        out.insert(out.end(), {0x21, 0xFE, static_cast<uint8_t>(sizeof(text) - 1)});
        out.insert(out.end(), text, text + sizeof(text) - 1);
        out.push_back(0);
    }
    if (options.graphic_control) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});  // no transparency
    }
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, picture.width);
    Put16(out, picture.height);
    out.push_back(static_cast<uint8_t>((options.local_table ? 0x80 | (bits - 1) : 0) |
                                       (options.interlaced_flag ? 0x40 : 0)));
    if (options.local_table) PutTable(out, picture.palette, bits);
    // GIF allows no minimum below 2, even for two colours. A size given in the options is used
    // unchanged, and index bits above it are masked off.
    const uint32_t code_size = options.min_code_size ? options.min_code_size : std::max<uint32_t>(2, bits);
    const Bytes data = EncodeGifLzw(picture.indices, code_size);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
}

}  // namespace image_writers
