// The GIF, PCX and TGA readers over writer-made files: what they read, what
// they refuse, and that nothing they are given makes them overrun.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

#include "engine/shell/FileHelpers.h"
#include "image_test_support.h"

namespace image_tests {
namespace {

using image_writers::GifOptions;
using image_writers::PcxOptions;
using image_writers::TgaOptions;

// An encoded file with the picture expected from it. The name has to begin with gif, pcx or tga,
// because later tests pick the matching reader by that prefix.
struct Fixture {
    std::string name;
    Bytes file;
    uint32_t width, height;
    uint8_t bits;
    Bytes pixels;
    Bytes palette;  // empty for true colour
};

Bytes PaddedPalette(const Bytes& palette, size_t bytes) {
    Bytes padded = palette;
    // Entries the picture does not define are expected as zeros.
    padded.resize(bytes, 0);
    return padded;
}

Fixture GifFixture(const std::string& name, const IndexedPicture& picture, const GifOptions& options) {
    const uint32_t bits = options.table_bits;
    const bool any_table = options.global_table || options.local_table;
    // The expected depth comes from the table size, not from the indices. Without any table the
    // palette is still expected at full size but zeroed: 2 bits give 3 << 2 = 12 zero bytes.
    return {name, image_writers::WriteGif(picture, options), picture.width, picture.height,
            static_cast<uint8_t>(bits), picture.indices,
            any_table ? PaddedPalette(picture.palette, size_t{3} << bits) : Bytes(size_t{3} << bits, 0)};
}

// True-colour files must leave the image without a palette, hence the empty last member.
Fixture TgaFixture(const std::string& name, const RgbPicture& picture, const TgaOptions& options) {
    return {name,           image_writers::WriteTga(picture, options), picture.width, picture.height,
            static_cast<uint8_t>(picture.bits), picture.pixels, {}};
}

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> fixtures;
    // Goes through the table sizes from 2 to 256 colours, once with a global table and once with a
    // local one under the older 87a signature.
    for (uint32_t bits = 1; bits <= 8; ++bits) {
        GifOptions global;
        global.table_bits = bits;
        fixtures.push_back(GifFixture("gif_global_" + std::to_string(bits), IndexedNoise(13, 7, bits, bits), global));
        // Copied from the global options so that the depth carries over and only the table's place
        // and the version differ.
        GifOptions local = global;
        local.global_table = false;
        local.local_table = true;
        local.version_89a = false;
        fixtures.push_back(GifFixture("gif_local_87a_" + std::to_string(bits), IndexedNoise(9, 11, bits, 50 + bits),
                                      local));
    }
    GifOptions extensions;
    extensions.table_bits = 4;
    extensions.comment = true;
    extensions.graphic_control = true;
    fixtures.push_back(GifFixture("gif_extensions", IndexedNoise(20, 3, 4, 3, true), extensions));
    GifOptions no_table;
    no_table.table_bits = 2;
    no_table.global_table = false;
    fixtures.push_back(GifFixture("gif_no_table", IndexedNoise(4, 4, 2, 9), no_table));
    // Enough noise to fill the code table several times over.
    fixtures.push_back(GifFixture("gif_table_filling", IndexedNoise(160, 120, 8, 77), GifOptions{}));
    fixtures.push_back(GifFixture("gif_runs", IndexedNoise(300, 40, 3, 5, true), GifOptions{3}));

    const IndexedPicture indexed = IndexedNoise(6, 5, 8, 21, true);
    fixtures.push_back({"pcx_one_plane", image_writers::WritePcx(indexed), 6, 5, 8, indexed.indices,
                        PaddedPalette(indexed.palette, 768)});
    const RgbPicture rgb = RgbStripes(8, 6, 24);
    fixtures.push_back({"pcx_three_planes", image_writers::WritePcx(rgb), 8, 6, 24, rgb.pixels, {}});
    // An odd width is padded to even bytes per line: the width gains the
    // padding column.
    const IndexedPicture odd = IndexedNoise(5, 3, 8, 4);
    Bytes padded_odd;
    // Copies five indices per row and adds one zero, giving the six columns the reader is expected
    // to report.
    for (uint32_t row = 0; row < 3; ++row) {
        padded_odd.insert(padded_odd.end(), odd.indices.begin() + row * 5, odd.indices.begin() + row * 5 + 5);
        padded_odd.push_back(0);
    }
    fixtures.push_back({"pcx_odd_width", image_writers::WritePcx(odd), 6, 3, 8, padded_odd,
                        PaddedPalette(odd.palette, 768)});
    // The same picture with five bytes per line stays five wide: the expected width follows the
    // bytes per line.
    PcxOptions odd_line;
    odd_line.odd_bytes_per_line = true;
    fixtures.push_back({"pcx_odd_bytes_per_line", image_writers::WritePcx(odd, odd_line), 5, 3, 8, odd.indices,
                        PaddedPalette(odd.palette, 768)});

