// The route search on a grid the input draws: any start, goal, flags and
// open-list capacity give a route inside the grid that ends on the goal's
// corner, or no route; never a crash, a hang or a leak.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "battle/simulation/ai/NavGrid.h"
#include "fuzz/nav_fuzz_input.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nav_fuzz::Input in = nav_fuzz::Decode(data, size);
    NavGrid grid;
    grid.BuildFromCosts(in.columns, in.rows, in.costs, in.types);
    grid.SetOpenListCapacity(in.capacity);
    std::unique_ptr<Route> route = grid.FindRoute(in.sx, in.sz, in.gx, in.gz, in.cells, in.testGoal);
    if (route) {
        Check(route->Count() > 0, "a route has waypoints");
        for (const Route* n = route->next; n; n = n->next) {
            Check(n->x >= 0.0f && n->x <= float(in.columns) && n->z >= 0.0f && n->z <= float(in.rows),
                  "waypoints lie in the grid");
            Check(n->x == std::floor(n->x) && n->z == std::floor(n->z), "waypoints are cell corners");
        }
        // The origin is 0 and a cell 1 wide: a coordinate and a cell clamp alike.
        Check(route->LastX() == float(grid.CellOfX(in.gx)) && route->LastZ() == float(grid.CellOfZ(in.gz)),
              "the route ends on the goal's corner");
    }
    Check(grid.openList.Count() == 0, "the open list is emptied");
    grid.Free();
    return 0;
}
