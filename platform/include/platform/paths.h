// The one file-name resolver behind every open and stat: the game's data was
// made on a file system that ignores case and trailing blanks and dots.
#pragma once

#include <string>

enum class ResolvePurpose { Read, Create };

struct ResolveResult {
    bool ok = false;
    int error = 0;  // errno of the failing step when !ok
    std::string path;
};

ResolveResult ResolvePath(const std::string& path, ResolvePurpose purpose);
