// The GIF, PCX and TGA readers. Files are untrusted: sizes are checked
// before anything is allocated, and runs never write past the image. The
// file is read through a buffer of the readers' own, and the decoding loops
// write straight into the image's rows.
#include <endian.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/shell/FileHelpers.h"
#include "engine/images/Image.h"

namespace {

uint32_t U16(const uint8_t* bytes) { return bytes[0] | (uint32_t{bytes[1]} << 8); }

// Width, height and depth within the readers' limits.
bool SizeAllowed(int64_t width, int64_t height, uint32_t bytes_per_pixel) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return false;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * bytes_per_pixel <= kMaxImageBytes;
}

// --- The readers' own buffer ---

// The file read in blocks into memory, so that the decoding loops work on
// bytes rather than on calls into a locked stream. When it goes, the file is
// left just behind the last byte the reader took, as if it had read byte by
// byte. A stream whose position cannot be told is read one byte at a time,
// so that nothing is taken from it beyond what the reader uses.
class FileBytes {
public:
    explicit FileBytes(FILE* file)
        : file_(file),
          start_(ftell(file)),
          capacity_(start_ < 0 ? 1 : kCapacity),
          buffer_(new (std::nothrow) uint8_t[capacity_]) {}
    ~FileBytes() {
        if (start_ >= 0) fseek(file_, start_ + static_cast<long>(Taken()), SEEK_SET);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // The next byte, or EOF at the end of the file.
    int Next() {
        if (at_ == end_ && !Refill()) return EOF;
        return *at_++;
    }

    // The bytes buffered now; none only at the end of the file.
    const uint8_t* Data() {
        if (at_ == end_) Refill();
        return at_;
    }
    size_t Available() const { return static_cast<size_t>(end_ - at_); }
    void Advance(size_t count) { at_ += count; }
    // Puts back the last count bytes taken; they must still be buffered.
    void GiveBack(size_t count) { at_ -= count; }

    // Exactly count bytes, false when the file ends first.
    bool Read(void* out, size_t count) {
        uint8_t* to = static_cast<uint8_t*>(out);
        while (count > 0) {
            if (at_ == end_) {
                // A long read goes straight into its destination.
                if (count >= capacity_) {
                    const size_t got = fread(to, 1, count, file_);
                    read_ += got;
                    return got == count;
                }
                if (!Refill()) return false;
            }
            const size_t part = std::min(count, Available());
            memcpy(to, at_, part);
            at_ += part;
            to += part;
            count -= part;
        }
        return true;
    }

private:
    static constexpr size_t kCapacity = size_t{64} << 10;

    // Refills an empty buffer: small blocks first, since the first reader
    // tried often gives up after its signature.
    bool Refill() {
        if (!buffer_) return false;  // out of memory: the reader fails
        const size_t wanted = std::min(capacity_, next_block_);
        next_block_ = std::min(capacity_, next_block_ * 2);
        const size_t got = fread(buffer_.get(), 1, wanted, file_);
        read_ += got;
        at_ = buffer_.get();
        end_ = at_ + got;
        return got > 0;
    }
    size_t Taken() const { return read_ - Available(); }

    FILE* file_;
    const long start_;
    const size_t capacity_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t next_block_ = 512;
    size_t read_ = 0;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
};

// --- LZW ---

constexpr int kLzwTableSize = 4096;
constexpr int kLzwMaxWidth = 12;

// Codes least significant bit first across the data sub-blocks. Four bytes
// of a sub-block are taken at once when the buffer holds them.
class CodeReader {
public:
    explicit CodeReader(FileBytes& bytes) : bytes_(bytes) {}

    enum Result { Code, EndOfData, Truncated };

    Result Read(int width, int* code) {
        while (bit_count_ < width) {
            if (block_left_ >= 4 && bytes_.Available() >= 4) {
                uint32_t word;
                memcpy(&word, bytes_.Data(), 4);
                bytes_.Advance(4);
                block_left_ -= 4;
                bits_ |= uint64_t{le32toh(word)} << bit_count_;
                bit_count_ += 32;
                continue;
            }
            if (block_left_ == 0) {
                const int length = bytes_.Next();
                if (length == EOF) return Truncated;
                if (length == 0) return EndOfData;
                block_left_ = length;
            }
            const int byte = bytes_.Next();
            if (byte == EOF) return Truncated;
            --block_left_;
            bits_ |= uint64_t{static_cast<uint8_t>(byte)} << bit_count_;
            bit_count_ += 8;
        }
        *code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        bit_count_ -= width;
        return Code;
    }

