/*
 * Advances a soldier's sprite frame by elapsed milliseconds, using a table of rates and frame
 * ranges, and carries the unused time over in animClock. Behaviour code can change animation
 * without resetting the frame, because the next step moves a frame outside the new range to its
 * starting end.
 */
#include "battle/simulation/infantry/SoldierAnimation.h"

#include "battle/simulation/infantry/Soldier.h"
#include "engine/display/FramePresentation.h"

namespace {

// The position is the animation id, so the order must match SoldierAnimationId. Entries 21 to 29
// have no rate and stand on frame 0.
constexpr SoldierAnimationEntry kAnimations[kSoldierAnimationCount] = {
    {15, 0, 0},     {15, 120, 120}, {15, 5, 5},     {20, 23, 36},   {11, 134, 141}, {18, 8, 22},
    {15, 87, 99},   {15, 121, 133}, {15, 72, 86},   {15, 99, 99},   {15, 133, 133}, {15, 86, 86},
    {15, 37, 41},   {15, 41, 41},   {15, 0, 7},     {15, 114, 120}, {15, 52, 61},   {15, 42, 51},
    {15, 62, 71},   {15, 100, 107}, {15, 108, 113}, {0, 0, 0},      {0, 0, 0},      {0, 0, 0},
    {0, 0, 0},      {0, 0, 0},      {0, 0, 0},      {0, 0, 0},      {0, 0, 0},      {0, 0, 0},
    {9, 0, 2},      {8, 3, 6},      {8, 7, 13},     {8, 13, 13},
};

}  // namespace

const SoldierAnimationEntry& SoldierAnimationOf(int32_t id) { return kAnimations[IsSoldierAnimation(id) ? id : 0]; }

bool Soldier::StepAnimation() { return AdvanceFrames(static_cast<int32_t>(GetFrameTime())); }

bool Soldier::AdvanceFrames(int32_t ms) {
    const SoldierAnimationEntry& a = SoldierAnimationOf(animation);
    if (frame < a.first || frame > a.last) {
        frame = reverse ? a.last : a.first;
        animClock = 0;
        return false;
    }
    // Animations without a rate stand on their frame.
    if (a.fps <= 0) return false;
    // Whole milliseconds: 15 frames a second gives 66. A clock of 50 plus 100 ms then makes two
    // steps and leaves 18.
    const int32_t period = 1000 / a.fps;
    bool wrapped = false;
    // Summed in 64 bits: a clock read from a file may be anything.
    int64_t clock = static_cast<int64_t>(animClock) + (ms > 0 ? ms : 0);
    int64_t steps = clock >= period ? clock / period : 0;
    clock -= steps * period;
    // Whole turns beyond the first change nothing but the time it takes.
    const int64_t span = a.last - a.first + 1;
    // With 7 frames, 20 steps become 13, which end on the same frame and still report the wrap.
    if (steps > span) steps = span + steps % span;
    for (; steps > 0; --steps) {
        if (reverse) {
            if (--frame < a.first) frame = a.last, wrapped = true;
        } else {
            if (++frame > a.last) frame = a.first, wrapped = true;
        }
    }
    animClock = static_cast<int32_t>(clock);
    return wrapped;
}

bool Soldier::AnimationDone() const {
    const SoldierAnimationEntry& a = SoldierAnimationOf(animation);
    // This stays true for as long as the end frame is shown, and at once for an animation of one
    // frame, so callers have to change the state when they act on it.
    return frame == (reverse ? a.first : a.last);
}
