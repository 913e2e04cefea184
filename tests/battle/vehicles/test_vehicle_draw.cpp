// Drawing a vehicle on the recording display: the shadow by distance and
// setting, its texture and states, the instance by distance, wrecks, and the
// per-vehicle texture offsets written into the shared models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/simulation/common/BattleSettings.h"
#include "engine/display/DisplayDevice.h"
#include "engine/images/Material.h"
#include "engine/pipeline/RenderStateCache.h"
#include "motion_fixtures.h"
#include "support/FakeDirectDraw.h"

namespace {

using motion_fixtures::kFlatHeight;
using motion_fixtures::kTankType;
using motion_fixtures::MotionTest;
using motion_fixtures::TankDescription;
using motion_fixtures::TankOptions;

// Each name is the one the fake display gave the model's vertex buffer, so a test can tell from a
// recorded draw call which of the three models was drawn. `wreck` stays empty when the type is
// installed without a wreck model.
struct DrawnModels {
    std::string detailed, low, wreck;  // their vertex buffers' names
};

// Fixture that runs the real drawing code against a recording DirectDraw. SetUp opens the display
// on the fake, lays flat ground and installs one tank type with three separately named models. The
// tests then make a vehicle, draw it through DrawFrom and search the calls recorded by that one
// draw.
class VehicleDraw : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        // The fake has to be in place before InitDisplayDevice, so that the device and the
        // surfaces made from here on are the recording ones.
        FakeDirectDraw::Install(&fake_);
        RenderStates.switch_values = 1u << RenderSwitchAllowHardwareTnL;
        ASSERT_TRUE(InitDisplayDevice(nullptr) && SetExclusiveMode(nullptr) && SetDisplayMode(640, 480, 16, 0) &&
                    CreateDisplaySurfaces(0x92, nullptr, nullptr));
        SetViewportTransform(0, 0, 640, 480, 0.0f, 1.0f);
        // The far plane at 100000 lies well beyond the largest camera distance used here, 20000,
        // so the depth range does not limit the distance cases.
        SetPerspective(static_cast<float>(M_PI / 4), 16.0f, 100000.0f);
        // The fixture owns the grid. BattleTerrain and TheLevel.terrainGrid only borrow it, which
        // is why TearDown sets both to null.
        grid_ = std::make_unique<TerrainGrid>(nullptr, 0);
        ASSERT_TRUE(battle_support::BuildFlatCore(*grid_, 10));
        BattleTerrain = grid_.get();
        TheLevel.terrainGrid = grid_.get();
        // The x and y parts are equal in size, so a shadow moves one unit along +x for each unit
        // of height: a point 80 above the ground lands 80 further along +x. The shadow extent test
        // depends on this.
        TheLevel.shadowDirection = {0.70710677f, -0.70710677f, 0.70710677f};
        // The limit between the detailed and the low-detail model. The tests draw at 3999 and 4000
        // to hit both sides of it.
        TheLevel.vehiclesDetail = 4000.0f;
        // The three shadow textures: tanks, the aircraft, the field guns.
        for (int i = 0; i < 3; ++i) {
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof desc;
            desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
            // The size has no bearing on the tests. They recognise a shadow texture by the
            // surface's name, stored below, in the SetTexture calls.
            desc.dwWidth = desc.dwHeight = 8;
            IDirectDrawSurface7* surface = nullptr;
            ASSERT_EQ(fake_.CreateSurface(&desc, &surface, nullptr), DD_OK);
            TheTypeModels.vehicleShadows[i] = surface;
            shadowNames_[i] = fake_.FindSurface(surface)->Name();
        }
        // Comes after the display is open, because ReadDrawnModel expects each model to receive a
        // vertex buffer as it is read.
        models_ = InstallDrawnTank(kTankType);
    }

    void TearDown() override {
        // Order matters: the vehicles' instances point at the models, and the type table holds
        // plain pointers to them, so both are emptied before drawnModels_ frees the models. The
        // models in turn go while the display and the fake that made their vertex buffers still
        // exist.
        vehicles_.clear();
        ResetTypeModels();
        drawnModels_.clear();
        grid_.reset();
        TheLevel.terrainGrid = nullptr;
        BattleTerrain = nullptr;
        ShutdownDisplayDevice();
        FakeDirectDraw::Install(nullptr);
        MotionTest::TearDown();
    }

    // Reads one model and reports its buffer's name, taken as the last buffer the fake created, so
    // nothing else may create a buffer between the read and the lookup. The returned pointer is
    // borrowed: drawnModels_ owns the model, and growth of that vector moves only the owning
    // pointers, not the model itself.
    Model* ReadDrawnModel(const TankOptions& options, std::string& bufferName) {
        drawnModels_.push_back(vehicle_fixtures::ReadDescription(TankDescription(options)));
        Model* model = drawnModels_.back().get();
        EXPECT_TRUE(model && model->vertex_buffer) << "read on the display: hardware buffers";
        bufferName = fake_.LastVertexBuffer() ? fake_.LastVertexBuffer()->Name() : "";
        return model;
    }

    // The type's three models read with the display up, so that each has a
    // vertex buffer of its own to tell its draws apart.
    DrawnModels InstallDrawnTank(uint32_t type, const TankOptions& detailed = {}, const TankOptions& low = {},
                                 bool wreck = true) {
        DrawnModels names;
        Model* d = ReadDrawnModel(detailed, names.detailed);
        Model* l = ReadDrawnModel(low, names.low);
        // The wreck is built from the same options as the detailed model, so the two differ only
        // in their buffer's name.
        Model* w = wreck ? ReadDrawnModel(detailed, names.wreck) : nullptr;
        InstallModels(type, d, l, w);
        return names;
    }

    // A camera `height` straight above the point, north up.
    static void CameraAbove(float x, float y, float z) {
        // Rows hold the camera's axes and position: right is +x, up is +z, forward is -y (straight
        // down), then the place. The axes are perpendicular and of unit length, which
        // InvertRigidMatrix needs to turn the camera's placement into a view matrix.
        Matrix4 camera{};
        camera.m[0] = 1.0f;
        camera.m[6] = 1.0f;
        camera.m[9] = -1.0f;
        camera.m[12] = x;
        camera.m[13] = y;
        camera.m[14] = z;
        camera.m[15] = 1.0f;
        Matrix4 view;
        InvertRigidMatrix(view, camera);
        SetViewMatrix(view);
    }

    // What a single draw added to the fake's running logs. Models are drawn by indexed calls from
    // vertex buffers and do not appear in `fans`, so every entry there belongs to the shadow and
    // `shadowFans` is simply their number.
    struct DrawRecord {
        std::vector<std::string> calls;
        size_t shadowFans = 0;
        std::vector<FakeDevice::DrawnPrimitive> fans;
        std::vector<D3DMATERIAL7> materials;
    };
    // One draw from a camera `distance` above the vehicle, every render
    // state sent afresh.
    DrawRecord DrawFrom(Vehicle& v, float distance) {
        // Straight above, the height is the whole distance to the vehicle's origin, so a test can
        // place the camera exactly on a limit such as 2500 or 4000.
        CameraAbove(v.x, v.y + distance, v.z);
        // Without the reset, a state or texture equal to the one left by the previous draw could
        // be held back by the cache, and a test looking for its call would miss it.
        ResetRenderStateCaches();
        // The log sizes are noted after the camera and the reset, so calls made by those two stay
        // out of the record. The logs are never cleared, and the slices below start at these
        // marks.
        const size_t calls = fake_.calls.size();
        FakeDevice* device = fake_.Device();
        const size_t drawn = device->drawn.size();
        const size_t materials = device->materials.size();
        v.Draw();
        DrawRecord record;
        record.calls.assign(fake_.calls.begin() + static_cast<std::ptrdiff_t>(calls), fake_.calls.end());
        record.fans.assign(device->drawn.begin() + static_cast<std::ptrdiff_t>(drawn), device->drawn.end());
        record.shadowFans = record.fans.size();
        record.materials.assign(device->materials.begin() + static_cast<std::ptrdiff_t>(materials),
                                device->materials.end());
        return record;
    }
    // Matches the beginning of a call, for calls whose later arguments do not matter. HasCall
    // wants the whole text, so that a texture name ending in 1 is not taken for one ending in 10.
    static bool Has(const DrawRecord& r, const std::string& prefix) {
        return std::any_of(r.calls.begin(), r.calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    static bool HasCall(const DrawRecord& r, const std::string& call) {
        return std::find(r.calls.begin(), r.calls.end(), call) != r.calls.end();
    }
    // Position of the first matching call at or after `from`, or -1. Positions from the same
    // record can be compared to check the order of calls.
    static int IndexOf(const DrawRecord& r, const std::string& prefix, int from = 0) {
        for (size_t i = static_cast<size_t>(from); i < r.calls.size(); ++i)
            if (r.calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    // The closing space ends the buffer's name, so the prefix cannot match another buffer whose
    // name merely starts the same way.
    static std::string Drew(const std::string& buffer) { return "Device.DrawIndexedPrimitiveVB 4 " + buffer + " "; }

    FakeDirectDraw fake_;
    std::vector<std::unique_ptr<Model>> drawnModels_;  // freed before the fake
    std::string shadowNames_[3];
    DrawnModels models_;
};

TEST_F(VehicleDraw, ShadowsByTheSettingAndTheDistance) {
    // Setting 1 reaches 2500 inclusive: 2500 casts and 2500.5 does not. For 2 and 3 the cases
    // bracket the limit, between 3000 and 4500.5 and between 10000 and 10001. Setting 0 casts
    // nothing even at 100, and 7 still casts at 20000.
    struct Case {
        uint32_t setting;
        float distance;
        bool casts;
    } cases[] = {{1, 2500.0f, true},   {1, 2500.5f, false}, {2, 3000.0f, true},   {2, 4500.5f, false},
                 {3, 10000.0f, true},  {3, 10001.0f, false}, {0, 100.0f, false},  {7, 20000.0f, true}};
    Vehicle& v = MakeVehicle();
    for (const Case& c : cases) {
        TheBattleSettings.shadowVisibility = c.setting;
        const DrawRecord r = DrawFrom(v, c.distance);
        EXPECT_EQ(r.shadowFans > 0, c.casts) << c.setting << " at " << c.distance;
        // The texture is checked along with the fans, so that no shadow texture is bound when no
        // shadow is cast.
        EXPECT_EQ(HasCall(r, "Device.SetTexture 0 " + shadowNames_[0]), c.casts) << c.setting << " at " << c.distance;
    }
}

TEST_F(VehicleDraw, EachKindHasItsShadowAndBunkersHaveNone) {
    // With this setting a distance of 1000 is well in range, so a missing shadow can only come
    // from the vehicle's type.
    TheBattleSettings.shadowVisibility = 7;
    // `shadow` is an index into shadowNames_, in the order SetUp made the textures. Each case also
    // checks that the other two textures are not bound.
    struct Case {
        uint32_t type;
        int shadow;  // -1: none
    } cases[] = {{0, 0}, {31, 2}, {32, 2}, {34, 1}, {40, -1}, {41, -1}, {12, 0}};
    for (const Case& c : cases) {
        // SetUp has already installed the models of kTankType; any other type needs its own before
        // a vehicle is made.
        if (c.type != kTankType) InstallDrawnTank(c.type);
        Vehicle& v = MakeVehicle(c.type);
        const DrawRecord r = DrawFrom(v, 1000.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(HasCall(r, "Device.SetTexture 0 " + shadowNames_[i]), i == c.shadow) << c.type << " " << i;
        }
        EXPECT_EQ(r.shadowFans > 0, c.shadow >= 0) << c.type;
    }
}

TEST_F(VehicleDraw, TheShadowLiesOnTheLevelPlaneWithTheTranslucentStates) {
    TheBattleSettings.shadowVisibility = 7;
    Vehicle& v = MakeVehicle();
    const DrawRecord r = DrawFrom(v, 1000.0f);
    // If the texture is never bound this is the number of calls, from where IndexOf finds no fan
    // and returns -1, so the second assertion below stops the test.
    const int texture = static_cast<int>(std::find(r.calls.begin(), r.calls.end(), "Device.SetTexture 0 " + shadowNames_[0]) -
                                         r.calls.begin());
    const int firstFan = IndexOf(r, "Device.DrawPrimitive", texture);
    ASSERT_GE(texture, 0);
    ASSERT_GT(firstFan, texture);
    // A state affects the shadow only if it is set before the first fan, so each call must fall
    // between the texture and that fan.
    const auto between = [&](const std::string& call) {
        const int at = IndexOf(r, call, texture);
        return at > texture && at < firstFan;
    };
    EXPECT_TRUE(between("Device.SetRenderState " + std::to_string(D3DRENDERSTATE_SRCBLEND) + " " +
                        std::to_string(D3DBLEND_SRCALPHA)));
    EXPECT_TRUE(between("Device.SetRenderState " + std::to_string(D3DRENDERSTATE_DESTBLEND) + " " +
                        std::to_string(D3DBLEND_INVSRCALPHA)));
    EXPECT_TRUE(between("Device.SetRenderState " + std::to_string(D3DRENDERSTATE_ALPHABLENDENABLE) + " 1"));
    ASSERT_TRUE(between("Device.SetMaterial"));
    // The shadow's material is the first set in this draw: white, with a
    // specular alpha of 0 and no power.
    ASSERT_FALSE(r.materials.empty());
    const D3DMATERIAL7& white = r.materials.front();
    for (const D3DCOLORVALUE& c : {white.diffuse, white.ambient, white.emissive}) {
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 1.0f);
        EXPECT_EQ(c.b, 1.0f);
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_EQ(white.specular.r, 1.0f);
    EXPECT_EQ(white.specular.a, 0.0f);
    EXPECT_EQ(white.power, 0.0f);
    // Cut onto the ground 2 off it, cast along the sun from the hull box
    // (x -150..150, 80 high) onto the level plane through the vehicle.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& fan : r.fans) {
        for (size_t i = 0; i < fan.VertexCount(sizeof(UnlitVertex)); ++i) {
            const UnlitVertex vertex = fan.At<UnlitVertex>(i);
            // Measured as a distance, so the test accepts the shadow on either side of the
            // ground's height.
            EXPECT_NEAR(std::fabs(vertex.y - kFlatHeight), 2.0f, 1e-3f);
            minX = std::min(minX, vertex.x);
            maxX = std::max(maxX, vertex.x);
        }
    }
    // The sun shifts points towards +x, so the left edge comes from the box's bottom and stays at
    // -150. The right edge comes from its top: 80 high, it moves 80 along, giving 150 + 80 = 230.
    EXPECT_NEAR(minX, -150.0f, 1.0f);
    EXPECT_NEAR(maxX, 150.0f + v.hullBox.half_size[1] * 2.0f, 1.0f);
}

TEST_F(VehicleDraw, TheLevelOfDetailDistancePicksTheInstance) {
    TheBattleSettings.shadowVisibility = 0;
    Vehicle& v = MakeVehicle();
    // The limit itself already counts as far: at 4000 the low-detail model is drawn, and one unit
    // nearer the detailed one.
    const DrawRecord far = DrawFrom(v, 4000.0f);
    EXPECT_TRUE(Has(far, Drew(models_.low)));
    EXPECT_FALSE(Has(far, Drew(models_.detailed)));
    const DrawRecord near = DrawFrom(v, 3999.0f);
    EXPECT_TRUE(Has(near, Drew(models_.detailed)));
    EXPECT_FALSE(Has(near, Drew(models_.low)));
    EXPECT_FALSE(Has(near, Drew(models_.wreck)));
}

TEST_F(VehicleDraw, AWreckWithAWreckModelShowsItPosed) {
    Vehicle& v = MakeVehicle();
    v.state = kVehicleWreckState;
    v.turretAngle = 0.7f;
    v.gunElevation = 0.1f;
    const DrawRecord r = DrawFrom(v, 500.0f);
    EXPECT_TRUE(Has(r, Drew(models_.wreck)));
    EXPECT_FALSE(Has(r, Drew(models_.detailed)));
    // A type with its own wreck model is drawn in normal light; the darkening is for types without
    // one.
    EXPECT_FALSE(Has(r, "Device.LightEnable 0 0"));
    const VehicleNodeBinding& wreck = TheVehicleCatalogue.wreckNodes[kTankType];
    ASSERT_GE(wreck.turret, 0);
    // The expected pose starts from the model's rest matrices and turns them with the engine's own
    // functions: the turret by the negated angle about y, the gun by its elevation about x. The
    // comparison is exact, so Draw must arrive at the same floats. The pose belongs to the
    // vehicle's instance nodes, not to the shared model.
    Matrix4 turret = v.wreckModel->model->nodes[wreck.turret]->local_matrix;
    RotateMatrixY(turret, -0.7f);
    Matrix4 gun = v.wreckModel->model->nodes[wreck.gunBase]->local_matrix;
    RotateMatrixX(gun, 0.1f);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(v.wreckModel->nodes[wreck.turret]->local_matrix.m[k], turret.m[k]);
        EXPECT_EQ(v.wreckModel->nodes[wreck.gunBase]->local_matrix.m[k], gun.m[k]);
    }
}

TEST_F(VehicleDraw, AWreckWithoutOneIsDrawnDark) {
    // Replaces the models from SetUp, so the draw is looked for under the new buffer names in
    // `plain` and not those in models_.
    const DrawnModels plain = InstallDrawnTank(kTankType, {}, {}, false);
    TheBattleSettings.shadowVisibility = 0;
    Vehicle& v = MakeVehicle();
    v.state = kVehicleWreckState;
    const DrawRecord r = DrawFrom(v, 500.0f);
    // The dark look is light 0 switched off and the ambient lowered to grey 30 (0x1E) before the
    // model is drawn. Afterwards the light comes back on and the ambient goes to grey 64 (0x40),
    // so that later draws are not darkened.
    const int off = IndexOf(r, "Device.LightEnable 0 0");
    const int dark = IndexOf(r, "Device.SetRenderState " + std::to_string(D3DRENDERSTATE_AMBIENT) + " " +
                                    std::to_string(0xFF1E1E1Eu));
    const int drawn = IndexOf(r, Drew(plain.detailed));
    const int on = IndexOf(r, "Device.LightEnable 0 1");
    const int ambient = IndexOf(r, "Device.SetRenderState " + std::to_string(D3DRENDERSTATE_AMBIENT) + " " +
                                       std::to_string(0xFF404040u));
    // A call that was not found has position -1, which any draw would come after, so both must be
    // shown to exist before the order means anything.
    ASSERT_GE(off, 0);
    ASSERT_GE(dark, 0);
    EXPECT_GT(drawn, off);
    EXPECT_GT(drawn, dark);
    EXPECT_GT(on, drawn);
    EXPECT_GT(ambient, drawn);
    // A live vehicle touches neither.
    v.state = 0;
    const DrawRecord live = DrawFrom(v, 500.0f);
    EXPECT_FALSE(Has(live, "Device.LightEnable"));
    EXPECT_FALSE(Has(live, "Device.SetRenderState " + std::to_string(D3DRENDERSTATE_AMBIENT)));
}

TEST_F(VehicleDraw, HullNumberAndTrackOffsetsGoIntoTheSharedModels) {
    Vehicle& v = MakeVehicle();
    v.hullNumber[0] = 4;
    v.hullNumber[1] = 0;
    v.hullNumber[2] = 7;
    v.leftTrackOffsets = {0.25f, -0.5f, 0.75f};
    v.rightTrackOffsets = {0.1f, 0.2f, 0.3f};
    v.leftTrackMoving = 1;
    v.rightTrackMoving = 0;
    v.SetModelTextureOffsets();
    // Both levels of detail must carry the offsets, since either may be the one drawn.
    for (Model* model : {TheTypeModels.vehicles[kTankType].detailed, TheTypeModels.vehicles[kTankType].lowDetail}) {
        const auto offset = [&](uint32_t material) { return model->materials[material]->texture_offset; };
        // A digit's offset is the digit times 0.098, the width of one cell in the digits texture:
        // 4 gives 0.392, 0 gives 0 and 7 gives 0.686.
        EXPECT_EQ(offset(motion_fixtures::MaterialHundreds)[0], 0.39199999f);
        EXPECT_EQ(offset(motion_fixtures::MaterialTens)[0], 0.0f);
        EXPECT_EQ(offset(motion_fixtures::MaterialUnits)[0], 0.68599999f);
        for (uint32_t m : {motion_fixtures::MaterialHundreds, motion_fixtures::MaterialTens, motion_fixtures::MaterialUnits})
            EXPECT_EQ(offset(m)[1], 0.0f);
        // The second coordinate depends on whether the side is moving. With the left track's
        // moving flag set, its three materials are expected at 0.5, 0.5 and 0; the right side,
        // with its flag clear, stays at 0 throughout.
        const float leftV[3] = {0.5f, 0.5f, 0.0f};
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(offset(motion_fixtures::MaterialLeftTrack1 + i)[0], v.leftTrackOffsets[i]);
            EXPECT_EQ(offset(motion_fixtures::MaterialLeftTrack1 + i)[1], leftV[i]);
            EXPECT_EQ(offset(motion_fixtures::MaterialRightTrack1 + i)[0], v.rightTrackOffsets[i]);
            EXPECT_EQ(offset(motion_fixtures::MaterialRightTrack1 + i)[1], 0.0f);
        }
    }
}

