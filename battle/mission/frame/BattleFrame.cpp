#include "battle/mission/frame/BattleFrame.h"

#include <cmath>
#include <limits>

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/frame/MissionLogic.h"
#include "battle/mission/hud/WeaponPanel.h"
#include "battle/mission/main/BattleMain.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/play/EditorCamera.h"
#include "battle/mission/play/PlayerControls.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/FloatToInt.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/Pi.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/ActiveEffects.h"
#include "battle/simulation/infantry/Infantry.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/Vehicle.h"
#include "battle/simulation/vehicles/VehicleCatalogue.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/Material.h"
#include "engine/models/DrawQueue.h"
#include "engine/models/Model.h"
#include "engine/pipeline/MatrixMath.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/text/FlatPrimitives.h"

BattleFrameState TheBattleFrame;

void ResetBattleFrame() { TheBattleFrame = BattleFrameState{}; }

namespace {

constexpr uint32_t kWorldAmbient = 0xFF404040u;
constexpr float kOrbitPerMs = 0.001f;
constexpr float kSkyScrollPerMs = 0.00001f;
constexpr float kCloudTurnPerMs = 0.00001f;
constexpr float kSeaScrollPerMs = 0.00007f;
constexpr int32_t kCloudNode = 2;
constexpr int32_t kCloudMaterial = 2;
constexpr float kCrosshairReach = 6000.0f;
constexpr float kCrosshairWidth = 0.05f;
constexpr float kCrosshairHeight = 0.0667f;
// The depth of the overlay's quads: at the near plane, in front of all.
constexpr float kCrosshairDepth = 16.0f;
constexpr uint32_t kInvulnerableFlag = 1;

// The marker's colours, by kind: Destroy red, Go To and Get Supply blue.
D3DMATERIAL7 MarkerMaterial(float red, float blue) {
    const D3DCOLORVALUE colour{red, 0.0f, blue, 1.0f};
    return D3DMATERIAL7{colour, colour, colour, colour, 0.0f};
}
const D3DMATERIAL7 kMarkerMaterials[2] = {MarkerMaterial(1.0f, 0.0f), MarkerMaterial(0.0f, 1.0f)};

Vehicle* PlayerVehicle() { return PlayerVehicleEntry ? PlayerVehicleEntry->vehicle : nullptr; }

bool IsWreck(const Vehicle& vehicle) { return vehicle.state == kVehicleWreckState; }
bool IsArmed(const Vehicle& vehicle) { return GetVehicleType(vehicle.type).nodes.hasGun != 0; }

// The view of the player's camera mode, or the free camera's in mode 0 or
// without a player; then the shake moves it.
void PlaceView(const MissionState& state, Vehicle* player) {
    if (state.cameraMode != CameraEditor && player) {
        player->PlaceCamera(CameraPlacementOf(state.cameraMode));
    } else {
        SetFreeCameraView();
    }
    Matrix4 view;
    GetViewMatrix(view);
    TranslateMatrix(view, state.shakeAPosition, -state.shakeBPosition, 0.0f);
    SetViewMatrix(view);
}

// The sky stands over the camera: our maps reach 16000 by 32000 from the
// origin, twice the far plane, so no dome at the origin can surround every
// camera and still lie inside the far plane. Moved along the ground with
// the camera (its heights stay the world's), one dome smaller than the far
// plane covers the whole view from anywhere.
void PlaceSkyAtCamera() {
    Vector3 camera;
    GetCameraPosition(camera);
    Matrix4 world;
    SetIdentityMatrix(world);
    TranslateMatrix(world, camera.x, 0.0f, camera.z);
    SetWorldMatrix(world);
}

void DrawSky(MissionState& state, Vehicle* player, float ms) {
    BattleFrameState& frame = TheBattleFrame;
    TypeModels& models = TheTypeModels;
    SetAmbientLight(0xFFFFFFFFu);
    // The sky covers every pixel the ground leaves; the target is cleared
    // all the same, so that a level without a sky shows the clear colour.
    ClearTargets(ClearTarget | ClearDepth);
    BeginScene();
    SetLight(0, TheLevel.sunLight);
    SetMaterial(TheLevel.sceneMaterial);
    // A paused or finished mission orbits the view around the vehicle.
    if (state.cameraMode != CameraEditor && player && state.paused) {
        state.aimYaw = WrapAngle(state.aimYaw + kOrbitPerMs * ms);
        state.cameraMode = CameraVehicle1;
    }
    PlaceView(state, player);
    LoadIdentityMatrix(MatrixSlotWorld);
    SetTexCoordSource(0, 0);
    SetTextureTransformFlags(0, D3DTTFF_DISABLE);
    SetSrcBlend(BlendOne);
    SetDestBlend(BlendZero);
    SetRenderSwitch(RenderSwitchAlphaBlend, 0);
    SetRenderSwitch(RenderSwitchClipping, 1);
    SetRenderSwitch(RenderSwitchFog, 0);
    EnableLight(0, 0);
    frame.skyScroll += kSkyScrollPerMs * ms;
    if (frame.skyScroll >= 1.0f) frame.skyScroll -= 1.0f;
    SetDepthFunc(CompareAlways);
    SetDepthMode(DepthModeWBufferIfSupported);
    if (models.skyInstance) {
        PlaceSkyAtCamera();
        models.skyInstance->DrawTree(NodeWalkChildren);
        // The ground is drawn at the identity, as before.
        LoadIdentityMatrix(MatrixSlotWorld);
    }
    SetDepthFunc(CompareLessEqual);
    // A sky without the cloud layer or its material skips their motion. The
    // layer spins about its own z axis, which stands vertical: a turn about
    // the parent's z would tilt it further every frame.
    if (models.skyInstance && models.skyInstance->NodeCount() > static_cast<uint32_t>(kCloudNode)) {
        RotateMatrixZ(models.skyInstance->nodes[kCloudNode]->local_matrix, kCloudTurnPerMs * ms);
    }
    if (models.sky && models.sky->MaterialCount() > static_cast<uint32_t>(kCloudMaterial)) {
        models.sky->EnableMaterialTextureTransform(kCloudMaterial);
        models.sky->SetMaterialTextureOffset(kCloudMaterial, frame.skyScroll, frame.skyScroll);
    }
    SetRenderSwitch(RenderSwitchFog, 1);
    SetFogRange(TheLevel.skyFogNear, TheLevel.skyFogFar);
    SetFogColor(TheLevel.skyFogColor);
    FlushDrawQueue();
}

void DrawWorld(const MissionState& state, Vehicle* player) {
    ClearTargets(ClearDepth);
    EnableLight(0, 1);
    SetRenderSwitch(RenderSwitchFog, 1);
    SetFogRange(TheLevel.fogNear, TheLevel.fogFar);
    SetFogColor(TheLevel.fogColor);
    SetAmbientLight(kWorldAmbient);
    PlaceView(state, player);
    if (TheLevel.terrainGrid) TheLevel.terrainGrid->Draw();
    LoadIdentityMatrix(MatrixSlotWorld);
    if (TheObjectWorld) TheObjectWorld->Draw();
    if (state.cameraMode == CameraEditor) DrawEditorOverlay();
}

// The heading of the view direction; a view straight down keeps the last.
void UpdateViewHeading(MissionState& state) {
    Matrix4 view;
    GetViewMatrix(view);
    Vector2 direction{view.m[10], view.m[2]};
    const float length = std::sqrt(static_cast<float>(direction.Dot(direction)));
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    direction.Scale(1.0f / length);
    state.viewHeading = direction.GetAngle();
}

// Where the gun will point once the turret and gun reach the aim.
struct AimedGun {
    bool valid = false;
    Vector3 muzzle{};
    Vector3 direction{};
};

Vector3 Normalised(Vector3 v) {
    const float length = std::sqrt(static_cast<float>(v.Dot(v)));
    if (length > 0.0f && std::isfinite(length)) v.Scale(1.0f / length);
    return v;
}

// The gun node placed for a pose of the nodes: its world matrix.
Matrix4 GunMatrix(const Vehicle& vehicle) {
    Matrix4 world;
    vehicle.GetWorldMatrix(world);
    const int32_t gun = GetVehicleType(vehicle.type).nodes.gun;
    if (!vehicle.detailedModel || gun < 0 || static_cast<uint32_t>(gun) >= vehicle.detailedModel->NodeCount()) {
        return world;
    }
    SetWorldMatrix(world);
    vehicle.detailedModel->ApplyNodeTransform(gun);
    Matrix4 muzzle;
    GetWorldMatrix(muzzle);
    return muzzle;
}

void DrawAimingGhost(const Matrix4& muzzle) {
    Model* ghost = TheTypeModels.aimingGhost;
    if (!ghost) return;
    if (!ghost->materials.empty()) ghost->materials[0]->Animate();
    SetWorldMatrix(muzzle);
    ghost->DrawTree(NodeWalkChildren);
}

// The nodes posed at the aim show, with the ghost, where the shot will go;
// then they go back to where the turret and gun really are.
AimedGun PoseVirtualGun(const MissionState& state, Vehicle* player) {
    AimedGun aimed;
    if (!player || IsWreck(*player) || !IsArmed(*player)) return aimed;
    player->PoseTurretNodes(state.aimYaw, state.aimPitch);
    const Matrix4 muzzle = GunMatrix(*player);
    aimed.valid = true;
    aimed.muzzle = {muzzle.m[12], muzzle.m[13], muzzle.m[14]};
    aimed.direction = Normalised({-muzzle.m[8], -muzzle.m[9], -muzzle.m[10]});
    if (TheBattleSettings.virtualGun && state.cameraMode != CameraMachineGun) DrawAimingGhost(muzzle);
    player->PoseTurretNodes(player->turretAngle, player->gunElevation);
    LoadIdentityMatrix(MatrixSlotWorld);
    return aimed;
}

void DrawSea(float ms) {
    BattleFrameState& frame = TheBattleFrame;
    Model* sea = TheTypeModels.sea;
    Matrix4 world;
    SetIdentityMatrix(world);
    world.m[13] = static_cast<float>(TheLevel.seaLevel);
    SetWorldMatrix(world);
    SetTextureAddress(0, D3DTADDRESS_WRAP);
    if (sea) sea->DrawTree(NodeWalkChildren);
    FlushDrawQueue();
    frame.seaScroll += kSeaScrollPerMs * ms;
    if (frame.skyScroll > 1.0f) frame.skyScroll -= 1.0f;
    if (frame.seaScroll > 1.0f) frame.seaScroll -= 1.0f;
    if (sea && !sea->materials.empty()) {
        sea->materials[0]->Animate();
        sea->SetMaterialTextureOffset(0, 0.0f, frame.seaScroll);
    }
    LoadIdentityMatrix(MatrixSlotWorld);
}

void DrawEffects(const MissionState& state) {
    UpdateActiveEffects(state.paused ? 1 : 0);
    FlushDrawQueue();
    // The marker's blended state.
    SetColorStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    SetAlphaStage(0, TextureArgTexture, D3DTOP_MODULATE, TextureArgDiffuse);
    SetMaterial(TheLevel.effectMaterial);
    SetRenderSwitch(RenderSwitchAlphaBlend, 1);
    SetRenderSwitch(RenderSwitchAlphaTest, 0);
    SetSrcBlend(BlendSrcAlpha);
    SetDestBlend(BlendInvSrcAlpha);
}

// The marker of the nearest open objective of the current group, 250 above
// its target; the bearing from it to the vehicle for the HUD's compass, or
// +infinity when nothing is marked.
float MarkObjective(const MissionState& state, const Vehicle* player, const ObjectiveQueries& objectives) {
    constexpr float kNoMarker = std::numeric_limits<float>::infinity();
    if (!player) return kNoMarker;
    Vector3 position;
    ObjectiveMark mark;
    if (!objectives.FindNearestOpen(state.currentGroup, player->GetPosition(position), &mark)) return kNoMarker;
    if (state.cameraMode == CameraEditor || !TheLevel.markObjectives || (mark.kind != 0 && mark.kind != 1)) {
        return kNoMarker;
    }
    Billboard billboard{};
    billboard.flags = BillboardUpright | kBillboardAlphaBlend;
    billboard.position = {mark.top.x, mark.top.y + kMarkerSize, mark.top.z};
    billboard.width = billboard.height = kMarkerSize;
    const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        billboard.u[i] = u[i];
        billboard.v[i] = v[i];
    }
    QueueBillboard(billboard, TheTypeModels.objectiveMarker, kMarkerMaterials[mark.kind]);
    // Taken (z, x) as the view heading is: the angle then runs from north
    // toward east, the sense of the vehicles' headings. In (x, z) order the
    // angle is mirrored: an objective straight ahead would put the ring's
    // marker a quarter turn less twice the heading from the top.
    Vector2 away{player->z - mark.position.z, player->x - mark.position.x};
    const float length = std::sqrt(static_cast<float>(away.Dot(away)));
    if (!(length > 0.0f) || !std::isfinite(length)) return kPi;
    away.Scale(1.0f / length);
    return away.GetAngle() + kPi;
}

