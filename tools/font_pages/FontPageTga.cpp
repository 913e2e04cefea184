/*
 * Unpacks a page's ARGB words into bytes and saves them as a TGA file, making the parent folder
 * first.
 */
#include "FontPageTga.h"

#include <filesystem>

#include "ImageWriters.h"

bool WriteFontPageTga(const std::string& path, const FontPage& page, std::string* error) {
    image_writers::RgbPicture picture;
    picture.width = page.width;
    picture.height = page.height;
    picture.bits = 32;
    picture.pixels.reserve(page.argb.size() * 4);
    for (uint32_t argb : page.argb) {
        // Highest byte first, whatever the machine's byte order: the marker 0x0000FF00 becomes 0,
        // 0, 255, 0.
        for (int shift : {24, 16, 8, 0}) picture.pixels.push_back(static_cast<uint8_t>(argb >> shift));
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    if (!image_writers::WriteFile(path, image_writers::WriteTga(picture))) {
        if (error != nullptr) *error = "cannot write " + path;
        return false;
    }
    return true;
}
