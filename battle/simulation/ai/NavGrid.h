// The navigation grid: the cells of the level's road image with their costs,
// and the route search of the AI.
//
// Stand-in until the navigation grid lands: nothing is built and the road
// image is not opened.
#pragma once

#include <cstdint>

class NavGrid {
public:
    // Will build the grid with that cell size from the image.
    void Build(uint32_t cellSize, const char* imageName);
    // Will free the arrays and the image.
    void Free();

    uint8_t built = 0;
};

extern NavGrid TheNavGrid;