// The health gauge 0..99 of the level's maximum; 0 when the level gives no
// positive maximum.
int32_t HealthGauge(float health, float maximum) {
    if (!(maximum > 0.0f)) return 0;
    return FloatToInt(static_cast<float>(static_cast<double>(health) * 99.0 / static_cast<double>(maximum)));
}

// A crosshair centred where the point projects, when it lies in front of
// the camera.
void DrawCrosshair(IDirectDrawSurface7* texture, const Vector3& from, const Vector3& direction) {
    const uint32_t width = TheDisplay.width, height = TheDisplay.height;
    if (!texture || width == 0 || height == 0) return;
    float projected[4];
    ProjectPoint(projected, from.x + direction.x * kCrosshairReach, from.y + direction.y * kCrosshairReach,
                 from.z + direction.z * kCrosshairReach);
    if (!(projected[3] > 0.0f)) return;
    ScreenQuad quad{};
    quad.x = projected[0] / static_cast<float>(width) - kCrosshairWidth * 0.5f;
    quad.y = projected[1] / static_cast<float>(height) - 0.0333f;
    quad.width = kCrosshairWidth;
    quad.height = kCrosshairHeight;
    quad.depth = kCrosshairDepth;
    const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        quad.u[i] = u[i];
        quad.v[i] = v[i];
    }
    SetTexture(texture, 0);
    DrawScreenQuad(quad, 0xFFFFFFFFu);
}

