// Font pages as 32-bit TGA files, through the image writers.
#pragma once

#include <string>

#include "FontPageLayout.h"

// A FontPageWriter: the page as a 32-bit TGA file at the path, its folders
// made first.
bool WriteFontPageTga(const std::string& path, const FontPage& page, std::string* error);
