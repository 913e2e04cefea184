// The display modes DirectDraw offers, as a list a program probes once: the
// front end enumerates them, looks up the modes its options offer, and frees
// the list again.
#pragma once

#include <cstdint>

#include "platform/ddraw.h"

// One mode; a heap record of a singly linked list owned by its holder.
struct DisplayModeNode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits_per_pixel = 0;
    uint32_t refresh_rate = 0;
    DisplayModeNode* next = nullptr;
};

// Sets *list to null without freeing what it held (free it first), then
// appends every mode DirectDraw lists, refresh rates included, in its order.
// 1 when the enumeration succeeded; 0 without DirectDraw or on failure.
int32_t EnumDisplayModeList(DisplayModeNode** list);
// The enumeration callback: appends the description's width, height, bit
// count and refresh rate at the end of the list given as context; always
// DDENUMRET_OK (go on).
HRESULT AddDisplayModeNode(DDSURFACEDESC2* mode, LPVOID list);
// Frees every node and sets *list to null.
void FreeDisplayModeList(DisplayModeNode** list);
// 1 when some node has exactly these three values (the refresh rate is not
// compared); 0 otherwise and for an empty list.
uint32_t HasDisplayMode(const DisplayModeNode* list, uint32_t width, uint32_t height, uint32_t bits_per_pixel);
