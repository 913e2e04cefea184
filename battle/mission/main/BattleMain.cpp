/*
 * Carries the battle program from start-up to its exit code. BattleMain reads the level setup,
 * opens display and sound, loads terrain, models and objects, waits for the loading screen's click
 * and then hands over to the frame loop. The steps pass their results on through globals such as
 * TheLevel, TheBattleSettings, TheMissionState and TheBattle, so their order matters: the settings
 * are needed for the display mode, the terrain grid for the object world. Afterwards WriteOutcome
 * turns the mission state into the hand-over file and the exit code, and ReleaseAndReturn frees
 * what was made.
 */
#include "battle/mission/main/BattleMain.h"

#include <cstdio>
#include <string>

#include "battle/mission/editor/MissionEditor.h"
#include "battle/mission/frame/BattleFrame.h"
#include "battle/mission/frame/FrameSink.h"
#include "battle/mission/level/LevelModels.h"
#include "battle/mission/level/LevelRendering.h"
#include "battle/mission/level/LevelSetup.h"
#include "battle/mission/level/LevelStart.h"
#include "battle/mission/main/FrameLoop.h"
#include "battle/mission/main/FreeCamera.h"
#include "battle/mission/main/HandOverFile.h"
#include "battle/mission/objectives/MissionTexts.h"
#include "battle/mission/screens/InGameMenu.h"
#include "battle/mission/screens/LoadingScreens.h"
#include "battle/mission/screens/OverlayScreen.h"
#include "battle/simulation/ai/NavGrid.h"
#include "battle/simulation/common/BattleSettings.h"
#include "battle/simulation/common/BattleSound.h"
#include "battle/simulation/common/BattleTerrain.h"
#include "battle/simulation/common/LevelGlobals.h"
#include "battle/simulation/common/MissionState.h"
#include "battle/simulation/common/TypeModels.h"
#include "battle/simulation/effects/EffectDefinitions.h"
#include "battle/simulation/objects/ObjectWorld.h"
#include "battle/simulation/vehicles/PhysicsSet.h"
#include "engine/display/DisplayDevice.h"
#include "engine/display/DisplayFormats.h"
#include "engine/display/FramePresentation.h"
#include "engine/images/TextureCache.h"
#include "engine/pipeline/RenderStateCache.h"
#include "engine/shell/AppShell.h"
#include "engine/shell/Input.h"
#include "engine/sound/SoundOutput.h"
#include "engine/terrain/TerrainGrid.h"
#include "engine/text/Font.h"
#include "engine/text/ScreenFont.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/window.h"

BattleObjects TheBattle;