    // Hands back the whole bytes taken ahead of the last code, so that the
    // file stands where a byte-by-byte reader would have stopped. They all
    // came from the last four-byte read, and the buffer still holds them.
    void GiveBackUnused() {
        bytes_.GiveBack(static_cast<size_t>(bit_count_ / 8));
        block_left_ += bit_count_ / 8;
        bit_count_ %= 8;
    }

private:
    FileBytes& bytes_;
    uint64_t bits_ = 0;
    int bit_count_ = 0;
    int block_left_ = 0;
};

// Each table entry knows its string's length, so that a string is written
// straight into the pixels from its last byte back to its first.
class LzwDecoder {
public:
    LzwDecoder(int min_code_size, uint8_t* pixels, size_t count)
        : clear_(1 << min_code_size), min_code_size_(min_code_size), pixels_(pixels), count_(count) {
        for (int code = 0; code < clear_; ++code) {
            prefix_[code] = -1;
            suffix_[code] = static_cast<uint8_t>(code);
            first_[code] = static_cast<uint8_t>(code);
            length_[code] = 1;
        }
        Reset();
    }

    // 1 at the end code, a zero-length sub-block, the last pixel or an early
    // stop on a bad code; 0 when the file ends first.
    int Decode(CodeReader& reader) {
        for (;;) {
            int code = 0;
            if (written_ >= count_) break;
            const CodeReader::Result result = reader.Read(width_, &code);
            if (result == CodeReader::Truncated) return 0;
            if (result == CodeReader::EndOfData) return 1;
            if (code == clear_) {
                Reset();
                continue;
            }
            if (code == clear_ + 1 || !Step(code)) break;
        }
        reader.GiveBackUnused();
        return 1;
    }

private:
    void Reset() {
        width_ = min_code_size_ + 1;
        grow_at_ = 1 << width_;
        next_ = clear_ + 2;
        previous_ = -1;
    }

    // False ends decoding early: a code beyond the next free entry or a
    // non-root first code.
    bool Step(int code) {
        if (previous_ < 0) {
            if (code >= clear_) return false;
            Output(code);
            previous_ = code;
            return true;
        }
        if (code > next_ || (code == next_ && next_ >= kLzwTableSize)) return false;
        const bool known = code < next_;
        const uint8_t first = known ? first_[code] : first_[previous_];
        if (known) {
            Output(code);
        } else {
            Output(previous_);
            if (written_ < count_) pixels_[written_++] = first;
        }
        if (next_ < kLzwTableSize) {
            prefix_[next_] = static_cast<int16_t>(previous_);
            suffix_[next_] = first;
            first_[next_] = first_[previous_];
            length_[next_] = static_cast<uint16_t>(length_[previous_] + 1);
            ++next_;
            if (next_ == grow_at_ && width_ < kLzwMaxWidth) grow_at_ = 1 << ++width_;
        }
        previous_ = code;
        return true;
    }

    // The code's string, cut where the pixels end. Every prefix is a lower
    // code than its entry, so a string is never longer than the table.
    void Output(int code) {
        const size_t length = length_[code];
        const size_t room = count_ - written_;
        int at = code;
        if (length <= room) {
            uint8_t* const begin = pixels_ + written_;
            uint8_t* out = begin + length;
            do {
                *--out = suffix_[at];
                at = prefix_[at];
            } while (out != begin);
            written_ += length;
            return;
        }
        // Bytes that fall past the last pixel are walked over, not written.
        for (size_t skip = length - room; skip > 0; --skip) at = prefix_[at];
        uint8_t* out = pixels_ + count_;
        for (size_t i = 0; i < room; ++i) {
            *--out = suffix_[at];
            at = prefix_[at];
        }
        written_ = count_;
    }

    const int clear_;
    const int min_code_size_;
    uint8_t* pixels_;
    size_t count_;
    size_t written_ = 0;
    int width_ = 0;
    int grow_at_ = 0;  // the entry count that widens the codes
    int next_ = 0;
    int previous_ = -1;
    int16_t prefix_[kLzwTableSize];
    uint8_t suffix_[kLzwTableSize];
    uint8_t first_[kLzwTableSize];
    uint16_t length_[kLzwTableSize];
};

bool SkipSubBlocks(FileBytes& bytes) {
    for (;;) {
        const int length = bytes.Next();
        if (length == EOF) return false;
        if (length == 0) return true;
        uint8_t skipped[255];
        if (!bytes.Read(skipped, static_cast<size_t>(length))) return false;
    }
}

// --- Run-length streams ---

// PCX runs: a byte of 192 or more repeats the next byte (its low 6 bits)
// times, any other byte is itself. One stream runs through the whole image,
// so a run may go on past the end of the buffer it is decoded into: what is
// left of it waits for the next call.
class PcxRuns {
public:
    explicit PcxRuns(FileBytes& bytes) : bytes_(bytes) {}