void DrawCrosshairs(const MissionState& state, const Vehicle* player, const AimedGun& aimed) {
    if (state.cameraMode == CameraEditor || state.cameraMode == CameraMachineGun || !player || !IsArmed(*player)) {
        return;
    }
    SetDepthMode(DepthModeWBufferIfSupported);
    LoadIdentityMatrix(MatrixSlotWorld);
    // Blended by the pictures' alpha: drawn opaque, the clear texels around
    // the cross would cover the view with a dark square.
    SetTranslucentTextureStates();
    if (IsWreck(*player)) return;
    if (aimed.valid) DrawCrosshair(TheTypeModels.crosshairAim, aimed.muzzle, aimed.direction);
    Vector3 position, direction;
    player->GetCannonPose(position, direction);
    DrawCrosshair(TheTypeModels.crosshairGun, position, direction);
}

}  // namespace

void FeedWeaponPanel(MissionState& state, Vehicle& player, float markerBearing) {
    if (state.developerFlags & kInvulnerableFlag) player.health = ThePlayerSupplies.health;
    WeaponPanel* panel = TheWeaponPanel;
    if (!panel) return;
    const bool armed = IsArmed(player);
    panel->SetVehicle(kPanelPictures[player.type < 45 ? player.type : 0], player.state);
    panel->SetGunState(player.gunTimer, player.shellKind, static_cast<uint32_t>(player.airStrikes));
    panel->SetRoundCounts(player.roundsAP, player.roundsHE, player.roundsPH, player.roundsHVAP);
    panel->SetGauges(HealthGauge(player.health, ThePlayerSupplies.health), FloatToInt(player.fuel) / 2);
    const float heading = player.heading - kPi;
    const float pointer = state.cameraMode == CameraMachineGun ? state.viewHeading : heading - state.aimYaw;
    panel->Draw(pointer, heading, heading - player.turretAngle, markerBearing, armed ? 1 : 0);
}

