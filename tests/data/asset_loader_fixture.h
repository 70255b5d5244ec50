// The loader tests' disc and fixture: a builder disc whose archive holds the
// asset builder's assets, opened and served step by step, with the GPU library's
// transfers going to the recorder of the asset tests and sound banks to the
// game's stand-in slots.
#pragma once

#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/host_disc.h"
#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "data/mod_assets.h"
#include "game/car/car_spec.h"
#include "game/car/car_tables.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/sound/audio_slots.h"
#include "game/cd/cd_audio.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/audio.h"
#include "tests/data/asset_fixture.h"
#include "tests/data/disc_fixture.h"
#include "tests/data/mod_fixture.h"
#include "tests/support/test_environment.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>

namespace assettest {

inline const DiscBuilderManifest &AssetDisc(void)
{
    static std::unique_ptr<zvtest::TempDir> s_directory;
    static DiscBuilderManifest s_manifest;
    if (!s_directory) {
        s_directory = std::make_unique<zvtest::TempDir>();
        DiscBuilderOptions options;
        options.outputs = kDiscOutputCue | kDiscOutputCueMulti | kDiscOutputRawBin;
        options.chds = {{"cdzl", 0}, {"cdlz", 0}};
        options.audioTracks.clear();
        AssetBuilderFillDiscArchive(&options);
        zvtest::BuildDisc(options, s_directory->sub("disc"), &s_manifest);
    }
    return s_manifest;
}

// No settings but an empty mods folder, no mods, the audio device offline,
// no disc.
inline void StartWithoutDiscOrMods(void)
{
    RuntimeConfigReset();
    Store("mods.directory", "");
    ModAssetsShutdown();
    Tesk_AudioSetOfflineForTests(1);
    HostCloseDiscImage();
    Tesk_CdResetForTests();
}

class AssetLoaderTest : public assettest::AssetTest {
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        StartWithoutDiscOrMods();
        ResetLoader();
        memset(&table, 0, sizeof(table));
        g_CarTable = &table;
    }
    void TearDown() override
    {
        ResetLoader();
        HostCloseDiscImage();
        Tesk_CdResetForTests();
        Tesk_AudioSetOfflineForTests(0);
        ModAssetsShutdown();
        RuntimeConfigReset();
        AssetTest::TearDown();
    }

    static void ResetLoader(void)
    {
        ResetAssetLoader();
        memset(g_AssetCdEntries, 0, sizeof(g_AssetCdEntries));
        g_AssetBlockPtr = g_AssetBlockPtr2 = g_AssetSubBlockPtr = g_ImageBlockBuffer = g_CarModelBuffer = nullptr;
        g_AssetBlockSize = g_AssetBlock2Size = g_AssetSubBlockSize = g_ImageBlockSize = 0;
        g_RaceVoiceHeaderSize = 0;
        g_PendingCarModelIndex = 0;
        g_GrandPrixMode = 0;
        g_GrandPrixClass = 0;
        g_GrandPrixSeries = 0;
        g_CourseIndex = 0;
        g_PlayerCarIndex = 0;
        g_RaceSession.kind = 0;
        g_RaceSession.courseValue = 0;
        g_RaceSession.classIndex = 0;
        g_CarSpec = nullptr;
        // No bank open, none loaded.
        Tesk_SndResetForTests();
        g_Audio.loadedSlots = 0;
        g_Audio.pendingSlot = -1;
        for (int16_t &id : g_SoundScale.bankIds) {
            id = -1;
        }
    }

    // Opens the disc (the CUE sheet unless another form is given) and runs
    // the start-up half: index and boot logo.
    void OpenDisc(const std::string &path = "")
    {
        ASSERT_EQ(HostOpenDiscImage(path.empty() ? AssetDisc().cuePath.c_str() : path.c_str()), 1);
        InitAssetSystem();
        ASSERT_EQ(g_AssetLoadFailed, 0);
    }

    // Services the running transaction until it finishes; the frames taken.
    static int Run(int limit = 20)
    {
        int frames = 0;
        while (g_AssetLoadState != 0 && frames < limit) {
            ServiceAssetLoad();
            frames++;
        }
        return frames;
    }

    // Starts with a RequestAssetLoad-style function, runs, collects.
    static int RequestRunCollect(int (*request)(void))
    {
        EXPECT_EQ(request(), 1);
        Run();
        const int completed = AssetLoadCompletedSuccessfully();
        const int outcome = request();
        EXPECT_EQ(outcome == 0, completed == 1);
        return outcome;
    }

    void Boot(void)
    {
        OpenDisc();
        ASSERT_EQ(RequestRunCollect(RequestBootAssets), 0);
        assettest::GpuLog().clear();
    }

    static uint64_t Size4(const AssetBytes &bytes)
    {
        return bytes.size() & ~(size_t)3;
    }

    CarSlotTable table;
};

} // namespace assettest
