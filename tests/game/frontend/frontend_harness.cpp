#include "tests/game/frontend/frontend_harness.h"

#include "data/asset_loader.h"
#include "data/host_disc.h"
#include "data/mod_assets.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/main_loop.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/data/asset_loader_fixture.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <stdlib.h>
#include <memory>
#include <tuple>
#include <utility>

namespace zvtest {

namespace {

FrontendHarness *s_harness;
constexpr int32_t kBootLoadFrames = 200;

// Each variant built once, on first use: without track packs, whole, with
// every car runtime pack cut short, or with one entry that cannot be read.
struct DiscVariant {
    bool trackPacks = true;
    bool brokenRace = false;
    int32_t badEntry = -1;
};

const DiscBuilderManifest &BuildFrontendDisc(const DiscVariant &variant)
{
    static std::map<std::tuple<bool, bool, int32_t>, std::pair<std::unique_ptr<TempDir>, DiscBuilderManifest>> s_discs;
    const auto key = std::make_tuple(variant.trackPacks, variant.brokenRace, variant.badEntry);
    auto found = s_discs.find(key);
    if (found != s_discs.end()) {
        return found->second.second;
    }
    auto &disc = s_discs[key];
    disc.first = std::make_unique<TempDir>();
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    options.audioTracks.clear();
    options.archiveBadEntry = variant.badEntry;
    AssetBuilderFillDiscArchive(&options);
    if (variant.brokenRace) {
        AssetBuilderBreakRaceEntries(&options);
    }
    if (!variant.trackPacks) {
        // The track packs are the archive's last entries: the index ends
        // before the first.
        int32_t first = 0;
        while (std::string(AssetArchiveEntryKind(first)) != "track-texture-pack") {
            first++;
        }
        options.archiveEntryCount = first;
        options.archiveAssets.resize((size_t)first);
    }
    BuildDisc(options, disc.first->sub("disc"), &disc.second);
    return disc.second;
}

} // namespace

const DiscBuilderManifest &FrontendDisc(bool trackPacks)
{
    return BuildFrontendDisc({trackPacks, false, -1});
}

const DiscBuilderManifest &FrontendBrokenRaceDisc(void)
{
    return BuildFrontendDisc({true, true, -1});
}

const DiscBuilderManifest &FrontendDiscWithBadEntry(int32_t entry)
{
    return BuildFrontendDisc({true, false, entry});
}

// Keeps a variable's value and removes it from the environment.
static void TakeVariable(const char *name, std::string *value, bool *had)
{
    const char *text = getenv(name);
    *had = text != nullptr;
    if (text != nullptr) {
        *value = text;
        unsetenv(name);
    }
}

FrontendHarness::FrontendHarness()
{
    s_harness = this;
    // No display, so the platform never starts, whatever display the run
    // was given: these tests look at the scenes and the primitives
    // submitted, never at pixels, and the software GPU drawing every frame
    // under the sanitizers made a few thousand frames take minutes.
    TakeVariable("DISPLAY", &m_display, &m_hadDisplay);
    TakeVariable("WAYLAND_DISPLAY", &m_waylandDisplay, &m_hadWaylandDisplay);
    assettest::StartWithoutDiscOrMods();
    ResetAssetLoader();
    SceneRuntimeReset();
    MenuRuntimeReset();
    *MenuFrontend() = FrontendMenuState{};
    g_Fmv = FmvState{0, kFmvPhaseIdle, 0};
}

FrontendHarness::~FrontendHarness()
{
    if (m_capturing) {
        m_errors += testing::internal::GetCapturedStderr();
    }
    s_harness = nullptr;
    ResetAssetLoader();
    HostCloseDiscImage();
    Tesk_CdResetForTests();
    Tesk_AudioSetOfflineForTests(0);
    ModAssetsShutdown();
    RuntimeConfigReset();
    SceneRuntimeReset();
    MenuRuntimeReset();
    memset(g_PadBuffers, 0, sizeof g_PadBuffers);
    if (m_hadDisplay) {
        setenv("DISPLAY", m_display.c_str(), 1);
    }
    if (m_hadWaylandDisplay) {
        setenv("WAYLAND_DISPLAY", m_waylandDisplay.c_str(), 1);
    }
}

void FrontendHarness::Start(const std::string &cuePath)
{
    if (!cuePath.empty()) {
        ASSERT_EQ(HostOpenDiscImage(cuePath.c_str()), 1);
    }
    testing::internal::CaptureStderr();
    m_capturing = true;
    // As the program's start does before the loop: the menus' draw scripts.
    ASSERT_EQ(InitNativeGameData(), 1);
    MainLoopStart();
    for (int32_t frame = 0; frame < kBootLoadFrames; frame++) {
        if (AssetLoadCompletedSuccessfully() || AssetLoadHasFailed()) {
            break;
        }
        Pass(0);
    }
    g_SceneId = kSceneFrontendEntry;
    m_frames.clear();
}

void FrontendHarness::Pass(uint16_t buttons)
{
    uint8_t *packet = g_PadBuffers[0];
    packet[0] = 0;
    packet[1] = kPadTypeDigital;
    packet[2] = (uint8_t)~(buttons >> 8);
    packet[3] = (uint8_t)~(buttons & 0xFF);
    MainLoopPass();
}

int32_t FrontendHarness::Run(const std::vector<PadStep> &script, const std::function<bool()> &until)
{
    int32_t passes = 0;
    for (const PadStep &step : script) {
        for (int32_t frame = 0; frame < step.frames; frame++) {
            Pass(step.buttons);
            passes++;
            if (until && until()) {
                return passes;
            }
        }
    }
    return passes;
}

int32_t FrontendHarness::RunUntil(const std::function<bool()> &until, int32_t limit)
{
    return Run({{limit, 0}}, until);
}

std::string FrontendHarness::errors()
{
    if (m_capturing) {
        m_errors += testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
    }
    return m_errors;
}

int32_t FrontendHarness::FirstPassIn(int32_t scene) const
{
    for (size_t i = 0; i < m_frames.size(); i++) {
        if (m_frames[i].ran == scene) {
            return (int32_t)i;
        }
    }
    return -1;
}

void FrontendHarness::Record(void)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    m_lastFrame = RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    const FrontendMenuState *frontend = MenuFrontend();
    m_frames.push_back({SceneRuntimeCurrent()->sceneId, g_SceneId, g_SceneTimer, frontend->step, frontend->idleFrames});
}

} // namespace zvtest

// The harness's wait: a frame has always passed, and presenting (with the
// pads' delivery) is left out, so the pad script's packet stays.
extern "C" int __wrap__Z5VSynci(int mode)
{
    if (mode == 1) {
        return 0xFFFF;
    }
    return 0;
}

// The recorder: the frame as the scene left it, then the port's own hook.
extern "C" void __real__Z21PortAfterSceneHandlerv(void);
extern "C" void __wrap__Z21PortAfterSceneHandlerv(void)
{
    if (zvtest::s_harness != nullptr) {
        zvtest::s_harness->Record();
    }
    __real__Z21PortAfterSceneHandlerv();
}
