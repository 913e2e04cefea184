// Shared by the end-to-end runs that look at the battle's effects: the
// effect definitions rewritten so that chosen particle systems are drawn at
// alpha and colour 0 (every particle is still born, so the random draws and
// the rest of the battle stay the same as in a run that draws them), and how
// much of the box about the crosshair a frame shows as the frame without the
// effects does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "support/FramePixels.h"
#include "support/ProgramRun.h"

namespace effect_frames {

using test_support::CapturedFrame;

// The box about the crosshair, as shares of the frame's width and height;
// how near a pixel must stay (each channel, of 255) to count as seen.
constexpr double kBoxShare = 0.2;
constexpr int kSeenTolerance = 16;

// The keys that make a particle's look: drawn at 0, it changes no pixel.
inline const char* const kLookKeys[] = {"initial_alpha", "final_alpha", "color_inicial", "color_final"};
inline const char* const kLookAtZero[] = {"initial_alpha=0;", "final_alpha=0;", "color_inicial=[0,0,0];",
                                          "color_final=[0,0,0];"};

inline bool IsLookKey(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    for (const char* key : kLookKeys) {
        if (line.compare(start, std::string(key).size() + 1, std::string(key) + "=") == 0) return true;
    }
    return false;
}

// The class name a line of code opens ("clase NAME{" with nothing after the
// brace), or none.
inline std::optional<std::string> OpenedClass(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 6, "clase ") != 0) return std::nullopt;
    const size_t brace = line.find('{', start);
    if (brace == std::string::npos || line.find_first_not_of(" \t\r", brace + 1) != std::string::npos) {
        return std::nullopt;
    }
    return line.substr(start + 6, brace - start - 6);
}

// The definitions with every top-level class that `drawnAtZero` picks, and
// its sub-classes, drawn at alpha and colour 0: their look keys dropped and
// zero ones given right after their opening line, so that neither their own
// keys nor a cloned class's look brings the look back. None when a brace
// stands on a line of another shape, which this reading would get wrong.
inline std::optional<std::string> WithSystemsDrawnAtZero(const std::string& definitions,
                                                         const std::function<bool(const std::string&)>& drawnAtZero) {
    std::istringstream lines(definitions);
    std::string changed;
    int depth = 0;
    bool zero = false;
    for (std::string line; std::getline(lines, line);) {
        const std::string code = line.substr(0, line.find("//"));
        if (code.find("clase ") != std::string::npos) {
            const std::optional<std::string> name = OpenedClass(code);
            if (!name) return std::nullopt;
            if (depth == 0) zero = drawnAtZero(*name);
            ++depth;
            changed += line + "\n";
            if (zero) {
                for (const char* key : kLookAtZero) changed += std::string("\t") + key + "\n";
            }
            continue;
        }
        if (code.find('{') != std::string::npos) return std::nullopt;
        if (code.find('}') != std::string::npos) --depth;
        if (zero && IsLookKey(code)) continue;
        changed += line + "\n";
    }
    if (depth != 0) return std::nullopt;
    return changed;
}

inline bool CrosshairGreen(uint32_t c) {
    return test_support::Green(c) > 200 && test_support::Red(c) < 80 && test_support::Blue(c) < 80;
}

// The middle of the aim's green crosshair in a frame; none when fewer than
// 20 of its pixels show.
inline std::optional<test_support::PixelSpot> FindCrosshair(const CapturedFrame& frame) {
    const test_support::PixelSpot spot =
        test_support::FindPixels(frame, 0, 0, int(frame.width), int(frame.height), CrosshairGreen);
    if (spot.count <= 20) return std::nullopt;
    return spot;
}

// The share of the box about the crosshair whose pixels `seen` shows as
// `clear` (the same frame drawn without the effects) does.
inline double SeenShareAbout(const CapturedFrame& seen, const CapturedFrame& clear,
                             const test_support::PixelSpot& crosshair) {
    const int w = int(kBoxShare * clear.width), h = int(kBoxShare * clear.height);
    const int x0 = int(crosshair.x) - w / 2, y0 = int(crosshair.y) - h / 2;
    const int hidden = test_support::CountDiffering(seen, clear, x0, y0, x0 + w, y0 + h, kSeenTolerance);
    return 1.0 - double(hidden) / double(w * h);
}

}  // namespace effect_frames
