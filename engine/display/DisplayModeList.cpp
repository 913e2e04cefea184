/*
 * Keeps the display modes DirectDraw reports in a linked list that the caller owns and can search
 * by size and depth. The enumeration passes the address of the caller's head pointer to the
 * callback, which adds one node per mode at the end. The list is a snapshot and needs DirectDraw
 * only while it is being filled.
 */
#include "engine/display/DisplayModeList.h"

#include <new>

#include "engine/display/DisplayDevice.h"

int32_t EnumDisplayModeList(DisplayModeNode** list) {
    *list = nullptr;
    IDirectDraw7* direct_draw = GetDirectDraw();
    if (!direct_draw) return 0;
    // Refresh rates are asked for, so one size and depth can appear several times. After a failure
    // the list may hold modes already added, which still need freeing.
    return direct_draw->EnumDisplayModes(DDEDM_REFRESHRATES, nullptr, list, AddDisplayModeNode) == DD_OK ? 1 : 0;
}

HRESULT AddDisplayModeNode(DDSURFACEDESC2* mode, LPVOID list) {
    auto* head = static_cast<DisplayModeNode**>(list);
    // A mode that cannot be kept for want of memory is only missing from
    // the list; the probe then offers it as unavailable.
    auto* node = new (std::nothrow) DisplayModeNode;
    if (!node) return DDENUMRET_OK;
    node->width = mode->dwWidth;
    node->height = mode->dwHeight;
    node->bits_per_pixel = mode->ddpfPixelFormat.dwRGBBitCount;
    node->refresh_rate = mode->dwRefreshRate;
    DisplayModeNode** end = head;
    while (*end) end = &(*end)->next;
    *end = node;
    return DDENUMRET_OK;
}

void FreeDisplayModeList(DisplayModeNode** list) {
    DisplayModeNode* node = *list;
    while (node) {
        // The link has to be read before the node is deleted.
        DisplayModeNode* next = node->next;
        delete node;
        node = next;
    }
    *list = nullptr;
}

uint32_t HasDisplayMode(const DisplayModeNode* list, uint32_t width, uint32_t height, uint32_t bits_per_pixel) {
    for (const DisplayModeNode* node = list; node; node = node->next) {
        // Nodes that differ only in refresh rate match alike, so the first one settles it.
        if (node->width == width && node->height == height && node->bits_per_pixel == bits_per_pixel) return 1;
    }
    return 0;
}
