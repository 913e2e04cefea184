/*
 * Helpers shared by the format writers: one wraps byte values as an indexed picture with a grey
 * ramp palette, the other saves a finished buffer.
 */
#include "ImageWriters.h"

#include <cstdio>

namespace image_writers {

IndexedPicture GreyPicture(uint32_t width, uint32_t height, const Bytes& values) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.indices = values;
    picture.indices.resize(size_t{width} * height);
    for (int grey = 0; grey < 256; ++grey) {
        picture.palette.insert(picture.palette.end(), 3, static_cast<uint8_t>(grey));
    }
    return picture;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first, so the file is closed even after a short write, and a failed flush
    // counts as failure.
    return fclose(file) == 0 && written;
}

}  // namespace image_writers
