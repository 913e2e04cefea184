// The vehicle files: screen 60's three pages of thumbnails and screen 61's
// sheet, testimony and schematic of one vehicle with its turning model.
#pragma once

#include <cstdint>

class MenuSession;

// Screen 60's grid of nine thumbnails of the list page, and its arrows.
void RunVehicleListPage(MenuSession& session, int32_t list_page);
