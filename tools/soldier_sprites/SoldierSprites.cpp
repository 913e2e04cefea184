/*
 * Draws stick-like soldiers into small canvases and saves each as a numbered image, for two
 * sheets. A frame number goes to a pose function, which turns it into a few parameters. Draw
 * builds joints from these, upright with the feet at y 0, and hands them to a Figure, which tips
 * them over and paints them as thick strokes. Nothing carries over between frames, so a frame
 * depends on its number alone. Later strokes cover earlier ones, so the order of calls in Draw
 * decides what lies in front.
 */
#include "SoldierSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "MenuCanvas.h"

using menu_art::MenuCanvas;

namespace soldier_sprites {

namespace {

constexpr uint32_t kUniform = 0xFF6E7566;  // field grey
constexpr uint32_t kHelmet = 0xFF4C5249;
constexpr uint32_t kSkin = 0xFFCC9977;
constexpr uint32_t kBoots = 0xFF1E1E1E;
constexpr uint32_t kRifle = 0xFF5A3A1E;
constexpr uint32_t kTube = 0xFF3C4034;
// Pixels per frame unit; it must match the canvas size that WriteSheet creates.
constexpr float kSize = 64.0f;
constexpr float kPi = 3.14159265f;

enum class View { Toward, Away, Side };

// A figure in frame units (0..1, y down) before it is tipped over: joints
// relative to the feet's middle at (0.5, 0.9).
struct Pose {
    View view = View::Toward;
    float step = 0.0f;      // legs apart, -1..1 of a stride
    float crouch = 0.0f;    // 0 upright, 1 kneeling
    // Zero also selects the resting arms in Draw, so a throwing pose needs a value other than 0.
    // Ignored when tube is set.
    float armRaise = 0.0f;  // the throwing arm: 0 down, 1 back over the head, -1 forward
    float fall = 0.0f;      // 0 upright, 1 lying on his back
    bool rifle = true;
    bool tube = false;      // the bazooka on the shoulder
    bool aiming = false;
};

struct Point {
    float x, y;
};

// Maps upright joints to the canvas with one rotation fixed at construction, so all strokes of a
// frame fall together. It keeps a reference, so the canvas must outlive it.
class Figure {
public:
    Figure(MenuCanvas& canvas, float fall) : canvas_(canvas) {
        // Tipped over backward (toward screen right) about the hips, which
        // come down to the ground as he falls.
        const float a = fall * kPi / 2.0f;
        c_ = std::cos(a), s_ = std::sin(a);
        // The hips sink from 0.38 to 0.05, which leaves the lying body just above the ground line
        // instead of floating at hip height.
        pivotNow_ = kPivot * (1.0f - fall) + 0.05f * fall;
    }
    // local: x across, y up from the feet (frame units).
    Point Place(Point local) const {
        // Rotation is about the hip point, so its height is taken off first and the lowered one
        // added back. Upright, the two cancel and only the shift to (0.5, 0.9) remains. Fully
        // fallen, a head at y 0.71 has up 0.33 and lands at about (0.83, 0.85).
        const float up = local.y - kPivot;
        const float x = local.x * c_ + up * s_;
        const float y = -local.x * s_ + up * c_ + pivotNow_;
        return {0.5f + x, 0.9f - y};
    }
    // Stamps filled discs along the line from a to b, about two per pixel of length, so the stroke
    // has no gaps and its ends are round. Thickness is the full width in frame units.
    void Limb(Point a, Point b, float thickness, uint32_t colour) {
        const Point p = Place(a), q = Place(b);
        const float length = std::hypot(q.x - p.x, q.y - p.y) * kSize;
        // At least one step keeps the division below valid when both ends coincide, as they do for
        // Blob.
        const int steps = std::max(1, static_cast<int>(length * 2.0f));
        const float r = thickness * kSize / 2.0f;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const float cx = (p.x + (q.x - p.x) * t) * kSize, cy = (p.y + (q.y - p.y) * t) * kSize;
            for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
                for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
                    if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r + 0.25f)
                        canvas_.Put(x, y, colour);
        }
    }
    void Blob(Point centre, float radius, uint32_t colour) { Limb(centre, centre, radius * 2.0f, colour); }

private:
    static constexpr float kPivot = 0.38f;
    MenuCanvas& canvas_;
    float c_ = 1.0f, s_ = 0.0f, pivotNow_ = kPivot;
};

