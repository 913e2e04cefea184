// Captured frames as TGA files: type 2, 24 bits, rows top-first.
#pragma once

#include <cstdint>
#include <string>

namespace platform_internal {

// bgr holds width x height pixels, 3 bytes each (blue, green, red), top row
// first. The file is written under a temporary name and then renamed, so a
// reader never sees half of it. False with a reason on failure.
bool WriteTgaFile(const std::string& path, uint32_t width, uint32_t height, const uint8_t* bgr, std::string* error);

}  // namespace platform_internal
