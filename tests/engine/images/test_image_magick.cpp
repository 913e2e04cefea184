// Our readers against ImageMagick's convert, pixel for pixel, on files our
// writers make and on files ImageMagick writes itself. The comparison files
// keep clear of what the two decode differently on purpose: no TGA bit 4, no
// GIF transparency, PCX only at even widths.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "image_test_support.h"

namespace image_tests {
namespace {

// Gives each test a scratch folder and compares a file there in two ways: Convert runs the
// command-line tool, OursAsRgba loads it with the engine, and ExpectSame sets the two RGBA byte
// strings against each other.
class ImageMagickComparison : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() / ("image_magick_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // convert's RGBA bytes of the file, or empty when it fails. convert keeps
    // a TGA's bottom-up row order as an orientation tag, which -auto-orient
    // applies.
    static Bytes Convert(const std::string& path) {
        const std::string command = "convert '" + path + "' -auto-orient -depth 8 rgba:- 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        Bytes bytes;
        uint8_t buffer[65536];
        // Reads until fread returns 0, since a pipe's length is not known beforehand.
        for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
        // A failing convert may already have written some bytes, so its output counts only with
        // exit status 0.
        return pclose(pipe) == 0 ? bytes : Bytes{};
    }

    // Ours as RGBA: palette colours for indices, alpha only from 32 bits.
    static Bytes OursAsRgba(const std::string& path) {
        Image image;
        // An empty result fails the size check in ExpectSame, because convert's output is known to
        // be non-empty by then.
        if (!image.Load(path.c_str())) return {};
        uint32_t width = 0, height = 0;
        image.GetSize(&width, &height);
        const uint8_t* pixels = image.GetPixels();
        const uint8_t bits = image.GetBitsPerPixel();
        Bytes rgba;
        for (size_t i = 0; i < size_t{width} * height; ++i) {
            if (bits <= 8) {
                // Three palette bytes per entry: index 5 starts at byte 15.
                const uint8_t* colour = image.GetPalette() + 3 * pixels[i];
                rgba.insert(rgba.end(), {colour[0], colour[1], colour[2], 255});
            } else if (bits == 24) {
                rgba.insert(rgba.end(), {pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2], 255});
            } else {
                // The engine's 32-bit pixels hold alpha first, so stored bytes 40, 10, 20, 30
                // become 10, 20, 30, 40.
                rgba.insert(rgba.end(), {pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3], pixels[4 * i]});
            }
        }
        return rgba;
    }

    void ExpectSame(const std::string& path) {
        SCOPED_TRACE(path);
        const Bytes theirs = Convert(path);
        // Without this check, two failures would compare as equal empty results.
        ASSERT_FALSE(theirs.empty()) << "convert failed";
        const Bytes ours = OursAsRgba(path);
        ASSERT_EQ(ours.size(), theirs.size());
        size_t differing = 0;
        // Counting gives one number on failure instead of a dump of both pictures.
        for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
        EXPECT_EQ(differing, 0u);
    }

    std::filesystem::path folder_;
};

TEST_F(ImageMagickComparison, FilesOurWritersMake) {
    struct Case {
        std::string name;
        Bytes file;
    };
    std::vector<Case> cases;
    // Covers both places for a colour table: 4 bits uses a local one, 1 and 8 bits a global one,
    // and 8 bits adds a comment block.
    for (uint32_t bits : {1u, 4u, 8u}) {
        image_writers::GifOptions options;
        options.table_bits = bits;
        options.local_table = bits == 4;
        options.global_table = bits != 4;
        options.comment = bits == 8;
        cases.push_back({"gif" + std::to_string(bits) + ".gif",
                         image_writers::WriteGif(IndexedNoise(37, 21, bits, bits, true), options)});
    }
    cases.push_back({"noise.gif", image_writers::WriteGif(IndexedNoise(200, 150, 8, 99), {})});
    cases.push_back({"one_plane.pcx", image_writers::WritePcx(IndexedNoise(36, 20, 8, 5, true))});
    cases.push_back({"three_planes.pcx", image_writers::WritePcx(RgbStripes(40, 17, 24))});
    // Two depths, packed or raw, and both row orders make eight files; the top-down ones also
    // carry an ID field that the reader has to skip.
    for (uint32_t bits : {24u, 32u}) {
        for (bool run_length : {false, true}) {
            for (bool top_down : {false, true}) {
                image_writers::TgaOptions options{run_length, top_down, top_down ? "id" : ""};
                cases.push_back({"tga" + std::to_string(bits) + (run_length ? "rle" : "raw") +
                                     (top_down ? "_top" : "_bottom") + ".tga",
                                 image_writers::WriteTga(RgbStripes(33, 19, bits), options)});
            }
        }
    }
    for (const Case& test : cases) {
        ASSERT_TRUE(image_writers::WriteFile(Path(test.name), test.file));
        ExpectSame(Path(test.name));
    }
}

TEST_F(ImageMagickComparison, FilesImageMagickWrites) {
    // The options steer what convert writes. The two alpha files get a ramp, across the columns in
    // one and down the rows in the other, so a misplaced alpha byte shows.
    const std::pair<std::string, std::string> made[] = {
        {"rose.gif", "-interlace none"},
        {"rose_palette.pcx", "-type Palette"},
        {"rose_true.pcx", "-type TrueColor"},
        {"rose_raw.tga", "-compress none"},
        {"rose_rle.tga", "-compress RLE"},
        {"rose_alpha_raw.tga", "-alpha set -channel A -fx i/w +channel -compress none"},
        {"rose_alpha_rle.tga", "-alpha set -channel A -fx j/h +channel -compress RLE"},
    };
    for (const auto& [name, options] : made) {
        // "rose:" is a picture built into ImageMagick, so no input file is needed.
        const std::string command = "convert rose: " + options + " '" + Path(name) + "' 2>/dev/null";
        // Stops the test here, since without the file the comparison would have nothing to read.
        ASSERT_EQ(system(command.c_str()), 0) << command;
        ExpectSame(Path(name));
    }
}

}  // namespace
}  // namespace image_tests