    // Eight files: both depths, raw and packed, bottom-up and top-down. The expected pixels are
    // the same whichever row order the file uses.
    for (uint32_t bits : {24u, 32u}) {
        for (bool run_length : {false, true}) {
            for (bool top_down : {false, true}) {
                TgaOptions options;
                options.run_length = run_length;
                options.top_down = top_down;
                const std::string name = "tga_" + std::to_string(bits) + (run_length ? "_rle" : "_raw") +
                                         (top_down ? "_top_down" : "_bottom_up");
                fixtures.push_back(TgaFixture(name, RgbStripes(7, 5, bits), options));
            }
        }
    }
    TgaOptions with_id;
    with_id.id = "an image ID field";
    fixtures.push_back(TgaFixture("tga_id_field", RgbNoise(3, 4, 24, 8), with_id));
    // Runs of more than 128 pixels that cross rows.
    RgbPicture flat = RgbNoise(100, 4, 32, 1);
    // The first 300 of the 400 pixels become 0, 60, 120, 180, which is three full rows of 100. A
    // TGA packet holds at most 128 pixels, so the run needs at least three packets; the last row
    // stays noise.
    for (size_t i = 0; i < 300 * 4; ++i) flat.pixels[i] = static_cast<uint8_t>(i % 4 * 60);
    fixtures.push_back(TgaFixture("tga_long_runs", flat, TgaOptions{true, true, ""}));
    return fixtures;
}

void ExpectPicture(const Image& image, const Fixture& fixture) {
    uint32_t width = 0, height = 0;
    image.GetSize(&width, &height);
    EXPECT_EQ(width, fixture.width);
    EXPECT_EQ(height, fixture.height);
    EXPECT_EQ(image.GetBitsPerPixel(), fixture.bits);
    // Compared as whole vectors, so a wrong length fails too.
    EXPECT_EQ(Pixels(image), fixture.pixels);
    EXPECT_EQ(Palette(image), fixture.palette);
}

void ExpectEmpty(const Image& image) {
    // Starts at 1 so that a GetSize that left its outputs alone would fail the checks for 0.
    uint32_t width = 1, height = 1;
    image.GetSize(&width, &height);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_EQ(image.GetBitsPerPixel(), 0);
}

TEST(ImageReaders, ReadWriterMadeFixtures) {
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        // A new Image for each file, so nothing from the previous one can hide a failure.
        Image image;
        ASSERT_EQ(ReadBytes(image, fixture.file), 1);
        ExpectPicture(image, fixture);
    }
}

TEST(ImageReaders, SixteenColoursGiveFourBitsAndAFortyEightBytePalette) {
    GifOptions options;
    options.table_bits = 4;
    options.global_table = false;
    options.local_table = true;
    Image image;
    // Calls ReadGif directly, without the choice of format that Read makes.
    ASSERT_EQ(ReadBytes(image, image_writers::WriteGif(IndexedNoise(5, 5, 4, 2), options), &Image::ReadGif), 1);
    EXPECT_EQ(image.GetBitsPerPixel(), 4);
    EXPECT_EQ(image.PaletteBytes(), 48u);
    // One byte per pixel, although the depth is 4 bits: 5 x 5 gives 25.
    EXPECT_EQ(Pixels(image).size(), 25u);
}

TEST(ImageReaders, LocalTableReplacesTheGlobalOne) {
    IndexedPicture picture = IndexedNoise(4, 2, 2, 3);
    // Two bits, with a global and a local table both present.
    Bytes file = image_writers::WriteGif(picture, GifOptions{2, true, true});
    // Blank out the global table: the local one must win.
    std::fill(file.begin() + 13, file.begin() + 13 + 12, 0xEE);
    Image image;
    ASSERT_EQ(ReadBytes(image, file), 1);
    // The writer's palette must come back; the 0xEE bytes would show that the global table was
    // used.
    EXPECT_EQ(Palette(image), picture.palette);
}