void Draw(MenuCanvas& canvas, const Pose& pose) {
    Figure f(canvas, pose.fall);
    const bool side = pose.view == View::Side;
    // Shoulders and head are measured from the hips, so crouching lowers the whole upper body: the
    // hips go from 0.36 to 0.22, the head from 0.71 to 0.57.
    const float hipY = 0.36f - 0.14f * pose.crouch;
    const float shoulderY = hipY + 0.26f;
    const float headY = shoulderY + 0.09f;
    const float stride = 0.09f * pose.step;
    // Legs: apart sideways from the front, fore and aft from the side.
    const float hipSpread = side ? 0.0f : 0.04f;
    const Point leftHip{-hipSpread, hipY}, rightHip{hipSpread, hipY};
    Point leftFoot{side ? -stride : -0.05f, 0.0f}, rightFoot{side ? stride : 0.05f, 0.0f};
    // From the front a stride can't show as distance, so the feet lift in turn: a positive stride
    // raises the left one, a negative the right, by at most 0.036.
    if (!side) leftFoot.y = std::max(0.0f, stride) * 0.4f, rightFoot.y = std::max(0.0f, -stride) * 0.4f;
    // Any crouch switches to the kneeling legs, which ignore the stride.
    if (pose.crouch > 0.0f) {
        // One knee on the ground, the other leg forward.
        const Point knee{-0.1f * pose.crouch, 0.1f - 0.04f * pose.crouch};
        f.Limb(leftHip, knee, 0.09f, kUniform);
        f.Limb(knee, {knee.x + 0.12f * pose.crouch, 0.02f}, 0.08f, kUniform);
        f.Limb(rightHip, {0.12f * pose.crouch, 0.14f}, 0.09f, kUniform);
        f.Limb({0.12f * pose.crouch, 0.14f}, {0.12f * pose.crouch, 0.0f}, 0.08f, kUniform);
        f.Blob({0.12f * pose.crouch, 0.01f}, 0.035f, kBoots);
    } else {
        f.Limb(leftHip, leftFoot, 0.09f, kUniform);
        f.Limb(rightHip, rightFoot, 0.09f, kUniform);
        f.Limb({leftFoot.x, leftFoot.y + 0.05f}, leftFoot, 0.08f, kBoots);
        f.Limb({rightFoot.x, rightFoot.y + 0.05f}, rightFoot, 0.08f, kBoots);
    }
    // Body and head.
    f.Limb({0.0f, hipY}, {0.0f, shoulderY}, side ? 0.14f : 0.2f, kUniform);
    f.Blob({0.0f, headY}, 0.055f, pose.view == View::Away ? kHelmet : kSkin);
    f.Limb({-0.07f, headY + 0.03f}, {0.07f, headY + 0.03f}, 0.06f, kHelmet);  // the helmet's rim
    f.Blob({0.0f, headY + 0.035f}, 0.05f, kHelmet);
    // Arms and weapons; side views face screen left (-x).
    const float dir = side ? -1.0f : 1.0f;
    if (pose.tube) {
        // The tube across the shoulder, longer forward when aiming.
        const float front = pose.aiming ? 0.36f : 0.22f;
        f.Limb({0.2f * -dir, shoulderY + 0.02f}, {front * dir, shoulderY + 0.05f}, 0.07f, kTube);
        f.Limb({0.0f, shoulderY}, {0.1f * dir, shoulderY - 0.04f}, 0.06f, kUniform);
    } else if (pose.armRaise != 0.0f) {
        // The throwing arm: back and up, or forward after the throw.
        const float a = pose.armRaise > 0.0f ? 2.4f * pose.armRaise : -0.6f * pose.armRaise;
        const float back = pose.armRaise > 0.0f ? -dir : dir;
        const Point hand{back * 0.16f * std::sin(a), shoulderY - 0.16f * std::cos(a)};
        f.Limb({0.0f, shoulderY}, hand, 0.06f, kUniform);
        f.Blob(hand, 0.03f, 0xFF2E3A2A);  // the grenade
        f.Limb({0.0f, shoulderY}, {0.05f * dir, hipY + 0.04f}, 0.06f, kUniform);
    } else {
        f.Limb({-0.1f, shoulderY}, {-0.11f - 0.02f * pose.step, hipY + 0.02f}, 0.06f, kUniform);
        f.Limb({0.1f, shoulderY}, {0.11f + 0.02f * pose.step, hipY + 0.02f}, 0.06f, kUniform);
        if (pose.rifle) f.Limb({0.14f * dir, hipY - 0.06f}, {0.09f * dir, shoulderY + 0.12f}, 0.035f, kRifle);
    }
}

