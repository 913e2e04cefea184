/*
 * Builds a grid of driving costs from the terrain and a type image, and finds routes over it.
 * Build or BuildFromCosts must fill the arrays before FindRoute, which maps both ends to cells,
 * has SearchCells work from the goal back to the start, and has FinishRoute smooth the cells and
 * turn them into world points. The searches share one open list and the per-cell state, direction
 * and node arrays, so only one may run at a time. The arrays carry a border, up to columns + 1 and
 * rows + 1, while the search opens cells only up to columns and rows.
 */
#include "battle/simulation/ai/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "battle/simulation/common/FloatToInt.h"
#include "engine/images/Image.h"
#include "engine/terrain/TerrainCore.h"
#include "engine/terrain/TerrainPolygon.h"

NavGrid TheNavGrid;

// Indexed by direction code: 0 is no step, odd codes are straight, even ones diagonal with a
// length of 1.41. The direction array stores these codes, so the order must stay.
const NavStep kNavSteps[9] = {
    {0, 0, 0.0f},    {1, 0, 1.0f},   {1, -1, 1.41f}, {0, -1, 1.0f}, {-1, -1, 1.41f},
    {-1, 0, 1.0f},   {-1, 1, 1.41f}, {0, 1, 1.0f},   {1, 1, 1.41f},
};

// ---------------------------------------------------------------- open list

OpenList::OpenList(uint32_t capacity) : capacity_(capacity), slots_(capacity + 1u, nullptr) {}

OpenList::~OpenList() { DeleteAll(); }

// Slots count from 1, which puts the children of i at 2i and 2i + 1. The node goes last without
// being sifted up; Heapify restores the order later. On false the list is full and the node still
// belongs to the caller.
bool OpenList::Push(SearchNode* node) {
    if (count_ >= capacity_) return false;
    slots_[++count_] = node;
    return true;
}

// The node returned belongs to the caller. The last node takes the root's place and sinks from
// there.
SearchNode* OpenList::PopMin() {
    if (count_ == 0) return nullptr;
    SearchNode* root = slots_[1];
    slots_[1] = slots_[count_];
    slots_[count_] = nullptr;
    --count_;
    if (count_ > 0) SiftDown(1);
    return root;
}

void OpenList::Heapify() {
    for (uint32_t i = count_ / 2; i >= 1; --i) SiftDown(i);
}

void OpenList::SiftDown(uint32_t i) {
    for (;;) {
        uint32_t smallest = i;
        const uint32_t left = 2 * i;
        const uint32_t right = left + 1;
        if (left <= count_ && slots_[left]->f < slots_[smallest]->f) smallest = left;
        if (right <= count_ && slots_[right]->f < slots_[smallest]->f) smallest = right;
        if (smallest == i) return;
        Swap(i, smallest);
        i = smallest;
    }
}

void OpenList::Swap(uint32_t a, uint32_t b) {
    SearchNode* held = slots_[a];
    slots_[a] = slots_[b];
    slots_[b] = held;
}

void OpenList::DeleteAll() {
    for (uint32_t i = 1; i <= count_; ++i) {
        delete slots_[i];
        slots_[i] = nullptr;
    }
    count_ = 0;
}

void OpenList::SetCapacity(uint32_t capacity) {
    DeleteAll();
    capacity_ = capacity;
    slots_.assign(capacity + 1u, nullptr);
}

// ---------------------------------------------------------------- the grid

NavGrid::~NavGrid() { Free(); }

void NavGrid::Free() {
    built = 0;
    openList.DeleteAll();
    state.clear();
    direction.clear();
    cost.clear();
    node.clear();
    cellTypes.clear();
    // The image belongs to the grid; the terrain does not, and its pointer is only dropped.
    delete typeImage;
    typeImage = nullptr;
    columns = rows = 0;
    cellSize = 0;
    originX = originZ = 0.0f;
    terrain_ = nullptr;
    lastSearch = {};
}