TEST_F(VehicleDraw, TwoVehiclesOfATypeEachDrawWithTheirOwnOffsets) {
    Vehicle& a = MakeVehicle();
    Vehicle& b = MakeVehicle(kTankType, 600.0f, 0.0f);
    a.leftTrackOffsets[0] = 0.3f;
    b.leftTrackOffsets[0] = -0.6f;
    a.hullNumber[2] = 1;
    b.hullNumber[2] = 9;
    Model* shared = TheTypeModels.vehicles[kTankType].detailed;
    // Both vehicles share one model, so each draw has to write its own offsets again. The second
    // round shows that a's values return after b has overwritten them.
    for (int round = 0; round < 2; ++round) {
        DrawFrom(a, 500.0f);
        EXPECT_EQ(shared->materials[motion_fixtures::MaterialLeftTrack1]->texture_offset[0], 0.3f);
        EXPECT_EQ(shared->materials[motion_fixtures::MaterialUnits]->texture_offset[0], 1 * 0.098f);
        DrawFrom(b, 500.0f);
        EXPECT_EQ(shared->materials[motion_fixtures::MaterialLeftTrack1]->texture_offset[0], -0.6f);
        EXPECT_EQ(shared->materials[motion_fixtures::MaterialUnits]->texture_offset[0], 9 * 0.098f);
    }
}