namespace {

constexpr const char* kDisplayCaption = "DirectX Error";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kGameFontName = "miscelanea/fuente con sombra";
constexpr const char* kSoundBankName = "sfx/pack_sonidos.afx";
constexpr const char* kPickupSection = "VALOR_ITEMS";
constexpr uint32_t kPromotionMs = 5000;

// A negative number in the file comes back as a huge one, -1 as 4294967295, so callers have to
// clamp the result or compare it for equality before they use it as a size or an index.
uint32_t ReadSetting(const char* key, int32_t default_value) {
    return GetPrivateProfileIntA(kSettingsSection, key, default_value, kSettingsFile);
}

void ShowBox(const char* text, const char* caption) { MessageBoxA(MainWindow, text, caption, MB_OK); }

// Everything start-up made, released in reverse order: the one way out of
// the battle main, whatever step it left at.
int ReleaseAndReturn(int result) {
    // Works after any step because deleting a null pointer does nothing and the pointers start out
    // null. The world goes before the terrain grid it was built on.
    BattleObjects& battle = TheBattle;
    FreeEffectDefinitions();
    delete TheObjectWorld;
    TheObjectWorld = nullptr;
    PlayerVehicleEntry = nullptr;
    FreeLevelModels();
    BattleTerrain = nullptr;
    delete TheLevel.terrainGrid;
    TheLevel.terrainGrid = nullptr;
    FreeTextureFormatList(&battle.textureFormats);
    // Playback stops before the bank is freed, so that no sample is still sounding from memory
    // that is gone. The bank in turn goes while the audio output is still up.
    StopAudio();
    FreeSoundBank(BattleSoundBank);
    BattleSoundBank = nullptr;
    ShutdownAudio();
    delete battle.overlay;
    battle.overlay = nullptr;
    // The mission texts hold a pointer to the game font, borrowed in CreateFontAndOverlay, so they
    // are deleted before it.
    delete TheMissionTexts;
    TheMissionTexts = nullptr;
    delete battle.gameFont;
    battle.gameFont = nullptr;
    if (battle.mouse) {
        battle.mouse->Release();
        delete battle.mouse;
        battle.mouse = nullptr;
    }
    return result;
}

int FailDisplay(const char* text) {
    ShowBox(text, kDisplayCaption);
    return ReleaseAndReturn(BattleExitFailure);
}

// Steps 2 to 7: the display in the settings' mode, black in all buffers.
bool StartDisplay(int* failure) {
    // The comma operator stores the exit code first and then makes the returned value false.
    // FailDisplay has released everything by then, so the caller just returns the stored code.
    if (!InitDisplayDevice(nullptr)) return *failure = FailDisplay("Error, can't init DirectDraw"), false;
    if (!SetExclusiveMode(MainWindow)) return *failure = FailDisplay("Error, can't set exclusive mode"), false;
    // Has to come before the mode is set, which takes its width, height and depth from here. It
    // also scales the player's health, so it belongs in start-up once.
    ReadBattleSettings();
    const BattleSettings& settings = TheBattleSettings;
    if (!SetDisplayMode(settings.screenWidth, settings.screenHeight, settings.bitDepth, 0)) {
        char text[128];
        snprintf(text, sizeof text, "Error, can't set %ux%ux%u graphics mode", settings.screenWidth,
                 settings.screenHeight, settings.bitDepth);
        return *failure = FailDisplay(text), false;
    }
    const uint32_t flags = DisplayDirect3D | (settings.bitDepth == 32 ? DisplayDepth32 : DisplayDepth16) | 2;
    if (!CreateDisplaySurfaces(flags, nullptr, nullptr) && !CreateDisplaySurfaces(flags - 1, nullptr, nullptr)) {
        ShowBox("Error, can't create primary surface", kDisplayCaption);
    }
    SetRenderSwitch(RenderSwitchAllowHardwareTnL, settings.hardwareTnL);
    if (settings.textureBitDepth != 16) UseTrueColorTextureFormats();
    SetupLevelRendering();
    for (int i = 0; i < 3; ++i) {
        FillRenderTarget(0);
        PresentFrame();
    }
    return true;
}

// Steps 8 and 9: the sound, its volumes, the bank and the loops of its
// engine, turret and ambient samples.
void StartSound() {
    InitAudio(MainWindow);
    const BattleSettings& settings = TheBattleSettings;
    // The clamp is done while the value is still unsigned. Cast first, 4000000000 would turn
    // negative and slip under the limit of 64; this way it becomes 64.
    SetEffectsVolume(static_cast<int32_t>(std::min(settings.effectsVolume, 64u)));
    SetMusicVolume(static_cast<int32_t>(std::min(settings.musicVolume, 64u)));
    // Comes from the level's own file and not from the settings file, so TheLevel.levelPath must
    // be filled by now. A level without the key gets 1, which makes RunFrameSteps update the war
    // ambience on every frame.
    TheBattleSettings.warAmbience = static_cast<int32_t>(
        GetPrivateProfileIntA(kLevelSection, "AmbienteGuerra", 1, TheLevel.levelPath.c_str()));
    SoundBank* bank = BattleSoundBank = LoadSoundBank(kSoundBankName);
    // In each of these calls the last two values add up to 1, for sample 61 as 0.25891 + 0.74109.
    // Changing one of them means changing the other as well.
    SetSampleLoop(bank, 61, 1, 0.25891f, 0.74109f);
    SetSampleLoop(bank, 62, 1, 0.4336f, 0.5664f);
    SetSampleLoop(bank, 63, 1, 0.75266f, 0.24734f);
    for (int32_t sample : {19, 13, 16, 25, 20, 21, 22, 23, 24}) SetSampleLoop(bank, sample, 1, 0.0f, 1.0f);
}

void CreateFontAndOverlay() {
    Font* font = TheBattle.gameFont = new Font(kGameFontName, 30, 22, 0.03f, 16.0f);
    font->style.color = 0xFFFFFFFFu;
    font->style.SetSpacing(-0.4f);
    // The texts only borrow the font, which TheBattle owns. They may be absent, and then there is
    // nothing to hand it to.
    if (TheMissionTexts) TheMissionTexts->font = font;
    TheBattle.overlay = new OverlayScreen;
}

void ShowPromotion() {
    const int32_t promotion = PromotionForMission(TheMissionState.missionAtStart);
    // A negative result means that this mission brings no promotion, and start-up goes on without
    // a delay.
    if (promotion < 0) return;
    // The screen is drawn again until the measured frame times add up to 5000 ms: at 16 ms a frame
    // that takes 313 rounds, the last one ending at 5008.
    for (uint32_t shown = 0; shown < kPromotionMs;) {
        DrawPromotionScreen(static_cast<uint32_t>(promotion));
        uint32_t ms = GetFrameTime();
        // A display that presents nothing measures no time: count the wait.
        if (ms == 0) {
            Sleep(1);
            ms = 1;
        }
        shown += ms;
    }
}

void WaitForButton() {
    OverlayScreen* overlay = TheBattle.overlay;
    overlay->ArmButton(1);
    // The body runs before the first poll, so the finished loading screen is seen at least once
    // even if the button answers at once. The sleep keeps the wait from using up a processor.
    do {
        DrawLoadingScreen(100, true);
        Sleep(10);
    } while (!overlay->PollButton());
}

void StartAmbientLoop() {
    struct Ambient {
        const char* name;
        int32_t sample;
    };
    // Compared exactly: "Grillos" is no ambient.
    constexpr Ambient kAmbients[] = {{"grillos", 21}, {"lluvia", 22}, {"viento", 20}, {"pajaros", 23}, {"gaviotas", 24}};
    // All five samples were set to loop in StartSound, so one call here is enough for the whole
    // battle. A name that matches no row plays nothing.
    for (const Ambient& ambient : kAmbients) {
        if (TheLevel.ambientSound == ambient.name) {
            PlaySample(BattleSoundBank, ambient.sample, 128,
                       static_cast<int16_t>(std::min(TheBattleSettings.environmentVolume, 64u)));
        }
    }
}

int32_t InitialCameraMode(int32_t key) {
    // The setting's number is not the camera's number throughout: 4 chooses CameraVehicle6.
    // Anything outside 2 to 5, 0 and 1 included, gives CameraVehicle1.
    switch (key) {
    case 2: return CameraVehicle2;
    case 3: return CameraVehicle3;
    case 4: return CameraVehicle6;
    case 5: return CameraVehicle5;
    default: return CameraVehicle1;
    }
}

}  // namespace

