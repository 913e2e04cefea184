// The GIF, PCX and TGA readers. Files are untrusted: every field is read
// byte by byte, sizes are checked before anything is allocated, and runs
// never write past the image.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/shell/FileHelpers.h"
#include "engine/images/Image.h"

namespace {

bool ReadBytes(FILE* file, void* buffer, size_t count) { return fread(buffer, 1, count, file) == count; }

int ReadByte(FILE* file) { return fgetc(file); }

uint32_t U16(const uint8_t* bytes) { return bytes[0] | (uint32_t{bytes[1]} << 8); }

// Width, height and depth within the readers' limits.
bool SizeAllowed(int64_t width, int64_t height, uint32_t bytes_per_pixel) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return false;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * bytes_per_pixel <= kMaxImageBytes;
}

// --- LZW ---

constexpr int kLzwTableSize = 4096;
constexpr int kLzwMaxWidth = 12;

// Codes least significant bit first across the data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(FILE* file) : file_(file) {}

    enum Result { Code, EndOfData, Truncated };

    Result Read(int width, int* code) {
        while (bit_count_ < width) {
            if (block_left_ == 0) {
                const int length = ReadByte(file_);
                if (length == EOF) return Truncated;
                if (length == 0) return EndOfData;
                block_left_ = length;
            }
            const int byte = ReadByte(file_);
            if (byte == EOF) return Truncated;
            --block_left_;
            bits_ |= static_cast<uint32_t>(byte) << bit_count_;
            bit_count_ += 8;
        }
        *code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        bit_count_ -= width;
        return Code;
    }

private:
    FILE* file_;
    uint32_t bits_ = 0;
    int bit_count_ = 0;
    int block_left_ = 0;
};

class LzwDecoder {
public:
    LzwDecoder(int min_code_size, uint8_t* pixels, size_t count)
        : clear_(1 << min_code_size), min_code_size_(min_code_size), pixels_(pixels), count_(count) {
        for (int code = 0; code < clear_; ++code) {
            prefix_[code] = -1;
            suffix_[code] = static_cast<uint8_t>(code);
            first_[code] = static_cast<uint8_t>(code);
        }
        Reset();
    }

    // 1 at the end code, a zero-length sub-block, the last pixel or an early
    // stop on a bad code; 0 when the file ends first.
    int Decode(CodeReader& reader) {
        for (;;) {
            if (written_ >= count_) return 1;
            int code = 0;
            const CodeReader::Result result = reader.Read(width_, &code);
            if (result == CodeReader::Truncated) return 0;
            if (result == CodeReader::EndOfData) return 1;
            if (code == clear_) {
                Reset();
                continue;
            }
            if (code == clear_ + 1) return 1;
            if (!Step(code)) return 1;
        }
    }

private:
    void Reset() {
        width_ = min_code_size_ + 1;
        next_ = clear_ + 2;
        previous_ = -1;
    }

    // False ends decoding early: a code beyond the next free entry, a
    // non-root first code, or a chain longer than the table.
    bool Step(int code) {
        if (previous_ < 0) {
            if (code >= clear_) return false;
            Output(code, -1);
            previous_ = code;
            return true;
        }
        if (code > next_ || (code == next_ && next_ >= kLzwTableSize)) return false;
        const bool known = code < next_;
        const uint8_t first = known ? first_[code] : first_[previous_];
        if (!Output(known ? code : previous_, known ? -1 : first)) return false;
        if (next_ < kLzwTableSize) {
            prefix_[next_] = static_cast<int16_t>(previous_);
            suffix_[next_] = first;
            first_[next_] = first_[previous_];
            ++next_;
            if (next_ == (1 << width_) && width_ < kLzwMaxWidth) ++width_;
        }
        previous_ = code;
        return true;
    }

    // The string of the code, then the extra byte when there is one.
    bool Output(int code, int extra) {
        int length = 0;
        for (int at = code; at >= 0; at = prefix_[at]) {
            if (length >= kLzwTableSize) return false;
            stack_[length++] = suffix_[at];
        }
        while (length > 0 && written_ < count_) pixels_[written_++] = stack_[--length];
        if (extra >= 0 && written_ < count_) pixels_[written_++] = static_cast<uint8_t>(extra);
        return true;
    }