void RunBattleFrame(const ObjectiveQueries& objectives, FrameSink& sink) {
    MissionState& state = TheMissionState;
    const int32_t dt = static_cast<int32_t>(GetFrameTime());
    const float ms = static_cast<float>(dt);
    Vehicle* player = PlayerVehicle();
    DrawSky(state, player, ms);
    DrawWorld(state, player);
    UpdateViewHeading(state);
    const AimedGun aimed = PoseVirtualGun(state, player);
    UpdateSoldiers();
    UpdateBazookaMen();
    DrawSoldiers();
    DrawBazookaMen();
    DrawSea(ms);
    DrawEffects(state);
    const float markerBearing = MarkObjective(state, player, objectives);
    FlushDrawQueue();
    if (player) FeedWeaponPanel(state, *player, markerBearing);
    EndScene();

    BeginScene();
    SetTranslucentTextureStates();
    PlayerView view;
    if (player) view = PlayerView{true, IsWreck(*player), player->fuel};
    RunMissionLogic(state, objectives, view, dt, sink);
    // A restart has loaded the level again: the player may be another.
    player = PlayerVehicle();
    if (TheMissionTexts) TheMissionTexts->queue.Update();
    EndScene();

    BeginScene();
    if (OverlayScreen* overlay = TheBattle.overlay) {
        overlay->UpdateFade();
        overlay->Draw();
    }
    DrawCrosshairs(state, player, aimed);
    EndScene();

    if (TheObjectWorld) TheObjectWorld->Update();
    LoadIdentityMatrix(MatrixSlotWorld);
    if (state.cameraMode == CameraEditor || !player) SetFreeCameraView();
}

void RunBattleFrame() { RunBattleFrame(LevelObjectives(), *TheFrameSink); }