void BeginPlay() {
    StartAmbientLoop();
    TheMissionState.cameraMode = InitialCameraMode(TheLevel.initialCamera);
    // The loading screen's button lies at the screen's foot: the pointer
    // that clicked it goes back to the middle, so that the first frame does
    // not take its place for aim and send the gun down to its stop.
    TheFrameSink->CentreCursor();
}

int RefuseLevel() {
    // The level's own objects file is the fallback name, used when there is no world yet or its
    // last load did not stop inside a file. The world must still exist when this runs, since the
    // name is read from it.
    const std::string* file = &TheLevel.objectsPath;
    if (TheObjectWorld && !TheObjectWorld->lastLoad.stoppedFile.empty()) file = &TheObjectWorld->lastLoad.stoppedFile;
    ShowBox(("Can't load level " + *file).c_str(), kErrorCaption);
    return BattleExitFailure;
}

int WriteOutcome() {
    // With 1200 points at the start and 1500 now, the file gets 1500, or 1200 if the player left
    // through the menu. A refused level is dealt with first, so that it never reaches the write.
    const MissionState& state = TheMissionState;
    if (state.levelRefused) return RefuseLevel();
    // Leaving through the menu keeps the score of the mission's start.
    const uint32_t score = state.outcome == OutcomeLeft ? state.scoreAtStart : state.score;
    const bool written = WriteHandOverFile(state.missionNumber, score, static_cast<uint32_t>(state.outcome));
    if (!written) ShowBox((std::string("Can't write ") + kHandOverFile).c_str(), kErrorCaption);
    // 1 tells the launcher that the file holds the next mission: never
    // without the file written.
    return state.accomplished && written ? BattleExitAccomplished : BattleExitLeft;
}