void NavGrid::AllocateArrays() {
    // A grid of 10 by 8 cells gets 12 by 10 entries; the border lets the neighbours of an edge
    // cell be looked up.
    const size_t entries = static_cast<size_t>(columns + 2) * static_cast<size_t>(rows + 2);
    state.assign(entries, 0);
    direction.assign(entries, 0);
    cost.assign(entries, 1.0f);
    node.assign(entries, nullptr);
}

// A road image that cannot be read is reported and the grid is built all the same, with type 0 for
// its cells and so four times the slope cost.
void NavGrid::Build(uint32_t size, const char* imageName, const TerrainCore* terrain) {
    if (built) Free();
    built = 1;
    typeImage = Image::FromFile(imageName ? imageName : "");
    if (!typeImage || !typeImage->GetPixels())
        std::fprintf(stderr, "Navigation grid: can't read the road image %s\n", imageName ? imageName : "(none)");
    cellSize = size;
    terrain_ = terrain;
    columns = rows = 0;
    if (terrain && !terrain->IsEmpty() && size > 0) {
        float maxX = 0.0f, maxZ = 0.0f;
        TerrainCutBounds(*terrain, &originX, &originZ, &maxX, &maxZ);
        columns = FloatToInt((maxX - originX) / static_cast<float>(size));
        rows = FloatToInt((maxZ - originZ) / static_cast<float>(size));
        if (columns < 0 || rows < 0) columns = rows = 0;
    }
    AllocateArrays();
    // CellCost reads the image, terrain, origin and cell size, so all of them must be set by now.
    for (int32_t r = 0; r <= rows + 1; ++r)
        for (int32_t c = 0; c <= columns + 1; ++c) cost[Index(c, r)] = CellCost(c, r);
}

// Both vectors are in the order of Index, border included. Entries they lack keep cost 1 and type
// 4, extra ones are ignored, and the costs are used as given, without the type multiplier. With
// size 1 and origin 0, world and cell coordinates agree.
void NavGrid::BuildFromCosts(int32_t columnCount, int32_t rowCount, const std::vector<float>& costs,
                             const std::vector<uint8_t>& types) {
    if (built) Free();
    built = 1;
    columns = columnCount < 0 ? 0 : columnCount;
    rows = rowCount < 0 ? 0 : rowCount;
    cellSize = 1;
    originX = originZ = 0.0f;
    AllocateArrays();
    const size_t entries = cost.size();
    cellTypes.assign(entries, 4);
    for (size_t i = 0; i < entries; ++i) {
        if (i < costs.size()) cost[i] = costs[i];
        if (i < types.size()) cellTypes[i] = types[i];
    }
}

namespace {

// How the type of a cell scales its slope cost.
float TypeMultiplier(uint8_t type) {
    switch (type) {
        case 0: return 4.0f;
        case 1: return 2.0f;
        case 2:
        case 3: return 1.5f;
        case 6: return 0.5f;
        default: return 1.0f;
    }
}

}  // namespace

float NavGrid::CellCost(int32_t c, int32_t r) const {
    float base = 1.0f;
    if (terrain_ && !terrain_->IsEmpty()) {
        float corners[12];
        const float size = static_cast<float>(cellSize);
        terrain_->GetCellCorners(originX + size * static_cast<float>(c), originZ + size * static_cast<float>(r),
                                 corners);
        // The corners come north-west, north-east, south-west, south-east;
        // Newell's sum needs them in turn round the cell, so the last two
        // swap (taken in the given Z order a plane cell's sum would vanish).
        const int order[4] = {0, 1, 3, 2};
        double nx = 0.0, ny = 0.0, nz = 0.0;
        for (int i = 0; i < 4; ++i) {
            const float* a = corners + 3 * order[i];
            const float* b = corners + 3 * order[(i + 1) % 4];
            nx += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
            ny += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
            nz += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
        }
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 0.0) {
            // Oriented so that level ground reads -1.
            const double vertical = -std::fabs(ny) / length;
            // Level ground gives 1 + 50 * 0 = 1; a slope of 45 degrees has vertical -0.707 and
            // gives about 15.6, so a route accepts a long detour around steep ground.
            base = static_cast<float>(1.0 + 50.0 * (1.0 + vertical));
        }
    }
    return base * TypeMultiplier(TerrainTypeAt(c, r));
}

