/*
 * Writes a header and the pixels to a temporary file beside the target, which takes the target's
 * name only when the writes and the close have succeeded.
 */
#include "tga_writer.h"

#include "folder_listings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform_internal {

namespace {

constexpr uint8_t kUncompressedTrueColor = 2;
constexpr uint8_t kTopFirst = 0x20;

// Stores the low byte first on any host: 640 is 0x0280 and becomes 0x80, 0x02.
void PutWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool WriteTgaFile(const std::string& path, uint32_t width, uint32_t height, const uint8_t* bgr, std::string* error) {
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) {
        *error = "the frame's size does not fit a TGA file";
        return false;
    }
    uint8_t header[18] = {};
    header[2] = kUncompressedTrueColor;
    PutWord(header + 12, width);
    PutWord(header + 14, height);
    header[16] = 24;
    header[17] = kTopFirst;
    const std::string temporary = path + ".part" + std::to_string(getpid());
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = strerror(errno);
        return false;
    }
    // Widened before multiplying, because the largest frame, 65535 x 65535 x 3 bytes, exceeds 32
    // bits.
    const size_t pixel_bytes = static_cast<size_t>(width) * height * 3;
    bool written = fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
                   fwrite(bgr, 1, pixel_bytes, file) == pixel_bytes;
    if (!written) *error = strerror(errno);
    // Buffered bytes may fail to reach the file only at the close. The file is closed in either
    // case, but an earlier write error keeps its own message.
    if (fclose(file) != 0 && written) {
        *error = strerror(errno);
        written = false;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        *error = strerror(errno);
        written = false;
    }
    if (!written) unlink(temporary.c_str());
    platform_internal::ForgetFolderListingOf(path);
    return written;
}

}  // namespace platform_internal