TEST_F(VehicleDraw, BindingsLargerOrSmallerThanTheArraysAreKeptApart) {
    // One track material a side on the detailed model, three on the
    // low-detail one; only the units digit.
    TankOptions detailed;
    detailed.tracksPerSide = 1;
    detailed.digits = 4;
    TankOptions low;
    low.digits = 4;
    // Installed before the vehicle is made, because the vehicle's track offset arrays get their
    // size from the detailed model's binding.
    InstallDrawnTank(kTankType, detailed, low);
    Vehicle& v = MakeVehicle();
    // The mismatch under test: the vehicle holds one offset a side while the low-detail model
    // binds three materials.
    ASSERT_EQ(v.leftTrackOffsets.size(), 1u);
    ASSERT_EQ(TheVehicleCatalogue.lowDetailNodes[kTankType].leftTrack.count, 3u);
    v.leftTrackOffsets[0] = 0.4f;
    v.hullNumber[0] = 5;
    v.hullNumber[1] = 6;
    v.hullNumber[2] = 3;
    v.SetModelTextureOffsets();
    Model* lowModel = TheTypeModels.vehicles[kTankType].lowDetail;
    EXPECT_EQ(lowModel->materials[motion_fixtures::MaterialLeftTrack1]->texture_offset[0], 0.4f);
    // The second and third materials have no offset in the vehicle's array, so they keep 0 and
    // nothing is read past its end.
    EXPECT_EQ(lowModel->materials[motion_fixtures::MaterialLeftTrack1 + 1]->texture_offset[0], 0.0f);
    EXPECT_EQ(lowModel->materials[motion_fixtures::MaterialLeftTrack1 + 2]->texture_offset[0], 0.0f);
    for (Model* model : {TheTypeModels.vehicles[kTankType].detailed, lowModel}) {
        // Neither model binds the hundreds or tens digit, so the 5 and the 6 must leave those
        // materials untouched, and only the 3 is written, as 3 x 0.098.
        EXPECT_EQ(model->materials[motion_fixtures::MaterialHundreds]->texture_offset[0], 0.0f);
        EXPECT_EQ(model->materials[motion_fixtures::MaterialTens]->texture_offset[0], 0.0f);
        EXPECT_EQ(model->materials[motion_fixtures::MaterialUnits]->texture_offset[0], 3 * 0.098f);
    }
}

TEST_F(VehicleDraw, TheWorldStackIsBalancedAndAMissingInstanceDrawsNothing) {
    TheBattleSettings.shadowVisibility = 7;
    // A recognisable world matrix set before drawing. If a draw left its own matrix behind, the 42
    // would be gone at the end.
    Matrix4 marker;
    SetIdentityMatrix(marker);
    marker.m[12] = 42.0f;
    SetWorldMatrix(marker);
    Vehicle& v = MakeVehicle();
    // The three draws take the three paths in turn: detailed at 500, low detail at 5000, then the
    // wreck model.
    DrawFrom(v, 500.0f);
    DrawFrom(v, 5000.0f);
    v.state = kVehicleWreckState;
    DrawFrom(v, 500.0f);
    Matrix4 world;
    GetWorldMatrix(world);
    EXPECT_EQ(world.m[12], 42.0f);
    // Without models nothing but the shadow is drawn, and nothing breaks.
    Vehicle& bare = MakeVehicle(5);
    const DrawRecord r = DrawFrom(bare, 500.0f);
    // The prefix names no buffer, so it rules out a draw from any model.
    EXPECT_FALSE(Has(r, "Device.DrawIndexedPrimitiveVB"));
}

}  // namespace