TEST(ImageReaders, BottomUpTgaIsFlipped) {
    RgbPicture picture = RgbNoise(2, 3, 24, 4);
    Bytes file = image_writers::WriteTga(picture, TgaOptions{});
    Image image;
    ASSERT_EQ(ReadBytes(image, file), 1);
    // The file's last row (after the 18-byte header) is the image's first.
    const Bytes last_row(file.end() - 6, file.end());
    const Bytes first = Pixels(image);
    // TGA stores blue, green, red and the image holds red, green, blue, so each pixel's three
    // bytes are swapped back before the comparison. Two pixels of 3 bytes make the six bytes of a
    // row.
    EXPECT_EQ((Bytes{first[2], first[1], first[0], first[5], first[4], first[3]}), last_row);
}

TEST(ImageReaders, EachReaderRefusesTheOtherFormatsAndRewinds) {
    const std::vector<Fixture> fixtures = Fixtures();
    const std::pair<Reader, std::string> readers[] = {
        {&Image::ReadGif, "gif"}, {&Image::ReadPcx, "pcx"}, {&Image::ReadTga, "tga"}};
    for (const Fixture& fixture : fixtures) {
        for (const auto& [reader, prefix] : readers) {
            // True when the name starts with the prefix, which skips the format the reader should
            // accept.
            if (fixture.name.rfind(prefix, 0) == 0) continue;
            SCOPED_TRACE(fixture.name + " as " + prefix);
            Image image;
            long end = -1;
            EXPECT_EQ(ReadBytes(image, fixture.file, reader, &end), 0);
            // Going back to the start is what lets the next reader try the same file.
            EXPECT_EQ(end, 0);
            ExpectEmpty(image);
        }
    }
}

// Every prefix fails cleanly, with the file back at its start, except a GIF
// cut after its pixels, which still has them all.
TEST(ImageReaders, EveryPrefixFailsCleanly) {
    for (const Fixture& fixture : Fixtures()) {
        if (fixture.file.size() > 4000) continue;  // the large GIF is covered by the fuzz target
        SCOPED_TRACE(fixture.name);
        const bool gif = fixture.name.rfind("gif", 0) == 0;
        // Runs from the empty file to one byte short of the whole. The file is read once per
        // length, so the work grows with the square of its size, which is why large files are
        // passed over above.
        for (size_t length = 0; length < fixture.file.size(); ++length) {
            const Bytes prefix(fixture.file.begin(), fixture.file.begin() + static_cast<long>(length));
            Image image;
            long end = -1;
            if (ReadBytes(image, prefix, &Image::Read, &end)) {
                // Only a GIF may succeed when cut, for example when just its trailer is missing; a
                // PCX or TGA that reads from a prefix is a failure.
                ASSERT_TRUE(gif) << "length " << length;
                ASSERT_EQ(Pixels(image), fixture.pixels) << "length " << length;
            } else {
                // Here the read was refused, so the position must be back at 0 and no partly
                // filled picture may be left behind.
                ASSERT_EQ(end, 0) << "length " << length;
                ASSERT_EQ(image.GetPixels(), nullptr);
            }
        }
    }
}

TEST(ImageReaders, ReadingStartsWhereTheFileStands) {
    const Bytes picture = image_writers::WriteTga(RgbNoise(3, 3, 24, 1));
    // Forty filler bytes come first, so a reader that jumped to the start of the file would meet
    // them instead of the TGA header.
    Bytes file(40, 0x2C);
    file.insert(file.end(), picture.begin(), picture.end());
    MemoryFile memory(file);
    fseek(memory.file, 40, SEEK_SET);
    Image image;
    ASSERT_EQ(image.Read(memory.file), 1);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);

    Bytes foreign(60, 0x21);
    MemoryFile other(foreign);
    // A start other than 0 tells going back to the starting position apart from a plain rewind.
    fseek(other.file, 7, SEEK_SET);
    EXPECT_EQ(image.Read(other.file), 0);
    EXPECT_EQ(ftell(other.file), 7);
    ExpectEmpty(image);
}

// --- Refused headers ---