    bool Decode(uint8_t* out, size_t count) {
        size_t written = TakePending(out, count);
        while (written < count) {
            // Whole runs while the buffer holds both of their bytes.
            const uint8_t* const begin = bytes_.Data();
            const uint8_t* const end = begin + bytes_.Available();
            const uint8_t* in = begin;
            while (written < count && end - in >= 2) {
                const uint8_t byte = *in++;
                if (byte < 0xC0) {
                    out[written++] = byte;
                    continue;
                }
                const uint8_t value = *in++;
                const size_t run = byte & 0x3F;
                const size_t part = std::min(run, count - written);
                memset(out + written, value, part);
                written += part;
                pending_ = run - part;
                pending_value_ = value;
            }
            bytes_.Advance(static_cast<size_t>(in - begin));
            if (written == count) break;
            // A run split by the buffer's end, or the file's end.
            const int byte = bytes_.Next();
            if (byte == EOF) return false;
            if (byte < 0xC0) {
                out[written++] = static_cast<uint8_t>(byte);
                continue;
            }
            const int value = bytes_.Next();
            if (value == EOF) return false;
            pending_ = static_cast<size_t>(byte & 0x3F);
            pending_value_ = static_cast<uint8_t>(value);
            written += TakePending(out + written, count - written);
        }
        return true;
    }

private:
    size_t TakePending(uint8_t* out, size_t count) {
        const size_t part = std::min(pending_, count);
        memset(out, pending_value_, part);
        pending_ -= part;
        return part;
    }

    FileBytes& bytes_;
    size_t pending_ = 0;
    uint8_t pending_value_ = 0;
};

// TGA pixels go straight into the image's rows: blue, green, red (, alpha)
// in the file become red, green, blue (alpha first) here, and the file's
// rows run bottom to top unless the descriptor says otherwise.
class TgaRows {
public:
    TgaRows(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bytes, bool bottom_up)
        : pixels_(pixels), row_bytes_(size_t{width} * bytes), height_(height), bytes_(bytes), bottom_up_(bottom_up) {
        StartRow();
    }

    // Pixels left in the current row (more than 0 until the image is full).
    size_t RowLeft() const { return static_cast<size_t>(row_end_ - at_) / bytes_; }

    // count file pixels (at most RowLeft()) into the row; in may be the
    // row itself.
    void Convert(const uint8_t* in, size_t count) {
        if (bytes_ == 3) {
            for (size_t i = 0; i < count; ++i, in += 3, at_ += 3) {
                const uint8_t blue = in[0], green = in[1], red = in[2];
                at_[0] = red;
                at_[1] = green;
                at_[2] = blue;
            }
        } else {
            // Blue, green, red, alpha reversed is alpha, red, green, blue.
            for (size_t i = 0; i < count; ++i, in += 4, at_ += 4) {
                uint32_t value;
                memcpy(&value, in, 4);
                value = __builtin_bswap32(value);
                memcpy(at_, &value, 4);
            }
        }
        NextRowWhenFull();
    }

    // The same file pixel count times (at most RowLeft()).
    void Repeat(const uint8_t* in, size_t count) {
        if (bytes_ == 3) {
            const uint8_t red = in[2], green = in[1], blue = in[0];
            for (size_t i = 0; i < count; ++i, at_ += 3) {
                at_[0] = red;
                at_[1] = green;
                at_[2] = blue;
            }
        } else {
            uint32_t value;
            memcpy(&value, in, 4);
            value = __builtin_bswap32(value);
            for (size_t i = 0; i < count; ++i, at_ += 4) memcpy(at_, &value, 4);
        }
        NextRowWhenFull();
    }

    // Reads count file pixels into the rows; false when the file ends first.
    bool ReadRaw(FileBytes& file, size_t count) {
        while (count > 0) {
            const size_t part = std::min(count, RowLeft());
            const size_t need = part * bytes_;
            const uint8_t* in = file.Data();
            if (file.Available() >= need) {
                Convert(in, part);
                file.Advance(need);
            } else {
                // Past the buffer: read into the row, then turn the bytes there.
                uint8_t* row = at_;
                if (!file.Read(row, need)) return false;
                Convert(row, part);
            }
            count -= part;
        }
        return true;
    }

private:
    void StartRow() {
        const uint32_t index = bottom_up_ ? height_ - 1 - row_ : row_;
        at_ = pixels_ + index * row_bytes_;
        row_end_ = at_ + row_bytes_;
    }
    void NextRowWhenFull() {
        if (at_ == row_end_ && ++row_ < height_) StartRow();
    }

