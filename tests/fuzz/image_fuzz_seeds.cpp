// image_fuzz_seeds FOLDER: writes the seed inputs of one image reader's fuzz
// target (IMAGE_FORMAT 0 GIF, 1 PCX, 2 TGA) with the image writers: several
// sizes and every writer option.
#include <cstdio>
#include <string>

#include "ImageWriters.h"

using namespace image_writers;

namespace {

// A linear congruential step modulo 2^32. The shift drops the low eight bits, which repeat with
// very short periods, so callers keep bits 8 to 15 when they cast to a byte. A fixed start state
// makes each run write the same seeds.
uint32_t Noise(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// Runs of three noisy pixels alternate with three taken from the counter: i = 0 to 2 are noise, 3
// to 5 are i itself. The mask keeps each index below 1 << bits, so it stays inside the palette of
// 3 << bits bytes (768 at 8 bits).
IndexedPicture Indexed(uint32_t width, uint32_t height, uint32_t bits, uint32_t seed) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    for (uint32_t i = 0; i < width * height; ++i) {
        picture.indices.push_back(static_cast<uint8_t>(((i / 3) % 2 ? i : Noise(&seed)) & ((1u << bits) - 1)));
    }
    for (uint32_t i = 0; i < (3u << bits); ++i) picture.palette.push_back(static_cast<uint8_t>(Noise(&seed)));
    return picture;
}

RgbPicture Rgb(uint32_t width, uint32_t height, uint32_t bits, uint32_t seed) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    // Eight noise bytes, then eight of 0xC7. At 24 bits bytes 8 to 15 cover pixels 3 and 4 whole,
    // at 32 bits pixels 2 and 3, so the picture holds both repeated and differing pixels.
    for (uint32_t i = 0; i < width * height * (bits / 8); ++i) {
        picture.pixels.push_back(static_cast<uint8_t>((i / 8) % 2 ? 0xC7 : Noise(&seed)));
    }
    return picture;
}

const uint32_t kSizes[][2] = {{1, 1}, {3, 3}, {5, 2}, {16, 9}, {64, 40}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int count = 0;
    bool ok = true;
    const auto Seed = [&](const Bytes& bytes) {
        // WriteFile stands left of the && so that it still runs after an earlier failure; the
        // failure survives in the exit code.
        ok = WriteFile(folder + "/seed" + std::to_string(count++), bytes) && ok;
    };
    for (const auto& size : kSizes) {
        const uint32_t width = size[0], height = size[1];
        if (IMAGE_FORMAT == 0) {
            // Takes 1, 4 and 7 bits, two files each, so six GIF seeds per size.
            for (uint32_t bits = 1; bits <= 8; bits += 3) {
                GifOptions options;
                options.table_bits = bits;
                Seed(WriteGif(Indexed(width, height, bits, bits), options));
                // The same options object is changed, so table_bits carries over while the palette
                // moves from the global to the local table.
                options.global_table = false;
                options.local_table = true;
                options.version_89a = false;
                options.comment = true;
                options.graphic_control = true;
                Seed(WriteGif(Indexed(width, height, bits, bits + 9), options));
            }
        } else if (IMAGE_FORMAT == 1) {
            Seed(WritePcx(Indexed(width, height, 8, 3)));
            Seed(WritePcx(Indexed(width, height, 8, 4), PcxOptions{true, true}));
            Seed(WritePcx(Rgb(width, height, 24, 5)));
        } else {
            for (uint32_t bits : {24u, 32u}) {
                Seed(WriteTga(Rgb(width, height, bits, bits), TgaOptions{false, false, ""}));
                Seed(WriteTga(Rgb(width, height, bits, bits + 1), TgaOptions{true, true, "id"}));
            }
        }
    }
    return ok ? 0 : 1;
}