uint8_t NavGrid::TerrainTypeAt(int32_t c, int32_t r) const {
    if (!cellTypes.empty()) {
        if (c < 0 || r < 0 || c > columns + 1 || r > rows + 1) return 0;
        return cellTypes[Index(c, r)];
    }
    if (!typeImage || !typeImage->GetPixels()) return 0;
    uint32_t width = 0, height = 0;
    typeImage->GetSize(&width, &height);
    const int64_t w = width;
    const int64_t h = height;
    // The image has 5 pixels to a cell, with rows counted up from its bottom edge. In an image of
    // 100 by 100, cell c 2, r 3 reads row 87, column 14, which is index 8714.
    const int64_t index = (h - 5 * static_cast<int64_t>(r) + 2) * w + 5 * static_cast<int64_t>(c) + 4;
    if (index <= 0 || index >= w * h) return 0;
    return typeImage->GetPixels()[index];
}

float NavGrid::CostAt(int32_t c, int32_t r) const {
    if (cost.empty()) return 1.0f;
    if (c < 0) c = 0;
    if (r < 0) r = 0;
    if (c > columns + 1) c = columns + 1;
    if (r > rows + 1) r = rows + 1;
    return cost[Index(c, r)];
}

int32_t NavGrid::ClampCell(float value, int32_t last) const {
    // Clamped as a float first: a NaN or a huge value must never reach the
    // integer conversion.
    if (!(value > 0.0f)) return 0;
    const float top = static_cast<float>(last);
    if (value > top) return last;
    return FloatToInt(value);
}

// A position off the grid falls into the nearest edge cell; a cell size of 0 divides by 1 instead.
int32_t NavGrid::CellOfX(float x) const {
    return ClampCell((x - originX) / static_cast<float>(cellSize ? cellSize : 1), columns);
}

int32_t NavGrid::CellOfZ(float z) const {
    return ClampCell((z - originZ) / static_cast<float>(cellSize ? cellSize : 1), rows);
}

// ---------------------------------------------------------------- the search

std::unique_ptr<Route> NavGrid::FindRoute(float sx, float sz, float gx, float gz, uint8_t cells,
                                          uint8_t testGoal) {
    lastSearch = {};
    if (!Usable()) return nullptr;
    int32_t sc, sr, gc, gr;
    // With cells set, the ends are cell numbers already; the route still goes through
    // FinishRoute's change to world units.
    if (cells) {
        sc = ClampCell(sx, columns);
        sr = ClampCell(sz, rows);
        gc = ClampCell(gx, columns);
        gr = ClampCell(gz, rows);
    } else {
        sc = CellOfX(sx);
        sr = CellOfZ(sz);
        gc = CellOfX(gx);
        gr = CellOfZ(gz);
    }
    if (testGoal) {
        const uint8_t type = TerrainTypeAt(gc, gr);
        if (type == 0 || type == 1) return nullptr;
    }
    std::unique_ptr<Route> route = SearchCells(sc, sr, gc, gr);
    if (!route) return nullptr;
    FinishRoute(*route);
    return route;
}