struct Damage {
    std::string name;
    Bytes file;
};

// Takes the file by value, so the good original stays usable for the next case. The bytes
// overwrite what is there, and offset plus count must stay within the file.
Bytes With(Bytes file, size_t offset, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(offset));
    return file;
}

TEST(ImageReaders, MalformedHeadersAreRefused) {
    const Bytes tga = image_writers::WriteTga(RgbNoise(4, 4, 24, 1));
    const Bytes pcx = image_writers::WritePcx(IndexedNoise(4, 4, 8, 1));
    const Bytes gif = image_writers::WriteGif(IndexedNoise(4, 4, 2, 1), GifOptions{2});
    GifOptions interlaced;
    interlaced.interlaced_flag = true;
    Bytes no_marker = pcx;
    // The palette's marker byte, 12, stands before the 768 palette bytes and so 769 from the end.
    no_marker[no_marker.size() - 769] = 11;
    // The 4-colour table takes 4 x 3 = 12 bytes, which puts the code size at offset 35.
    const size_t gif_code_size = 13 + 12 + 10;  // header, table, descriptor
    // Most cases change one field of a file that otherwise reads well, so the refusal can be put
    // down to that field. Sizes are little-endian: 0x01, 0x40 is 0x4001, or 16385. For "pcx ymax
    // below ymin" only ymin is raised to 9, above the last row of a picture 4 high.
    const Damage cases[] = {
        {"empty", {}},
        {"foreign", Bytes(300, 0x41)},
        {"tga colour map", With(tga, 1, {1})},
        {"tga type 3", With(tga, 2, {3})},
        {"tga type 1", With(tga, 2, {1})},
        {"tga 16 bits", With(tga, 16, {16})},
        {"tga width 0", With(tga, 12, {0, 0})},
        {"tga height 0", With(tga, 14, {0, 0})},
        {"tga 65535 square", With(tga, 12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"tga width 16385", With(tga, 12, {0x01, 0x40})},
        {"pcx manufacturer", With(pcx, 0, {11})},
        {"pcx version", With(pcx, 1, {3})},
        {"pcx encoding", With(pcx, 2, {0})},
        {"pcx 4 bits", With(pcx, 3, {4})},
        {"pcx two planes", With(pcx, 65, {2})},
        {"pcx ymax below ymin", With(pcx, 6, {9, 0})},
        {"pcx bytes per line 0", With(pcx, 66, {0, 0})},
        {"pcx 65535 square", With(With(pcx, 66, {0xFF, 0xFF}), 10, {0xFF, 0xFF})},
        {"pcx missing 0x0c", no_marker},
        {"pcx short palette", Bytes(pcx.begin(), pcx.end() - 1)},
        {"gif signature", With(gif, 0, {'J'})},
        {"gif trailer before image", With(gif, 13 + 12, {0x3B})},
        {"gif interlaced", image_writers::WriteGif(IndexedNoise(4, 4, 8, 1), interlaced)},
        {"gif width 0", With(gif, 13 + 12 + 5, {0, 0})},
        {"gif code size 0", With(gif, gif_code_size, {0})},
        {"gif code size 12", With(gif, gif_code_size, {12})},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        Image image;
        long end = -1;
        // Goes through Read, so none of the three readers may accept the file.
        EXPECT_EQ(ReadBytes(image, damage.file, &Image::Read, &end), 0);
        EXPECT_EQ(end, 0);
        ExpectEmpty(image);
    }
}

// --- Hostile values in valid-looking files ---

TEST(ImageReaders, GifIndicesAboveTheTableAreKept) {
    // A 2-bit table with a minimum code size of 8: indices up to 255.
    IndexedPicture picture = IndexedNoise(8, 8, 8, 3);
    // Cuts the palette to the four entries of a 2-bit table while the indices keep their full
    // range.
    picture.palette.resize(12);
    GifOptions options;
    options.table_bits = 2;
    options.min_code_size = 8;
    Image image;
    ASSERT_EQ(ReadBytes(image, image_writers::WriteGif(picture, options)), 1);
    // The depth follows the table, although the stored indices need 8 bits.
    EXPECT_EQ(image.GetBitsPerPixel(), 2);
    EXPECT_EQ(Pixels(image), picture.indices);
}

// Builds LZW data from codes written at given widths.
Bytes GifWithCodes(const std::vector<std::pair<uint32_t, uint32_t>>& codes, uint32_t width, uint32_t height) {
    Bytes file = image_writers::WriteGif(IndexedNoise(width, height, 2, 1), GifOptions{2});
    // Keeps the header, the global table and the image descriptor, 35 bytes, and drops the
    // writer's own pixel data.
    file.resize(13 + 12 + 10);
    // Minimum code size 2: codes 0 to 3 are colours, 4 clears the table, 5 ends the data, 6 is the
    // first new entry, and codes start 3 bits wide.
    file.push_back(2);
    Bytes data;
    uint32_t bits = 0, count = 0;
    for (const auto& [code, code_width] : codes) {
        // Codes are packed from the lowest bit up. For 4, 1 and 5 at 3 bits each the sum is 4 + 8
        // + 320 = 332, or 0x14C, giving the bytes 0x4C and 0x01.
        bits |= code << count;
        count += code_width;
        while (count >= 8) {
            data.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    // Writes out the last bits, with zeros filling the rest of the byte.
    if (count) data.push_back(static_cast<uint8_t>(bits));
    // There is a single sub-block with a one-byte length, so the codes may take up at most 255
    // bytes.
    file.push_back(static_cast<uint8_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    // An empty sub-block ends the pixel data, and the trailer byte follows.
    file.push_back(0);
    file.push_back(0x3B);
    return file;
}

TEST(ImageReaders, BadLzwCodesStopEarlyWithZeroPixels) {
    struct Case {
        std::string name;
        std::vector<std::pair<uint32_t, uint32_t>> codes;
        Bytes pixels;
    };
    // In "known codes", 2 after 1 creates entry 6 = {1, 2}; code 6 then outputs it and creates
    // entry 7. In "kwkwk", code 6 arrives just before its entry exists and means the previous
    // string plus its own first index, so 3 is followed by 3, 3. Code 7 is out of reach while the
    // next entry is still 6, and right after a clear only a colour code can be used.
    const Case cases[] = {
        // Assigning entry 7 widens the codes to 4 bits.
        {"known codes", {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}}, {1, 2, 1, 2, 0, 0}},
        {"kwkwk", {{4, 3}, {3, 3}, {6, 3}, {5, 3}}, {3, 3, 3, 0, 0, 0}},
        {"code above the next entry", {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}}, {1, 0, 0, 0, 0, 0}},
        {"non-root first code", {{4, 3}, {6, 3}, {1, 3}, {5, 3}}, {0, 0, 0, 0, 0, 0}},
        {"first code after a clear is output", {{1, 3}, {4, 3}, {2, 3}, {5, 3}}, {1, 2, 0, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Image image;
        // Bad codes do not make the read fail: it returns 1 and the pixels not reached stay 0.
        ASSERT_EQ(ReadBytes(image, GifWithCodes(test.codes, 3, 2)), 1);
        EXPECT_EQ(Pixels(image), test.pixels);
    }
}

// A reader stops just behind the last byte it used, however far ahead it
// buffered: here the end code's byte, with more data after it in the same
// sub-block.
TEST(ImageReaders, AGifReadStopsBehindTheEndCode) {
    std::vector<std::pair<uint32_t, uint32_t>> codes = {{4, 3}, {1, 3}, {5, 3}};
    // With the 9 bits of the three real codes this makes 169 bits, or 22 data bytes in one
    // sub-block, of which the reader may use only two.
    for (int filler = 0; filler < 20; ++filler) codes.push_back({0xA5, 8});
    const Bytes file = GifWithCodes(codes, 6, 1);
    Image image;
    long end = -1;
    ASSERT_EQ(ReadBytes(image, file, &Image::Read, &end), 1);
    EXPECT_EQ(Pixels(image), (Bytes{1, 0, 0, 0, 0, 0}));
    // 36 bytes before the sub-block's length byte; the end code's last bit
    // is in the second data byte.
    EXPECT_EQ(end, 36 + 1 + 2);
}

TEST(ImageReaders, PcxAndTgaReadsStopBehindThePicture) {
    const Bytes files[] = {
        image_writers::WritePcx(IndexedNoise(6, 5, 8, 21, true)),
        image_writers::WritePcx(RgbStripes(8, 6, 24)),
        image_writers::WriteTga(RgbStripes(7, 5, 24), TgaOptions{true, false, ""}),
        image_writers::WriteTga(RgbNoise(7, 5, 32, 2)),
    };
    for (const Bytes& picture : files) {
        Bytes file = picture;
        // The extra bytes also mean that a PCX palette cannot be found by counting back from the
        // end of the file.
        file.insert(file.end(), 300, 0x77);
        Image image;
        long end = -1;
        ASSERT_EQ(ReadBytes(image, file, &Image::Read, &end), 1);
        // The position is the full length of the original file, which for the one-plane PCX
        // includes its palette.
        EXPECT_EQ(end, static_cast<long>(picture.size()));
    }
}

// Pictures many times larger than anything read in one go come out whole.
TEST(ImageReaders, LargePicturesAreReadWhole) {
    std::vector<Fixture> large;
    large.push_back(GifFixture("gif", IndexedNoise(700, 600, 8, 5), GifOptions{}));
    const IndexedPicture indexed = IndexedNoise(1000, 700, 8, 6, true);
    large.push_back({"pcx_one_plane", image_writers::WritePcx(indexed), 1000, 700, 8, indexed.indices,
                     PaddedPalette(indexed.palette, 768)});
    const RgbPicture stripes = RgbStripes(600, 500, 24);
    large.push_back({"pcx_three_planes", image_writers::WritePcx(stripes), 600, 500, 24, stripes.pixels, {}});
    // 1024 x 1100 pixels of 4 bytes are about 4.5 million bytes of raw data.
    large.push_back(TgaFixture("tga_raw", RgbNoise(1024, 1100, 32, 7), TgaOptions{}));
    large.push_back(TgaFixture("tga_rle", RgbStripes(900, 800, 24), TgaOptions{true, false, ""}));
    for (const Fixture& fixture : large) {
        SCOPED_TRACE(fixture.name);
        Image image;
        ASSERT_EQ(ReadBytes(image, fixture.file), 1);
        ExpectPicture(image, fixture);
    }
}

// A stream that cannot tell its position (a pipe) is read without taking
// anything beyond what the reader uses: the pipe holds what a seekable file
// of the same bytes has left after the same read.
TEST(ImageReaders, APipeIsReadWithoutReadingAhead) {
    const Fixture fixture = GifFixture("gif", IndexedNoise(40, 30, 8, 8), GifOptions{});
    Bytes data = fixture.file;
    data.insert(data.end(), {'t', 'a', 'i', 'l'});
    Image seekable;
    long end = -1;
    // The seekable read serves as the reference: its end position tells how many bytes the pipe
    // read may take.
    ASSERT_EQ(ReadBytes(seekable, data, &Image::ReadGif, &end), 1);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Everything is written before anyone reads, so the data has to fit into the pipe's buffer, or
    // the write would block for good.
    ASSERT_EQ(write(ends[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    // With the write end closed, reading the remainder can reach the end of the stream instead of
    // waiting.
    close(ends[1]);
    FILE* file = fdopen(ends[0], "rb");
    ASSERT_NE(file, nullptr);
    Image image;
    ASSERT_EQ(image.ReadGif(file), 1);
    ExpectPicture(image, fixture);
    Bytes rest;
    // Continues on the same FILE, whose own buffer may already hold bytes from the pipe; only what
    // the reader took out of the stream is gone.
    for (int byte = fgetc(file); byte != EOF; byte = fgetc(file)) rest.push_back(static_cast<uint8_t>(byte));
    // The remainder is whatever the GIF has behind its end code, followed by the four extra
    // letters.
    EXPECT_EQ(rest, Bytes(data.begin() + end, data.end()));
    fclose(file);
}

TEST(ImageReaders, RunsLongerThanTheImageStopAtItsEnd) {
    // PCX: one run of 63 for a 4 x 2 image, then the palette.
    Bytes pcx = image_writers::WritePcx(IndexedNoise(4, 2, 8, 1));
    // Keeps the 128-byte header and replaces the pixel data.
    Bytes hostile(pcx.begin(), pcx.begin() + 128);
    // 0xFF is 0xC0 plus a count of 63, and 7 is the value repeated. The image takes 8 of them and
    // the other 55 are dropped.
    hostile.insert(hostile.end(), {0xFF, 0x07});
    hostile.insert(hostile.end(), pcx.end() - 769, pcx.end());
    Image image;
    ASSERT_EQ(ReadBytes(image, hostile), 1);
    EXPECT_EQ(Pixels(image), Bytes(8, 7));

    // A run crossing a row goes on in the next row.
    Bytes crossing(pcx.begin(), pcx.begin() + 128);
    // 0xC6 is a run of 6, so 1 + 6 + 1 pixels fill the 4 x 2 image; the run covers the last three
    // pixels of the first row and the first three of the second.
    crossing.insert(crossing.end(), {1, 0xC6, 9, 2});
    crossing.insert(crossing.end(), pcx.end() - 769, pcx.end());
    // Reads into the Image that still holds the previous picture, which must be replaced
    // completely.
    ASSERT_EQ(ReadBytes(image, crossing), 1);
    EXPECT_EQ(Pixels(image), (Bytes{1, 9, 9, 9, 9, 9, 9, 2}));

    // TGA: a repeat packet of 128 for a 3 x 2 image.
    Bytes tga = image_writers::WriteTga(RgbNoise(3, 2, 24, 1), TgaOptions{true, true, ""});
    // Only the 18-byte header stays; with no ID field the packets start right behind it.
    tga.resize(18);
    // 0xFF marks a repeat packet of 127 + 1 = 128 pixels, of which six fit. The colour is stored
    // as blue 1, green 2, red 3 and comes out as 3, 2, 1.
    tga.insert(tga.end(), {0xFF, 1, 2, 3});
    ASSERT_EQ(ReadBytes(image, tga), 1);
    EXPECT_EQ(Pixels(image), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}));
}

// --- Loading by name ---

class ImageLoad : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("image_load_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // The engine's messages go to a temporary file, so a test can compare the exact text.
        EngineLog = tmpfile();
    }
    void TearDown() override {
        fclose(EngineLog);
        // Cleared after closing, so that EngineLog does not keep pointing at a closed stream.
        EngineLog = nullptr;
        std::filesystem::remove_all(folder_);
    }
    std::string Path(const std::string& name) { return (folder_ / name).string(); }
    std::string Log() {
        // A stream that was just written needs a flush and a change of position before it may be
        // read. Starting from the beginning returns everything logged since SetUp.
        fflush(EngineLog);
        rewind(EngineLog);
        std::string text;
        for (int c = fgetc(EngineLog); c != EOF; c = fgetc(EngineLog)) text.push_back(static_cast<char>(c));
        return text;
    }
    std::filesystem::path folder_;
};

TEST_F(ImageLoad, ChoosesTheFormatBySignatureNotName) {
    // The name has no known image extension, so only the PCX content can lead to the right reader.
    ASSERT_TRUE(image_writers::WriteFile(Path("brakel.vkx"), image_writers::WritePcx(RgbNoise(4, 2, 24, 3))));
    Image image;
    EXPECT_EQ(image.Load(Path("brakel.vkx").c_str()), 1);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    // The resolver finds the file whatever the case of the name.
    std::unique_ptr<Image> again(Image::FromFile(Path("BRAKEL.VKX").c_str()));
    EXPECT_EQ(Pixels(*again), Pixels(image));
    // Neither load may log anything, including the one whose name differs in case.
    EXPECT_EQ(Log(), "");
}

TEST_F(ImageLoad, AnInterlacedGifIsRefusedByAllThreeWithOneReport) {
    GifOptions interlaced;
    interlaced.interlaced_flag = true;
    const std::string path = Path("interlaced.gif");
    ASSERT_TRUE(image_writers::WriteFile(path, image_writers::WriteGif(IndexedNoise(4, 4, 8, 1), interlaced)));
    Image image;
    EXPECT_EQ(image.Load(path.c_str()), 0);
    ExpectEmpty(image);
    // The log is compared whole, so a message from any single reader, or a second report, would
    // fail the test.
    EXPECT_EQ(Log(), "Can't load image file " + path + "\n");
}

TEST_F(ImageLoad, AMissingFileReportsTheOpen) {
    const std::string path = Path("missing.tga");
    Image image;
    EXPECT_EQ(image.Load(path.c_str()), 0);
    // Only the failed open is reported; the "Can't load image file" line must not follow it.
    EXPECT_EQ(Log(), "Can't open file " + path + " in mode rb\n");
}

}  // namespace
}  // namespace image_tests
