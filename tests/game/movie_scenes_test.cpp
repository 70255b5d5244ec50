// The movie scenes: which movie each starter chooses, what starting a movie
// does to the sound and the CD music, the movie scene's phases, and the two
// scenes after a movie.
#include "data/asset_loader.h"
#include "data/fmv_host.h"
#include "data/host_disc.h"
#include "game/cd/cd_audio.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/race_state.h"
#include "game/sound/sound_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "game/sound/audio_slots.h"
#include "game/sound/sound_state.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

int ReadSilence(int32_t sector, uint8_t *buffer, void *user)
{
    (void)sector;
    (void)user;
    memset(buffer, 0, 2352);
    return 2352;
}

// The drive playing a track of silence, to see a movie scene stop it.
void PlaySomething(void)
{
    static const CdSectorBackendTrack kTracks[] = {{0, 100, 0, 0}, {250, 4000, 1, 0}};
    ASSERT_EQ(Tesk_CdSetSectorBackend(kTracks, 2, 4000, ReadSilence, nullptr), 0);
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    CdPos pos;
    CdIntToPos(300, &pos);
    ASSERT_EQ(CdControl(CdlPlay, (uint8_t *)&pos, nullptr), 1);
    ASSERT_EQ(Tesk_CdAudioPlaying(), 1);
}

class MovieScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioSetOfflineForTests(1);
        Tesk_CdResetForTests();
        HostCloseDiscImage();
        ResetAssetLoader();
        setenv("ZORV_PORT_TEST_MODE", "1", 1);
        for (int row = 0; row < kDiscMovieCount; row++) {
            g_StreamCdEntries[row] = StreamCdEntry{(uint32_t)row * 100, 1000u + (uint32_t)row};
        }
        g_Cd = CdAudioState{};
        g_Cd.volume = 100;
        g_Fmv = FmvState{0, kFmvPhaseIdle, 0};
        g_SceneId = 0;
        g_PadPressed = 0;
    }
    void TearDown() override
    {
        ReleaseFmvBuffers();
        ResetAssetLoader();
        Tesk_CdResetForTests();
        Tesk_AudioSetOfflineForTests(0);
        unsetenv("ZORV_PORT_TEST_MODE");
        g_Audio.loadedSlots = 0;
        g_Audio.cueTable = kSoundCueTableNone;
    }
};

// Classes −1..6 of both series: the class is limited to 0..5; grand-prix
// movies are rows 1..4, extra grand-prix movies 5..8.
TEST_F(MovieScenesTest, ClassMovieRowsByClassAndSeries)
{
    struct Case {
        int32_t classIndex;
        int16_t series;
        int32_t row;
    };
    const Case cases[] = {
        {-1, 0, 1}, {0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 4}, {5, 0, 4}, {6, 0, 4},
        {-1, 1, 5}, {0, 1, 5}, {1, 1, 6}, {2, 1, 7}, {3, 1, 8}, {4, 1, 8}, {5, 1, 8}, {6, 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.classIndex) + " series " + std::to_string(c.series));
        g_GrandPrixClass = c.classIndex;
        g_SeriesSelection = c.series;
        g_SceneId = 8;
        BeginClassFmv(7);
        EXPECT_EQ(g_StreamLoc, &g_StreamCdEntries[c.row]);
        EXPECT_EQ(g_StreamFrameCount, 1000 + c.row);
        EXPECT_EQ(g_SceneId, kFmvSceneId);
        EXPECT_EQ(g_Fmv.phase, kFmvPhaseStart);
        EXPECT_EQ(g_Fmv.returnScene, 7);
    }
    BeginIntroFmv(3);
    EXPECT_EQ(g_StreamLoc, &g_StreamCdEntries[0]);
    EXPECT_EQ(g_StreamFrameCount, 1000);
    BeginEndingFmv(33);
    EXPECT_EQ(g_StreamLoc, &g_StreamCdEntries[10]);
    EXPECT_EQ(g_StreamFrameCount, 1010);
    EXPECT_EQ(g_Fmv.returnScene, 33);
}

