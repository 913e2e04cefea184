// Stand-ins for the vehicle files: both pages show only their background.
// The real list draws the thumbnails, plays the hover sound and picks a
// vehicle; the real file reads the vehicle's texts and draws its sheet,
// testimony or schematic, the 3D model and the vehicle arrows.
#include "frontend/vehicles/VehicleFiles.h"

#include "frontend/menu/Menu.h"

void RunVehicleListPage(MenuSession&, int32_t) {}

void MenuSession::RunVehicleFilePage() {}