    uint8_t* pixels_;
    const size_t row_bytes_;
    const uint32_t height_;
    const uint32_t bytes_;
    const bool bottom_up_;
    uint32_t row_ = 0;
    uint8_t* at_ = nullptr;
    uint8_t* row_end_ = nullptr;
};

// TGA type-10 packets over count pixels, one stream for the whole image.
bool DecodeTgaPackets(FileBytes& file, TgaRows& rows, size_t count, uint32_t bytes) {
    size_t written = 0;
    while (written < count) {
        const int header = file.Next();
        if (header == EOF) return false;
        size_t run = std::min<size_t>(static_cast<size_t>(header & 0x7F) + 1, count - written);
        written += run;
        if (!(header & 0x80)) {
            if (!rows.ReadRaw(file, run)) return false;
            continue;
        }
        uint8_t pixel[4];
        if (!file.Read(pixel, bytes)) return false;
        while (run > 0) {
            const size_t part = std::min(run, rows.RowLeft());
            rows.Repeat(pixel, part);
            run -= part;
        }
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
    FileBytes bytes(file);
    uint8_t signature[6];
    if (!bytes.Read(signature, sizeof(signature)) || memcmp(signature, "GIF", 3) != 0) return 0;
    uint8_t screen[7];
    if (!bytes.Read(screen, sizeof(screen))) return 0;
    // Without any colour table the palette stays zero.
    if (!AllocatePalette(static_cast<uint8_t>((screen[4] & 7) + 1))) return 0;
    if ((screen[4] & 0x80) && !bytes.Read(palette_, PaletteBytes())) return 0;
    for (;;) {
        const int block = bytes.Next();
        if (block == 0x2C) break;
        if (block != 0x21 || bytes.Next() == EOF || !SkipSubBlocks(bytes)) return 0;
    }
    uint8_t descriptor[9];
    if (!bytes.Read(descriptor, sizeof(descriptor))) return 0;
    const uint32_t width = U16(descriptor + 4);
    const uint32_t height = U16(descriptor + 6);
    const uint8_t packed = descriptor[8];
    if (packed & 0x40) return 0;  // interlaced pictures are not supported
    if (packed & 0x80) {
        if (!AllocatePalette(static_cast<uint8_t>((packed & 7) + 1))) return 0;
        if (!bytes.Read(palette_, PaletteBytes())) return 0;
    }
    if (!SizeAllowed(width, height, 1)) return 0;
    const int min_code_size = bytes.Next();
    if (min_code_size < 1 || min_code_size > 11) return 0;
    if (!AllocatePixels(size_t{width} * height)) return 0;
    width_ = width;
    height_ = height;
    CodeReader reader(bytes);
    auto decoder = std::make_unique<LzwDecoder>(min_code_size, pixels_, size_t{width} * height);
    return decoder->Decode(reader);
}

int Image::ReadPcxBody(FILE* file) {
    FileBytes bytes(file);
    uint8_t header[128];
    if (!bytes.Read(header, sizeof(header))) return 0;
    const uint8_t planes = header[65];
    if (header[0] != 10 || header[1] != 5 || header[2] != 1 || header[3] != 8 || (planes != 1 && planes != 3)) {
        return 0;
    }
    const int64_t width = U16(header + 66);
    const int64_t height = int64_t{U16(header + 10)} - int64_t{U16(header + 6)} + 1;
    if (!SizeAllowed(width, height, planes)) return 0;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    PcxRuns runs(bytes);
    if (planes == 1) {
        if (!AllocatePixels(count) || !runs.Decode(pixels_, count)) return 0;
        if (bytes.Next() != 12 || !AllocatePalette(8) || !bytes.Read(palette_, 768)) return 0;
        bits_ = 8;
    } else {
        // Rows of all red values, then green, then blue, interleaved here.
        const size_t row_width = static_cast<size_t>(width);
        std::unique_ptr<uint8_t[]> planar(new (std::nothrow) uint8_t[row_width * 3]);
        if (!planar || !AllocatePixels(count * 3)) return 0;
        for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
            if (!runs.Decode(planar.get(), row_width * 3)) return 0;
            const uint8_t* in = planar.get();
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
    FileBytes bytes(file);
    uint8_t header[18];
    if (!bytes.Read(header, sizeof(header))) return 0;
    const uint8_t type = header[2];
    const uint8_t depth = header[16];
    if (header[1] != 0 || (type != 2 && type != 10) || (depth != 24 && depth != 32)) return 0;
    const uint32_t width = U16(header + 12);
    const uint32_t height = U16(header + 14);
    const uint32_t pixel_bytes = depth / 8u;
    if (!SizeAllowed(width, height, pixel_bytes)) return 0;
    uint8_t id[255];
    if (!bytes.Read(id, header[0])) return 0;
    const size_t count = size_t{width} * height;
    if (!AllocatePixels(count * pixel_bytes)) return 0;
    // Without descriptor bit 5 the file's rows run bottom to top.
    TgaRows rows(pixels_, width, height, pixel_bytes, !(header[17] & 0x20));
    if (type == 2 ? !rows.ReadRaw(bytes, count) : !DecodeTgaPackets(bytes, rows, count, pixel_bytes)) return 0;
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
