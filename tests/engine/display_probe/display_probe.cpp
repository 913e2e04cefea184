// A program that starts the display as the game programs do, fills and
// presents a few frames, and prints what it chose.
//   --mode WxHxB   the display mode (640x480x16)
//   --flags F      the DisplayModeFlags (0x92, or 0xA2 at 32 bits)
//   --fill V       the fill value, in the render target's format (0)
//   --frames N     how many frames to fill and present (3)
//   --truecolor    32-bit textures
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/AppShell.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"

// Takes the display through its whole start-up from the command line and prints the result as
// plain lines that another program can compare. Control runs in one direction: options are parsed,
// then DirectDraw, exclusive mode, display mode and surfaces are set up in that order, then the
// chosen formats and one line per frame are printed. The first three set-up steps end the run with
// a message box and -1 when they fail. State passes between the steps through the engine's
// globals, MainWindow and TheDisplay.
const char* AppWindowCaption = "Display Probe";

namespace {

constexpr char kCaption[] = "DirectX Error";

struct Options {
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t bits = 16;
    uint32_t flags = 0;  // 0: the programs' choice for the depth
    uint32_t fill = 0;
    uint32_t frames = 3;
    bool truecolor = false;
};

// Accepts decimal, 0x hexadecimal and octal with a leading 0, because the base is 0. On failure
// the target keeps its earlier value.
bool ParseNumber(const std::string& text, uint32_t* value) {
    char* end = nullptr;
    const unsigned long long number = strtoull(text.c_str(), &end, 0);
    // The empty text needs its own test: strtoull then stops at the terminator, which looks like a
    // complete parse. Numbers too long for 64 bits come back as the largest value and fail the
    // range check.
    if (text.empty() || *end != '\0' || number > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

// Splits at white space only, so quotes have no effect. Each word is taken as an option or its
// value; the command line must therefore not begin with the program's name.
bool ParseOptions(Options* options) {
    std::istringstream words(GetCommandLineA());
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--truecolor") {
            options->truecolor = true;
            continue;
        }
        // The options from here on need a value, so a name in last place is refused, whether known
        // or not.
        if (i + 1 == arguments.size()) return false;
        const std::string& value = arguments[++i];
        if (name == "--mode") {
            unsigned width = 0, height = 0, bits = 0;
            char extra = 0;
            // The trailing %c catches leftovers: "640x480x16" converts 3 items, "640x480x16z"
            // converts 4 and "640x480" only 2, so just the first is accepted.
            if (sscanf(value.c_str(), "%ux%ux%u%c", &width, &height, &bits, &extra) != 3) return false;
            options->width = width;
            options->height = height;
            options->bits = bits;
        } else if (name == "--flags") {
            if (!ParseNumber(value, &options->flags)) return false;
        } else if (name == "--fill") {
            if (!ParseNumber(value, &options->fill)) return false;
        } else if (name == "--frames") {
            if (!ParseNumber(value, &options->frames)) return false;
        } else {
            return false;
        }
    }
    // Done after the loop so that --mode and --flags may come in either order. An explicit --flags
    // 0 counts as not given.
    if (options->flags == 0) options->flags = options->bits == 32 ? 0xA2 : 0x92;
    return true;
}

// Returns the failure code itself, so a caller can show the message and leave in one statement.
int Refuse(const char* text) {
    MessageBoxA(MainWindow, text, kCaption, MB_OK);
    return -1;
}

void PrintTextureFormat(const char* slot, const TextureFormat& format) {
    if (format.bits_per_pixel == 0) {
        printf("texture %s none\n", slot);
        return;
    }
    // One hexadecimal digit covers 4 bits, so masks print with 4 digits at 16 bits and 8 digits at
    // 32. It is an int because printf's * width requires one.
    const int digits = static_cast<int>(format.bits_per_pixel / 4);
    const DDPIXELFORMAT& pixel = format.pixel_format;
    printf("texture %s %u bits R %0*" PRIX32 " G %0*" PRIX32 " B %0*" PRIX32 " A %0*" PRIX32 "\n", slot,
           format.bits_per_pixel, digits, pixel.dwRBitMask, digits, pixel.dwGBitMask, digits, pixel.dwBBitMask, digits,
           (pixel.dwFlags & DDPF_ALPHAPIXELS) ? pixel.dwRGBAlphaBitMask : 0u);
}

void PrintChoices() {
    // The order has to match the engine's slot numbers, since the index selects both the name and
    // the format.
    const char* slots[TextureSlotCount] = {"paletted", "opaque16", "opaque32", "alpha16", "alpha32"};
    for (uint32_t slot = 0; slot < TextureSlotCount; ++slot) {
        PrintTextureFormat(slots[slot], TheDisplay.texture_slots[slot]);
    }
    // The copy belongs to the caller. Without a depth surface it is null, which leads to the
    // "none" line.
    std::unique_ptr<DDPIXELFORMAT> depth(CopySurfacePixelFormat(TheDisplay.depth_buffer));
    if (depth) {
        const uint32_t stencil = (depth->dwFlags & DDPF_STENCILBUFFER) ? depth->dwStencilBitDepth : 0;
        // The format's depth count includes the stencil bits: 32 with 8 of stencil prints as
        // "depth 24 stencil 8".
        printf("depth %u stencil %u\n", depth->dwZBufferBitDepth - stencil, stencil);
    } else {
        printf("depth none\n");
    }
    printf("HasHardwareTnL %d\n", HasHardwareTnL(nullptr));
}

}  // namespace

int AppMain() {
    Options options;
    if (!ParseOptions(&options)) {
        fprintf(stderr, "usage: display_probe [--mode WxHxB] [--flags F] [--fill V] [--frames N] [--truecolor]\n");
        return 2;
    }
    if (!InitDisplayDevice(nullptr)) return Refuse("Error, can't init DirectDraw");
    if (!SetExclusiveMode(MainWindow)) return Refuse("Error, can't set exclusive mode");
    if (!SetDisplayMode(options.width, options.height, options.bits, 0)) {
        char text[96];
        snprintf(text, sizeof(text), "Error, can't set %ux%ux%u graphics mode", options.width, options.height,
                 options.bits);
        return Refuse(text);
    }
    // The second attempt keeps the other flags but asks for a single back buffer, so 0x92 becomes
    // 0x91.
    if (!CreateDisplaySurfaces(options.flags, nullptr, nullptr) &&
        !CreateDisplaySurfaces((options.flags & ~DisplayBackBufferMask) | 1, nullptr, nullptr)) {
        MessageBoxA(MainWindow, "Error, can't create primary surface", kCaption, MB_OK);
    }
    // Comes before the printing so that the listed slots show the switched formats.
    if (options.truecolor) UseTrueColorTextureFormats();
    PrintChoices();
    // A fill or present that fails prints 0 in its line and the loop goes on; the exit status
    // doesn't reflect it.
    for (uint32_t frame = 1; frame <= options.frames; ++frame) {
        const int filled = FillRenderTarget(options.fill);
        const int presented = PresentFrame();
        printf("frame %u fill %d present %d time %u\n", frame, filled, presented, GetFrameTime());
    }
    fflush(stdout);
    return 0;
}
