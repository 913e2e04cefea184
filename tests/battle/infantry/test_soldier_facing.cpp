// Which way a soldier's sprite faces: his back when he walks away from the
// camera, his front when he walks toward it, his side, mirrored when he
// walks to the right of the view, when he crosses it; for a camera looking
// north and one looking east, standing, walking and dying. And the bazooka
// man, mirrored when his point lies to the right of his building.
#include "infantry_fixtures.h"

#include <string>

#include "battle/simulation/infantry/SoldierDrawing.h"

using namespace infantry_fixtures;

namespace {

// World to view for a camera looking north (-z; the fixture's) or east
// (+x): the view's x runs to the right of the screen, its z away from the
// camera.
Matrix4 ViewLooking(char heading) {
    Matrix4 view;
    SetIdentityMatrix(view);
    if (heading == 'N') {
        view.m[10] = -1.0f;  // east on the right, north away
    } else {
        view.m[0] = 0.0f, view.m[2] = 1.0f;    // east away
        view.m[8] = 1.0f, view.m[10] = 0.0f;   // south on the right
    }
    return view;
}

struct Facing {
    const char* name;
    char camera;      // 'N' or 'E'
    Vector2 target;   // from a soldier at the origin
    int32_t walkMode;
    int32_t standing, walking, dying;
    uint8_t mirrored;
};

constexpr int32_t kStanding = 0, kWalking = 1, kDying = 7;

class SoldierFacingTest : public InfantryTest {};

TEST_F(SoldierFacingTest, BackFrontAndMirroredSide) {
    const Facing cases[] = {
        {"north, away from a camera looking north", 'N', {0, -1000}, 0, kAnimStandAway, kAnimWalkAway, kAnimDieAway, 0},
        {"south, toward it", 'N', {0, 1000}, 0, kAnimStandToward, kAnimWalkToward, kAnimDieToward, 0},
        {"east, to its right", 'N', {1000, 0}, 0, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 1},
        {"west, to its left", 'N', {-1000, 0}, 0, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 0},
        {"east, away from a camera looking east", 'E', {1000, 0}, 0, kAnimStandAway, kAnimWalkAway, kAnimDieAway, 0},
        {"west, toward it", 'E', {-1000, 0}, 0, kAnimStandToward, kAnimWalkToward, kAnimDieToward, 0},
        {"south, to its right", 'E', {0, 1000}, 0, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 1},
        {"north, to its left", 'E', {0, -1000}, 0, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 0},
        // The walk modes turn the step: away from a target to the north is
        // south; sideways of it east (mode 1) and west (mode 2).
        {"away from a target north", 'N', {0, -1000}, 3, kAnimStandToward, kAnimWalkToward, kAnimDieToward, 0},
        {"mode 1 of a target north", 'N', {0, -1000}, 1, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 1},
        {"mode 2 of a target north", 'N', {0, -1000}, 2, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 0},
        // More along one axis than the other decides.
        {"north-north-east", 'N', {400, -1000}, 0, kAnimStandAway, kAnimWalkAway, kAnimDieAway, 0},
        {"east-south-east", 'N', {1000, 400}, 0, kAnimStandSide, kAnimWalkSide, kAnimDieSide, 1},
    };
    for (const Facing& c : cases) {
        SetViewMatrix(ViewLooking(c.camera));
        for (int32_t state : {kStanding, kWalking, kDying}) {
            SCOPED_TRACE(std::string(c.name) + ", state " + std::to_string(state));
            Soldier s({0.0f, kFlatHeight, 0.0f}, 1, {}, nullptr);
            s.target = {c.target.x, 0.0f, c.target.y};
            s.walkMode = c.walkMode;
            s.state = state;
            s.speed = 100.0f;
            s.mirrored = 1 - c.mirrored;  // the walk sets it either way
            s.WalkTowardTarget();
            const int32_t expected = state == kStanding ? c.standing : (state == kWalking ? c.walking : c.dying);
            EXPECT_EQ(s.animation, expected);
            EXPECT_EQ(s.mirrored, c.mirrored);
            // The drawn sprite runs its sheet's u backward when mirrored.
            const Billboard b = MakeSoldierBillboard(s, s.width, s.height, s.mirrored != 0);
            EXPECT_EQ(b.u[0] > b.u[1], c.mirrored == 1);
        }
    }
}

TEST_F(SoldierFacingTest, TheBazookaManIsMirroredWhenHisPointLiesToTheRight) {
    const struct {
        char camera;
        Vector2 point;  // from his start at the origin
        uint8_t mirrored;
    } cases[] = {
        {'N', {400, -400}, 1}, {'N', {-400, -400}, 0}, {'N', {300, 500}, 1},
        {'E', {400, 400}, 1},  {'E', {400, -400}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.camera << " " << c.point.x << "," << c.point.y);
        SetViewMatrix(ViewLooking(c.camera));
        Soldier man({0.0f, kFlatHeight, 0.0f}, 0, {c.point.x, 0.0f, c.point.y}, nullptr);
        man.mirrored = 1 - c.mirrored;
        man.PlaceBazookaMan();
        EXPECT_EQ(man.mirrored, c.mirrored);
    }
}

}  // namespace