    const int clear_;
    const int min_code_size_;
    uint8_t* pixels_;
    size_t count_;
    size_t written_ = 0;
    int width_ = 0;
    int next_ = 0;
    int previous_ = -1;
    int16_t prefix_[kLzwTableSize];
    uint8_t suffix_[kLzwTableSize];
    uint8_t first_[kLzwTableSize];
    uint8_t stack_[kLzwTableSize];
};

bool SkipSubBlocks(FILE* file) {
    for (;;) {
        const int length = ReadByte(file);
        if (length == EOF) return false;
        if (length == 0) return true;
        uint8_t skipped[255];
        if (!ReadBytes(file, skipped, static_cast<size_t>(length))) return false;
    }
}

// --- Run-length streams ---

// PCX runs over count bytes, one stream for the whole image.
bool DecodePcxRuns(FILE* file, uint8_t* out, size_t count) {
    size_t written = 0;
    while (written < count) {
        const int byte = ReadByte(file);
        if (byte == EOF) return false;
        if (byte >= 0xC0) {
            const int value = ReadByte(file);
            if (value == EOF) return false;
            const size_t run = std::min<size_t>(static_cast<size_t>(byte & 0x3F), count - written);
            memset(out + written, value, run);
            written += run;
        } else {
            out[written++] = static_cast<uint8_t>(byte);
        }
    }
    return true;
}

// TGA type-10 packets over count pixels, one stream for the whole image.
bool DecodeTgaPackets(FILE* file, uint8_t* out, size_t count, uint32_t bytes) {
    size_t written = 0;
    while (written < count) {
        const int header = ReadByte(file);
        if (header == EOF) return false;
        const size_t run = std::min<size_t>(static_cast<size_t>(header & 0x7F) + 1, count - written);
        uint8_t* at = out + written * bytes;
        if (header & 0x80) {
            if (!ReadBytes(file, at, bytes)) return false;
            for (size_t i = 1; i < run; ++i) memcpy(at + i * bytes, at, bytes);
        } else if (!ReadBytes(file, at, run * bytes)) {
            return false;
        }
        written += run;
    }
    return true;
}

}  // namespace

// Each reader frees the old picture, reads from where the file stands and,
// when it fails, leaves the image empty and the file back where it was.
int Image::ReadGif(FILE* file) {
    Free();
    const long start = ftell(file);
    if (ReadGifBody(file)) return 1;
    Free();
    fseek(file, start, SEEK_SET);
    return 0;
}

int Image::ReadPcx(FILE* file) {
    Free();
    const long start = ftell(file);
    if (ReadPcxBody(file)) return 1;
    Free();
    fseek(file, start, SEEK_SET);
    return 0;
}

int Image::ReadTga(FILE* file) {
    Free();
    const long start = ftell(file);
    if (ReadTgaBody(file)) return 1;
    Free();
    fseek(file, start, SEEK_SET);
    return 0;
}

int Image::ReadGifBody(FILE* file) {
    uint8_t signature[6];
    if (!ReadBytes(file, signature, sizeof(signature)) || memcmp(signature, "GIF", 3) != 0) return 0;
    uint8_t screen[7];
    if (!ReadBytes(file, screen, sizeof(screen))) return 0;
    // Without any colour table the palette stays zero.
    if (!AllocatePalette(static_cast<uint8_t>((screen[4] & 7) + 1))) return 0;
    if ((screen[4] & 0x80) && !ReadBytes(file, palette_, PaletteBytes())) return 0;
    for (;;) {
        const int block = ReadByte(file);
        if (block == 0x2C) break;
        if (block != 0x21 || ReadByte(file) == EOF || !SkipSubBlocks(file)) return 0;
    }
    uint8_t descriptor[9];
    if (!ReadBytes(file, descriptor, sizeof(descriptor))) return 0;
    const uint32_t width = U16(descriptor + 4);
    const uint32_t height = U16(descriptor + 6);
    const uint8_t packed = descriptor[8];
    if (packed & 0x40) return 0;  // interlaced pictures are not supported
    if (packed & 0x80) {
        if (!AllocatePalette(static_cast<uint8_t>((packed & 7) + 1))) return 0;
        if (!ReadBytes(file, palette_, PaletteBytes())) return 0;
    }
    if (!SizeAllowed(width, height, 1)) return 0;
    const int min_code_size = ReadByte(file);
    if (min_code_size < 1 || min_code_size > 11) return 0;
    if (!AllocatePixels(size_t{width} * height)) return 0;
    width_ = width;
    height_ = height;
    CodeReader reader(file);
    auto decoder = std::make_unique<LzwDecoder>(min_code_size, pixels_, size_t{width} * height);
    return decoder->Decode(reader);
}

