// The navigation grid: the cells of the level's road image with their costs,
// and the route search of the AI.
//
// Stand-in until the navigation grid lands: nothing is built and the road
// image is not opened. The cell size and the terrain-type image are the
// grid's own fields; the vehicles' track dust reads them (tests fill them).
#pragma once

#include <cstdint>

class Image;

class NavGrid {
public:
    // Will build the grid with that cell size from the image.
    void Build(uint32_t cellSize, const char* imageName);
    // Will free the arrays and the image.
    void Free();

    Image* typeImage = nullptr;  // the terrain-type image: one palette index per pixel
    uint32_t cellSize = 0;       // world units per cell
    uint8_t built = 0;
};

extern NavGrid TheNavGrid;
