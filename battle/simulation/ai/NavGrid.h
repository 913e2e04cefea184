// The navigation grid: a coarse cost grid laid over the terrain from its
// slopes and the level's road image (the terrain-type image), and the route
// search of the AI over it.
//
// The grid has (columns + 2) x (rows + 2) entries, row after row; cells
// 0..columns by 0..rows are the ones a search may enter, the last column and
// row only border them. Row 0 is the southern edge of the terrain.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/simulation/ai/Route.h"

class Image;
struct TerrainCore;

// One visited cell of a search: cost so far, cost plus the heuristic, the
// cell and the step code by which it was reached (0 for the first node).
struct SearchNode {
    float g = 0.0f;
    float f = 0.0f;
    int32_t c = 0;
    int32_t r = 0;
    int32_t direction = 0;
};

// The search's open list: node pointers in slots 1..capacity, the children
// of slot i at 2i and 2i + 1. A push does not restore the heap order; only
// Heapify and PopMin's sift do, so the root is the true minimum only right
// after a rebuild.
class OpenList {
public:
    static constexpr uint32_t kGameCapacity = 1999;

    explicit OpenList(uint32_t capacity = kGameCapacity);
    ~OpenList();
    OpenList(const OpenList&) = delete;
    OpenList& operator=(const OpenList&) = delete;

    // After the last slot; false (nothing stored) when the list is full.
    bool Push(SearchNode* node);
    // Takes slot 1, moves the last node there and sifts it down; null when empty.
    SearchNode* PopMin();
    // Sifts slots count / 2 .. 1 down.
    void Heapify();
    // Swaps slot i with the smaller of its children while a child's f is
    // strictly smaller (the right child only when strictly smaller than the
    // left one too).
    void SiftDown(uint32_t i);
    void Swap(uint32_t a, uint32_t b);
    // Deletes every node still in the list.
    void DeleteAll();
    // A new capacity; the list must be empty.
    void SetCapacity(uint32_t capacity);

    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    SearchNode* Slot(uint32_t i) const { return slots_[i]; }

private:
    uint32_t capacity_;
    uint32_t count_ = 0;
    std::vector<SearchNode*> slots_;  // slot 0 unused
};

// What the last search did, for tests and the benchmark.
struct RouteSearchCounters {
    uint32_t popped = 0;      // nodes taken from the open list
    uint32_t expansions = 0;  // neighbour steps tried
    uint32_t openPeak = 0;    // the largest open count
};

class NavGrid {
public:
    NavGrid() = default;
    ~NavGrid();
    NavGrid(const NavGrid&) = delete;
    NavGrid& operator=(const NavGrid&) = delete;

    // Builds the grid over the terrain with that cell size from the road
    // image. A missing or unreadable image leaves every cell of type 0 and
    // is reported on standard error.
    void Build(uint32_t size, const char* imageName, const TerrainCore* terrain);
    // A grid from given costs and types of (columns + 2) x (rows + 2)
    // entries each, with the minimum corner at (0, 0) and cells of size 1,
    // so that a route's world coordinates are its cell numbers.
    void BuildFromCosts(int32_t columnCount, int32_t rowCount, const std::vector<float>& costs,
                        const std::vector<uint8_t>& types);
    // Back to the program-start state: not built, no arrays, no image.
    void Free();

    // The cost of one cell from the terrain's slope and the cell's type.
    float CellCost(int32_t c, int32_t r) const;
    // The type byte of the cell in the road image (5 pixels per cell, its
    // rows running opposite to the grid's); 0 outside the image.
    uint8_t TerrainTypeAt(int32_t c, int32_t r) const;

    // A route from the start to the goal, in world coordinates: each
    // waypoint the south-west corner of its cell, the goal's last. Null when
    // the grid is not built, start and goal share a cell, the goal test
    // refuses the goal (type 0 or 1), or the search cannot reach the start.
    // With cells set the four values are cell numbers.
    std::unique_ptr<Route> FindRoute(float sx, float sz, float gx, float gz, uint8_t cells, uint8_t testGoal);
    // The cell search alone: the raw route of cells from the start cell to
    // the goal cell, or null as FindRoute. Cells must lie in 0..columns by
    // 0..rows.
    std::unique_ptr<Route> SearchCells(int32_t sc, int32_t sr, int32_t gc, int32_t gr);
    // The finishing steps of a raw route: smoothing, the start cell dropped,
    // cells turned into world corners.
    void FinishRoute(Route& route) const;
    // The cost of the straight line of cells between two cells.
    float LineCost(float c1, float r1, float c2, float r2) const;
    // Removes or moves waypoints of a route in cell coordinates (three or more).
    void SmoothRoute(Route& route) const;
    // The cell of a world coordinate along x or z, clamped into the grid.
    int32_t CellOfX(float x) const;
    int32_t CellOfZ(float z) const;

    bool Usable() const { return built && columns > 0 && rows > 0; }
    uint32_t Index(int32_t c, int32_t r) const {
        return static_cast<uint32_t>(r) * static_cast<uint32_t>(columns + 2) + static_cast<uint32_t>(c);
    }
    float CostAt(int32_t c, int32_t r) const;
    void SetOpenListCapacity(uint32_t capacity) { openList.SetCapacity(capacity); }

    int32_t columns = 0;
    int32_t rows = 0;
    Image* typeImage = nullptr;  // the road image: one palette index per pixel; owned
    uint32_t cellSize = 0;       // world units per cell
    uint8_t built = 0;
    float originX = 0.0f;  // the terrain's minimum x and its south z
    float originZ = 0.0f;
    OpenList openList;
    std::vector<int32_t> state;  // 0 unvisited, 1 closed, 2 the start cell, 3 open
    std::vector<uint8_t> direction;
    std::vector<float> cost;
    std::vector<SearchNode*> node;
    std::vector<uint8_t> cellTypes;  // a grid built from costs: the types by entry
    RouteSearchCounters lastSearch;

private:
    // Step 6 of the search: one neighbour of the popped node.
    void Expand(const SearchNode& from, int32_t c, int32_t r, int32_t code, float weight, int32_t sc, int32_t sr);
    void AllocateArrays();
    int32_t ClampCell(float value, int32_t last) const;

    const TerrainCore* terrain_ = nullptr;
};

extern NavGrid TheNavGrid;

// The step codes 1..8: column and row change of a step, and its weight.
struct NavStep {
    int32_t dc;
    int32_t dr;
    float weight;
};
extern const NavStep kNavSteps[9];  // index 0 unused