int Image::ReadPcxBody(FILE* file) {
    uint8_t header[128];
    if (!ReadBytes(file, header, sizeof(header))) return 0;
    const uint8_t planes = header[65];
    if (header[0] != 10 || header[1] != 5 || header[2] != 1 || header[3] != 8 || (planes != 1 && planes != 3)) {
        return 0;
    }
    const int64_t width = U16(header + 66);
    const int64_t height = int64_t{U16(header + 10)} - int64_t{U16(header + 6)} + 1;
    if (!SizeAllowed(width, height, planes)) return 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (planes == 1) {
        if (!AllocatePixels(count) || !DecodePcxRuns(file, pixels_, count)) return 0;
        if (ReadByte(file) != 12 || !AllocatePalette(8) || !ReadBytes(file, palette_, 768)) return 0;
        bits_ = 8;
    } else {
        // Rows of all red values, then green, then blue, interleaved here.
        std::vector<uint8_t> planar;
        planar.resize(count * 3);
        if (!DecodePcxRuns(file, planar.data(), planar.size()) || !AllocatePixels(count * 3)) return 0;
        const size_t row_width = static_cast<size_t>(width);
        for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
            const uint8_t* in = planar.data() + row * row_width * 3;
            uint8_t* out = pixels_ + row * row_width * 3;
            for (size_t x = 0; x < row_width; ++x) {
                out[3 * x] = in[x];
                out[3 * x + 1] = in[row_width + x];
                out[3 * x + 2] = in[2 * row_width + x];
            }
        }
        bits_ = 24;
    }
    width_ = static_cast<uint32_t>(width);
    height_ = static_cast<uint32_t>(height);
    return 1;
}

int Image::ReadTgaBody(FILE* file) {
    uint8_t header[18];
    if (!ReadBytes(file, header, sizeof(header))) return 0;
    const uint8_t type = header[2];
    const uint8_t depth = header[16];
    if (header[1] != 0 || (type != 2 && type != 10) || (depth != 24 && depth != 32)) return 0;
    const uint32_t width = U16(header + 12);
    const uint32_t height = U16(header + 14);
    const uint32_t bytes = depth / 8u;
    if (!SizeAllowed(width, height, bytes)) return 0;
    uint8_t id[255];
    if (!ReadBytes(file, id, header[0])) return 0;
    const size_t count = size_t{width} * height;
    if (!AllocatePixels(count * bytes)) return 0;
    if (type == 2 ? !ReadBytes(file, pixels_, count * bytes) : !DecodeTgaPackets(file, pixels_, count, bytes)) {
        return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = pixels_ + i * bytes;
        const uint8_t blue = pixel[0], green = pixel[1], red = pixel[2];
        if (bytes == 3) {
            pixel[0] = red;
            pixel[2] = blue;
        } else {
            const uint8_t alpha = pixel[3];
            pixel[0] = alpha;
            pixel[1] = red;
            pixel[2] = green;
            pixel[3] = blue;
        }
    }
    // Without descriptor bit 5 the file's rows run bottom to top.
    if (!(header[17] & 0x20)) {
        const size_t row = size_t{width} * bytes;
        std::vector<uint8_t> swap(row);
        for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            memcpy(swap.data(), pixels_ + top * row, row);
            memcpy(pixels_ + top * row, pixels_ + bottom * row, row);
            memcpy(pixels_ + bottom * row, swap.data(), row);
        }
    }
    width_ = width;
    height_ = height;
    bits_ = depth;
    return 1;
}

int Image::Read(FILE* file) {
    const long start = ftell(file);
    if (ReadGif(file)) return 1;
    fseek(file, start, SEEK_SET);
    if (ReadPcx(file)) return 1;
    fseek(file, start, SEEK_SET);
    if (ReadTga(file)) return 1;
    fseek(file, start, SEEK_SET);
    return 0;
}

int Image::Load(const char* name) {
    FILE* file = OpenDataFile(name, "rb");
    if (!file) return 0;
    const int result = Read(file);
    if (!result) LogError("Can't load image file %s\n", name);
    CloseDataFile(&file);
    return result;
}