void ReadBattleSettings() {
    BattleSettings& s = TheBattleSettings;
    s.screenWidth = ReadSetting("XRes", 640);
    // Only the width is a setting; the height follows from it.
    s.screenHeight = ScreenHeightFor(s.screenWidth);
    s.bitDepth = ReadSetting("BitDepth", 16);
    s.textureBitDepth = ReadSetting("TextureBitDepth", 16);
    // Only exactly 1 switches this on, so 2 or -1 counts as off. "MipMapping" below is looser:
    // there any value but 0 counts as on.
    s.hardwareTnL = ReadSetting("HWTnL", 1) == 1 ? 1 : 0;
    s.textureFiltering = ReadSetting("TextureFiltering", 1);
    s.crosshair = ReadSetting("Crosshair", 1);
    s.virtualGun = ReadSetting("VirtualGun", 1);
    s.invertMouse = ReadSetting("InvertMouse", 0);
    s.freeTurretRotation = ReadSetting("FreeTurretRotation", 0);
    s.shadowVisibility = ReadSetting("ShadowVisibility", 2);
    s.shadowVisibility2 = ReadSetting("ShadowVisibility2", 2);
    s.mouseSensitivityX = MouseSensitivity(ReadSetting("MouseSensitivityX", 5));
    s.mouseSensitivityY = MouseSensitivity(ReadSetting("MouseSensitivityY", 5));
    s.objectTextureReduction = TextureReductionFlag(ReadSetting("ObjectTextureDetail", 2));
    s.terrainTextureReduction = TextureReductionFlag(ReadSetting("TerrainTextureDetail", 2));
    s.destructionTextureReduction = TextureReductionFlag(ReadSetting("DestructionTextures", 2));
    ReadDetailSettings();
    s.musicVolume = VolumeFromSetting(ReadSetting("MusicVolume", 10));
    s.effectsVolume = VolumeFromSetting(ReadSetting("FxVolume", 10));
    s.environmentVolume = VolumeFromSetting(ReadSetting("EnvironmentSound", 10));

    // Read as unsigned, so a negative difficulty is hard too.
    s.difficulty = std::min(ReadSetting("Difficulty", 1), static_cast<uint32_t>(DifficultyHard));
    // The health is scaled in place, so it must hold its base value beforehand. Two calls on hard
    // would leave 0.75 * 0.75 = 0.5625 of it.
    if (s.difficulty == DifficultyEasy) ThePlayerSupplies.health *= 1.25f;
    if (s.difficulty == DifficultyHard) ThePlayerSupplies.health *= 0.75f;

    const char* rows[3] = {"Facil", "Medio", "Dificil"};
    // All three rows are filled whatever the difficulty chosen. The key is the item's name with
    // the row's ending, so for d = 1 the first one read is "Item_AP_Medio".
    for (uint32_t d = 0; d < 3; ++d) {
        auto item = [d, &rows](const char* key, int32_t default_value) {
            const std::string name = std::string(key) + rows[d];
            // The cast to a signed number gives a negative setting its sign back: 4294967295
            // becomes -1 again.
            return static_cast<int32_t>(GetPrivateProfileIntA(kPickupSection, name.c_str(), default_value, kSettingsFile));
        };
        PickupValues& row = ThePickupValues[d];
        row.ap = item("Item_AP_", 8);
        row.he = item("Item_HE_", 6);
        row.ph = item("Item_PH_", 6);
        row.hvap = item("Item_HVAP_", 2);
        row.health = static_cast<float>(item("Item_Vida_", 7500));
        row.fuel = static_cast<float>(item("Item_Gasofa_", 0));
        // One key for every difficulty.
        row.airStrikes = static_cast<int32_t>(GetPrivateProfileIntA(kPickupSection, "Item_avion", 1, kSettingsFile));
    }
    s.mipMapFlag = ReadSetting("MipMapping", 0) != 0 ? static_cast<uint32_t>(TextureMipMap) : 0u;
}