// Returns the cells from start to goal, both included, or null when an end is out of range, both
// are the same cell, or the open list runs empty before the start is met.
std::unique_ptr<Route> NavGrid::SearchCells(int32_t sc, int32_t sr, int32_t gc, int32_t gr) {
    lastSearch = {};
    if (!Usable()) return nullptr;
    if (sc < 0 || sr < 0 || gc < 0 || gr < 0 || sc > columns || sr > rows || gc > columns || gr > rows) return nullptr;
    // Cell states: 0 unvisited, 1 closed, 2 the start, 3 open with its node in the node array.
    std::fill(state.begin(), state.end(), 0);
    state[Index(sc, sr)] = 2;

    // The search runs from the goal toward the start.
    const float first_f = static_cast<float>(std::abs(gc - sc) + std::abs(gr - sr));
    if (first_f == 0.0f) return nullptr;
    auto* first = new SearchNode{0.0f, first_f, gc, gr, 0};
    if (!openList.Push(first)) {
        delete first;
        return nullptr;
    }
    lastSearch.openPeak = openList.Count();
    state[Index(gc, gr)] = 1;

    bool reached = false;
    static const int32_t kExpansionOrder[8] = {1, 3, 5, 7, 2, 4, 6, 8};
    while (!reached && openList.Count() > 0) {
        SearchNode* n = openList.PopMin();
        ++lastSearch.popped;
        for (int32_t code = 1; code <= 8; ++code) {
            const int32_t c = n->c + kNavSteps[code].dc;
            const int32_t r = n->r + kNavSteps[code].dr;
            if (c < 0 || r < 0 || c > columns + 1 || r > rows + 1) continue;
            // Expand passes over state 2, so the start is still marked when a popped node lies
            // beside it; the first such node ends the search.
            if (state[Index(c, r)] == 2) {
                direction[Index(c, r)] = static_cast<uint8_t>(code);
                reached = true;
                break;
            }
        }
        if (!reached) {
            for (const int32_t code : kExpansionOrder) {
                Expand(*n, n->c + kNavSteps[code].dc, n->r + kNavSteps[code].dr, code, kNavSteps[code].weight, sc,
                       sr);
                ++lastSearch.expansions;
                if (lastSearch.expansions % 6 == 0) openList.Heapify();
            }
        }
        // Closing the cell shields the node array, which still holds the deleted pointer: Expand
        // follows it only for state 3, and the next search clears all states first.
        state[Index(n->c, n->r)] = 1;
        delete n;
    }
    openList.DeleteAll();
    if (!reached) return nullptr;

    // From the start back along each cell's step to the goal. Every cell of
    // the chain was closed before the one that follows it, so the walk ends;
    // the bound only guards the arrays.
    auto route = std::make_unique<Route>();
    int32_t c = sc, r = sr;
    const size_t bound = state.size();
    for (size_t steps = 0; !(c == gc && r == gr); ++steps) {
        const uint8_t code = direction[Index(c, r)];
        if (code == 0 || code > 8 || steps > bound) return nullptr;
        route->Append(static_cast<float>(c), static_cast<float>(r));
        // direction holds the step that led into the cell from the goal's side, so the walk
        // subtracts it: with the goal at 5,5 and the start at 7,5, cells 7 and 6 carry code 1 and
        // c goes 7, 6, 5.
        c -= kNavSteps[code].dc;
        r -= kNavSteps[code].dr;
        if (c < 0 || r < 0 || c > columns + 1 || r > rows + 1) return nullptr;
    }
    route->Append(static_cast<float>(gc), static_cast<float>(gr));
    return route;
}

void NavGrid::Expand(const SearchNode& from, int32_t c, int32_t r, int32_t code, float weight, int32_t sc,
                     int32_t sr) {
    if (c < 0 || r < 0 || c > columns || r > rows) return;
    const uint32_t index = Index(c, r);
    const int32_t cell_state = state[index];
    if (cell_state != 0 && cell_state != 3) return;
    const float g = weight * cost[index] + from.g;
    SearchNode* target;
    if (cell_state == 3) {
        target = node[index];
        // Updated in place: the node keeps its slot in the open list.
        if (!(g < target->g)) return;
    } else {
        // A full open list drops the new cell, which stays unvisited, so
        // that no cell refers to a node outside the list.
        if (openList.Count() >= openList.Capacity()) return;
        target = new SearchNode;
    }
    target->c = c;
    target->r = r;
    // A change of direction costs 1 more, which favours straight runs. The first node has
    // direction 0, so each step out of the goal pays it.
    target->g = g + (code != from.direction ? 1.0f : 0.0f);
    target->f = target->g + static_cast<float>(std::abs(sc - c) + std::abs(sr - r));
    target->direction = code;
    if (cell_state == 0) {
        openList.Push(target);
        if (openList.Count() > lastSearch.openPeak) lastSearch.openPeak = openList.Count();
    }
    direction[index] = static_cast<uint8_t>(code);
    state[index] = 3;
    node[index] = target;
}