// The infantryman's frame: the pose of the animation range it belongs to.
Pose SoldierPose(unsigned frame) {
    Pose p;
    auto in = [frame](unsigned a, unsigned b) { return frame >= a && frame <= b; };
    // A full sine cycle over the range. Dividing by the frame count, b - a + 1, keeps the last
    // frame from repeating the first when the walk loops.
    auto phase = [frame](unsigned a, unsigned b) {
        return std::sin(2.0f * kPi * static_cast<float>(frame - a) / static_cast<float>(b - a + 1));
    };
    // Runs from 0 at a to exactly 1 at b, so b must be greater than a. The subtraction is
    // unsigned: call it only for frames inside the range.
    auto progress = [frame](unsigned a, unsigned b) {
        return static_cast<float>(frame - a) / static_cast<float>(b - a);
    };
    if (frame == 0) {
        p.view = View::Toward;
    } else if (frame == 120) {
        p.view = View::Away;
    } else if (frame == 5) {
        p.view = View::Side;
    } else if (in(23, 36)) {
        p.view = View::Toward, p.step = phase(23, 36);
    } else if (in(134, 141)) {
        p.view = View::Away, p.step = phase(134, 141);
    } else if (in(8, 22)) {
        p.view = View::Side, p.step = phase(8, 22);
    } else if (in(87, 99)) {
        p.view = View::Toward, p.fall = progress(87, 99);
    } else if (in(121, 133)) {
        p.view = View::Away, p.fall = progress(121, 133);
    } else if (in(72, 86)) {
        p.view = View::Side, p.fall = progress(72, 86);
    } else if (in(100, 107)) {
        p.view = View::Side, p.armRaise = 0.2f + 0.8f * progress(100, 107), p.rifle = false;
    } else if (in(108, 113)) {
        // The 0.01 keeps frame 108, where progress is 0, in Draw's throwing branch.
        p.view = View::Side, p.armRaise = -progress(108, 113) - 0.01f, p.rifle = false;
    } else {
        // The frames no animation plays: kneeling and crouching.
        p.view = frame % 3 == 0 ? View::Toward : (frame % 3 == 1 ? View::Side : View::Away);
        p.crouch = frame % 2 ? 1.0f : 0.6f;
    }
    return p;
}

// Frames 0 to 2 walk, 3 to 6 sink slightly and aim from 4 on, and 7 to 13 fall, reaching 1 at 13.
Pose BazookaPose(unsigned frame) {
    Pose p;
    p.view = View::Side;
    p.tube = true;
    p.rifle = false;
    if (frame <= 2) {
        p.step = std::sin(2.0f * kPi * static_cast<float>(frame) / 3.0f);
    } else if (frame <= 6) {
        p.aiming = frame >= 4;
        p.crouch = 0.25f * static_cast<float>(frame - 3) / 3.0f;
    } else {
        p.fall = static_cast<float>(frame - 7) / 6.0f;
    }
    return p;
}

// Stops at the first file that fails and leaves those already written. The folder must end in a
// slash, since the name is appended directly; error may be null.
bool WriteSheet(const std::string& folder, const char* base, unsigned count, Pose (*pose)(unsigned),
                std::string* error) {
    for (unsigned frame = 0; frame < count; ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%04u.tga", base, frame);
        MenuCanvas canvas(64, 64, 32, 0);
        Draw(canvas, pose(frame));
        if (!canvas.WriteTga(folder + name)) {
            if (error) *error = "can't write " + folder + name;
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteSoldierSprites(const std::string& gameFolder, std::string* error) {
    const std::string root = gameFolder + "/";
    // The bazooka sheet is attempted only if the infantryman's succeeded, so error names the first
    // failure.
    return WriteSheet(root + kSoldierFolder, kSoldierBase, kSoldierFrames, SoldierPose, error) &&
           WriteSheet(root + kBazookaFolder, kBazookaBase, kBazookaFrames, BazookaPose, error);
}

}  // namespace soldier_sprites