std::string CheckDefinitions() {
    // This only reads a list and binds nothing itself, so it tells something only once the types
    // have been bound. With two unbound types the first is named, and the second shows up on the
    // next run.
    const std::vector<std::string>& unbound = TheEffectDefinitions.unboundKeys;
    if (unbound.empty()) return "";
    return "No effect definitions for the type \"" + unbound.front() + "\"";
}

void ResetBattleState() {
    ResetMissionState();
    ResetBattleSettings();
    ResetLevelGlobals();
    ResetTypeModels();
    ResetMenuState();
    ResetFreeCamera();
    ResetFrameLoop();
    ResetBattleFrame();
    ResetEditorState();
    // The pointers are overwritten and nothing is deleted, here and for the sound bank. Whatever
    // they own must have been released before, as ReleaseAndReturn does.
    TheBattle = BattleObjects{};
    BattleSoundBank = nullptr;
}

int BattleMain() {
    BattleObjects& battle = TheBattle;
    battle.mouse = new Mouse;
    battle.mouse->Create();
    LoadEffectDefinitions("Textures/");
    LoadVehiclePhysics();
    const std::string setup_error = ReadLevelSetup();
    if (!setup_error.empty()) {
        ShowBox(setup_error.c_str(), kErrorCaption);
        return ReleaseAndReturn(BattleExitFailure);
    }
    int failure = 0;
    // A plain return, because StartDisplay has already gone through ReleaseAndReturn when it
    // fails.
    if (!StartDisplay(&failure)) return failure;
    StartSound();
    RequestHideCursor();
    CreateFontAndOverlay();
    SetAmbientLight(0xFFFFFFFFu);
    SetRenderSwitch(RenderSwitchFog, 0);
    ClearTargets(ClearDepth);

    MissionState& state = TheMissionState;
    ShowPromotion();
    // One past the last level means that all are done: with 12 levels, mission 13. Both sides are
    // widened to 64 bits so that the addition cannot overflow. The check follows ShowPromotion, so
    // a promotion earned with the last mission is still shown.
    if (int64_t(state.missionAtStart) == int64_t(state.levelCount) + 1) {
        // The campaign is complete: no level is played.
        state.outcome = OutcomeCampaignDone;
        if (!WriteHandOverFile(state.missionAtStart, state.score, OutcomeCampaignDone)) {
            ShowBox((std::string("Can't write ") + kHandOverFile).c_str(), kErrorCaption);
        }
        return ReleaseAndReturn(BattleExitLeft);
    }

    DrawLoadingScreen(0, false);
    RequestShowCursor();
    RequestHideCursor();
    EnumTextureFormats(&battle.textureFormats);
    if (!LoadLevelTerrain(battle.textureFormats)) {
        FreeTextureFormatList(&battle.textureFormats);
        ShowBox("Can't find a suitable texture format", kDisplayCaption);
        return ReleaseAndReturn(BattleExitFailure);
    }
    LoadLevelModels();
    // There may be no keyboard object. ReadFrameInput then leaves the keys as they are in a new
    // FrameInput.
    if (TheKeyboard) TheKeyboard->Create();
    const std::string definitions_error = CheckDefinitions();
    if (!definitions_error.empty()) {
        ShowBox(definitions_error.c_str(), kErrorCaption);
        return ReleaseAndReturn(BattleExitFailure);
    }
    CreateScreenFont(640, 480, 30, kGameFontName, 22, 0xFFFFFF00u);
    TheObjectWorld = new ObjectWorld(TheLevel.terrainGrid);
    // The argument is evaluated before ReleaseAndReturn runs, so RefuseLevel can still read the
    // file name from the world. WriteOutcome in the last line relies on the same order.
    if (!StartLevel()) return ReleaseAndReturn(RefuseLevel());
    // Taken from the display as it was really set up: 640 by 480 gives 320 and 240.
    battle.screenCentreX = static_cast<float>(TheDisplay.width) * 0.5f;
    battle.screenCentreY = static_cast<float>(TheDisplay.height) * 0.5f;
    // Built from the terrain grid, so it is freed after the loop before ReleaseAndReturn deletes
    // that grid.
    TheNavGrid.Build(TheLevel.terrain.Scale, TheLevel.road.c_str(), TheLevel.terrainGrid);
    WaitForButton();
    BeginPlay();

    RunFrameLoop();

    StopMusic();
    TheNavGrid.Free();
    return ReleaseAndReturn(WriteOutcome());
}