// Starting a movie closes the race banks, clears the CD requests, stops
// the drive and cancels a fade with the mixer back at the stored volume.
TEST_F(MovieScenesTest, StartingAMovieResetsTheSoundAndTheCdMusic)
{
    // The front-end bank loaded and the race's cue table in use.
    g_Audio.loadedSlots = 1;
    g_Audio.cueTable = kSoundCueTableRace;
    g_Cd.requestedTrack = 5;
    g_Cd.playRequest = 2;
    g_Cd.currentTrack = 9;
    g_Cd.started = 1;
    g_Cd.fade = 30;
    g_Cd.mixLevel[0] = 0;
    PlaySomething();
    BeginIntroFmv(3);
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableFrontEnd) << "the race banks closed, the front-end bank stays";
    EXPECT_EQ(g_Cd.requestedTrack, -1);
    EXPECT_EQ(g_Cd.playRequest, -1);
    EXPECT_EQ(g_Cd.currentTrack, 2);
    EXPECT_EQ(g_Cd.started, 0);
    EXPECT_EQ(g_Cd.fade, 0);
    EXPECT_EQ(g_Cd.mixLevel[0], 100 << 12);
    EXPECT_EQ(g_Cd.mixLevel[1], 0);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0) << "the drive paused";
}

// The movie scene by phase, without a disc (the movie cannot be read).
TEST_F(MovieScenesTest, MovieScenePhases)
{
    struct Case {
        const char *name;
        int32_t phase;
        uint32_t videoDone;
        int32_t phaseAfter, sceneAfter, returnAfter, timerAfter;
    };
    const Case cases[] = {
        // The start fails to read the movie; the first frame's step still runs.
        {"start", kFmvPhaseStart, 0, kFmvPhaseEnding, kFmvSceneId, 4, 1},
        {"playing, done", kFmvPhasePlaying, 1, kFmvPhaseEnding, kFmvSceneId, 4, 1},
        {"ending", kFmvPhaseEnding, 1, kFmvPhaseEnding, 4, 1, 0},
        {"idle", kFmvPhaseIdle, 0, kFmvPhaseIdle, kFmvSceneId, 4, 0},
        {"unknown phase", 7, 0, kFmvPhaseEnding, 4, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_SceneId = kFmvSceneId;
        g_SceneTimer = 0;
        g_Fmv = FmvState{c.videoDone, c.phase, 4};
        testing::internal::CaptureStderr();
        UpdateFmv();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_Fmv.phase, c.phaseAfter);
        EXPECT_EQ(g_SceneId, c.sceneAfter);
        EXPECT_EQ(g_Fmv.returnScene, c.returnAfter);
        EXPECT_EQ(g_SceneTimer, c.timerAfter);
    }
}

TEST_F(MovieScenesTest, AfterTheClassMovieMenuModeAndItsAssets)
{
    ASSERT_EQ(g_SceneHandlers[7], ReturnFromClassFmv);
    g_SceneId = 7;
    PlaySomething();
    ReturnFromClassFmv();
    EXPECT_EQ(g_SceneId, 6);
    EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0) << "the drive paused";
}

TEST_F(MovieScenesTest, AfterTheEndingMovieTheClosingStill)
{
    ASSERT_EQ(g_SceneHandlers[33], ReturnFromEndingFmv);
    g_SceneId = 33;
    g_SceneTimer = 90;
    g_FrameSyncThreshold = 384;
    g_FadeStep = -8;
    g_FadeLevel = 256;
    g_FrameContexts[0].disp.disp.h = 480;
    PlaySomething();
    ReturnFromEndingFmv();
    EXPECT_EQ(g_SceneId, 34);
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_FrameSyncThreshold, 128);
    EXPECT_EQ(g_FadeStep, 4);
    EXPECT_EQ(g_FadeLevel, 0);
    EXPECT_EQ(g_FrameContexts[0].disp.disp.h, 240);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0) << "the drive paused";
}

} // namespace