void NavGrid::FinishRoute(Route& route) const {
    // Smoothing comes first because it works in cells and needs the start as its anchor; only then
    // is the start dropped and the rest turned into world units.
    SmoothRoute(route);
    route.PopFront();
    route.Transform(originX, originZ, cellSize);
}

// ---------------------------------------------------------------- lines and smoothing

float NavGrid::LineCost(float c1, float r1, float c2, float r2) const {
    // Walks the line cell by cell and adds the cost of each cell entered, times 1.44 for a
    // diagonal; the first cell is not counted. From 0,0 to 3,1 over cost 1 the steps are straight,
    // diagonal, straight, 3.44 in all.
    int32_t c = FloatToInt(c1);
    int32_t r = FloatToInt(r1);
    const int32_t ce = FloatToInt(c2);
    const int32_t re = FloatToInt(r2);
    const int32_t dx = std::abs(ce - c);
    const int32_t dy = -std::abs(re - r);
    const int32_t sx = c < ce ? 1 : -1;
    const int32_t sy = r < re ? 1 : -1;
    int32_t err = dx + dy;
    float sum = 0.0f;
    while (!(c == ce && r == re)) {
        const int32_t e2 = 2 * err;
        bool moved_c = false, moved_r = false;
        if (e2 >= dy) {
            err += dy;
            c += sx;
            moved_c = true;
        }
        if (e2 <= dx) {
            err += dx;
            r += sy;
            moved_r = true;
        }
        sum += CostAt(c, r) * (moved_c && moved_r ? 1.44f : 1.0f);
    }
    return sum;
}

namespace {

int32_t StepToward(int32_t value, int32_t target) { return value < target ? value + 1 : (value > target ? value - 1 : value); }

struct Cell {
    int32_t c, r;
    bool operator==(const Cell&) const = default;
};

Cell CellOf(const Route& node) { return {FloatToInt(node.x), FloatToInt(node.z)}; }

}  // namespace

// Slides along the route with three neighbouring points a, b and c, and moves b to the cell on a-b
// or b-c that makes the way from a to c cheapest, or removes it. With fewer than three points
// nothing changes, and the two ends stay put.
void NavGrid::SmoothRoute(Route& route) const {
    Route* a = route.next;
    if (!a || !a->next || !a->next->next) return;
    Route* b = a->next;
    Route* c = b->next;
    while (c) {
        const Cell ca = CellOf(*a), cb = CellOf(*b), cc = CellOf(*c);
        float best_cost = 100000.0f;
        Cell best = ca;
        auto consider = [&](const Cell& p) {
            const float s = LineCost(static_cast<float>(p.c), static_cast<float>(p.r), static_cast<float>(cc.c),
                                     static_cast<float>(cc.r)) +
                            LineCost(static_cast<float>(ca.c), static_cast<float>(ca.r), static_cast<float>(p.c),
                                     static_cast<float>(p.r));
            if (s < best_cost) {
                best_cost = s;
                best = p;
            }
        };
        for (Cell p = ca; !(p == cb); p = {StepToward(p.c, cb.c), StepToward(p.r, cb.r)}) consider(p);
        for (Cell p = cb; !(p == cc); p = {StepToward(p.c, cc.c), StepToward(p.r, cc.r)}) consider(p);
        if (best == ca || best == cc) {
            a->next = c;
            // b is cut from the list before it is deleted. a stays where it is, so its line to the
            // next pair is tried again.
            b->next = nullptr;
            delete b;
            b = c;
            c = c->next;
        } else {
            b->x = static_cast<float>(best.c);
            b->z = static_cast<float>(best.r);
            a = b;
            b = c;
            c = c->next;
        }
    }
}
