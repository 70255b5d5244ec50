// Movie playback from builder discs in test mode: pacing at 150 sectors a
// second against the logic rate, the frame count, START, the return scene,
// and the soundtrack's filter, tail and hand-back through a recording drive.
// Pictures go to a recording upload and are compared with the builder's.
#include "data/archive_index.h"
#include "data/disc_stream_table.h"
#include "data/fmv_local.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/scene/scene_state.h"
#include "game/cd/cd_audio.h"
#include "port/base/runtime_config.h"
#include "port/timing_control.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/ffmpeg_decode.h"

#include <stdlib.h>

#include <map>

namespace {

struct Recorder {
    std::vector<std::string> commands;
    std::vector<int32_t> xaEnds;
    int playing = 0;
    int playsOnRead = 1;
    int uploads = 0;
    std::vector<uint8_t> picture;
    int width = 0, height = 0;
};
Recorder g_rec;

int RecordUpload(const uint8_t *rgb, int width, int height)
{
    g_rec.uploads++;
    g_rec.picture.assign(rgb, rgb + (size_t)width * height * 3);
    g_rec.width = width;
    g_rec.height = height;
    return 1;
}

int RecordControl(uint8_t command, uint8_t *param, uint8_t *result)
{
    (void)result;
    char text[64];
    switch (command) {
    case CdlSetfilter:
        snprintf(text, sizeof(text), "filter %u/%u", param[0], param[1]);
        break;
    case CdlSetmode:
        snprintf(text, sizeof(text), "mode %02X", param[0]);
        break;
    case CdlSetloc:
        snprintf(text, sizeof(text), "loc %d", CdPosToInt((const CdPos *)param));
        break;
    case CdlReadN:
        snprintf(text, sizeof(text), "readn");
        g_rec.playing = g_rec.playsOnRead;
        break;
    case CdlPause:
        snprintf(text, sizeof(text), "pause");
        g_rec.playing = 0;
        break;
    default:
        snprintf(text, sizeof(text), "command %u", command);
        break;
    }
    g_rec.commands.push_back(text);
    return 1;
}

void RecordXaEnd(int32_t sector)
{
    g_rec.xaEnds.push_back(sector);
}

int RecordPlaying(void)
{
    return g_rec.playing;
}

const FmvSeams kRecording = {RecordUpload, RecordControl, RecordXaEnd, RecordPlaying};

// Builder discs by audio interval, built once per test program.
const DiscBuilderManifest &Disc(int audioInterval)
{
    static std::map<int, std::pair<std::unique_ptr<zvtest::TempDir>, DiscBuilderManifest>> s_discs;
    auto &entry = s_discs[audioInterval];
    if (!entry.first) {
        entry.first = std::make_unique<zvtest::TempDir>();
        DiscBuilderOptions options;
        options.outputs = kDiscOutputCue;
        options.movieAudioInterval = audioInterval;
        options.movieSectors[1] = 64;
        options.movieFrames[1] = 12;
        zvtest::BuildDisc(options, entry.first->sub("disc"), &entry.second);
    }
    return entry.second;
}

class FmvPlayback : public zvtest::DiscTest {
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        RuntimeConfigReset();
        TimingResetForTests();
        setenv("ZORV_PORT_TEST_MODE", "1", 1);
        g_rec = Recorder{};
        HostFmvSetSeamsForTests(&kRecording);
        g_Fmv = FmvState{0, kFmvPhaseStart, 4};
        g_PadPressed = 0;
        g_Cd.fade = 0;
        g_SceneId = kFmvSceneId;
    }
    void TearDown() override
    {
        ReleaseFmvBuffers();
        free(g_fmvHost.pixels);
        g_fmvHost = FmvHost{};
        g_fmvAudio = FmvAudio{};
        HostFmvSetSeamsForTests(nullptr);
        unsetenv("ZORV_PORT_TEST_MODE");
        RuntimeConfigReset();
        DiscTest::TearDown();
    }
    void Open(const DiscBuilderManifest &disc)
    {
        testing::internal::CaptureStderr();
        ASSERT_EQ(HostOpenDiscImage(disc.cuePath.c_str()), 1);
        HostAdoptDiscStreamTable();
        testing::internal::GetCapturedStderr();
    }
    void Choose(int movie, int32_t frames)
    {
        g_StreamLoc = &g_StreamCdEntries[movie];
        g_StreamFrameCount = frames;
    }
};

// The builder's layout: with an audio sector at every eighth position,
// video sector v sits at v + v / 7.
uint64_t SectorOfVideo(uint64_t v)
{
    return v + v / 7;
}

TEST_F(FmvPlayback, FramesFollowTheDiscRateUpToTheFrameCountThenHandBack)
{
    const DiscBuilderManifest &disc = Disc(8);
    Open(disc);
    Choose(1, 12);
    RuntimeConfigReset();
    Store("diagnostics.fmv_trace", "1");
    testing::internal::CaptureStderr();
    int calls = 0;
    while (g_Fmv.phase != kFmvPhaseEnding && calls < 100) {
        UpdateFmv();
        calls++;
        // 150 sectors a second at 50 Hz: 3 a call. A frame is decoded while
        // the sector after the previous one lies below the target.
        uint32_t expected = 1;
        for (uint64_t f = 1; f < 12 && SectorOfVideo(3 * f - 1) + 1 < 3ull * (uint64_t)calls; f++) {
            expected++;
        }
        ASSERT_EQ(g_fmvHost.frame, expected) << "call " << calls;
        ASSERT_EQ(g_SceneTimer, calls);
    }
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_fmvHost.frame, 12u);
    EXPECT_EQ(g_Fmv.videoDone, 1u);
    // Frame 11 (the twelfth) ends at video sector 35, position 40; it is
    // due at the call whose target passes position 37 (frame 10's end + 1),
    // and the call after it ends the movie.
    EXPECT_EQ(calls, 14);
    EXPECT_NE(trace.find("fmv frame=0 "), std::string::npos) << trace;
    EXPECT_NE(trace.find("fmv frame=11 "), std::string::npos) << trace;

    // The last picture shown is the builder's twelfth.
    ASSERT_EQ(g_rec.width, 320);
    ASSERT_EQ(g_rec.height, 192);
    std::vector<uint8_t> source = DiscBuilderMoviePicture(1, 11);
    EXPECT_GE(zvtest::PsnrDb(source.data(), g_rec.picture.data(), source.size()), 30.0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(HostFmvFrameSize(&w, &h), 1);
    EXPECT_EQ(w * 1000 + h, 320 * 1000 + 192);

    // The soundtrack: filter from the first audio sector, real-time XA at
    // double speed from the movie's first sector up to its end.
    const int32_t start = disc.tracks[0].start + (int32_t)disc.movie.start + (int32_t)disc.movieStarts[1];
    const std::vector<std::string> started = {"filter 1/0", "mode C0", "loc " + std::to_string(start), "readn"};
    EXPECT_EQ(g_rec.commands, started);
    EXPECT_EQ(g_rec.xaEnds, (std::vector<int32_t>{-1, start + 64}));
    EXPECT_NE(trace.find("fmv xa start: sector=" + std::to_string(start) + " filter=1/0"), std::string::npos);

    // The frame count allows the tail: the end leaves the sound playing.
    UpdateFmv();
    EXPECT_EQ(g_SceneId, 4);
    EXPECT_EQ(g_Fmv.returnScene, 1);
    EXPECT_EQ(HostFmvFrameSize(&w, &h), 0);
    EXPECT_EQ(g_rec.commands.size(), 4u);
    EXPECT_EQ(FmvXaStreaming(), 1);
    g_rec.playing = 0; // the drive reached the end sector
    HostFmvAudioTick();
    EXPECT_EQ(FmvXaStreaming(), 0);
    EXPECT_EQ(g_rec.commands.back(), "mode 81");
    EXPECT_EQ(g_rec.xaEnds.back(), -1);
}

TEST_F(FmvPlayback, StartOnTheFirstFrameSkipsWithAFadeAndStopsTheSound)
{
    Open(Disc(8));
    Choose(2, 0);
    g_PadPressed = kPadStart;
    UpdateFmv();
    EXPECT_EQ(g_Fmv.phase, kFmvPhaseEnding);
    EXPECT_EQ(g_Fmv.videoDone, 0u);
    EXPECT_EQ(g_Cd.fade, 1);
    EXPECT_EQ(g_rec.uploads, 1);
    UpdateFmv();
    EXPECT_EQ(g_SceneId, 4);
    EXPECT_EQ(g_Fmv.returnScene, 0);
    ASSERT_GE(g_rec.commands.size(), 2u);
    EXPECT_EQ(g_rec.commands[g_rec.commands.size() - 2], "pause");
    EXPECT_EQ(g_rec.commands.back(), "mode 81");
    EXPECT_EQ(FmvXaStreaming(), 0);
}

TEST_F(FmvPlayback, WithoutAFrameCountTheMoviePlaysUntilItsFramesRunOut)
{
    const DiscBuilderManifest &disc = Disc(8);
    Open(disc);
    Choose(10, 0);
    int calls = 0;
    while (g_Fmv.phase != kFmvPhaseEnding && calls < 200) {
        UpdateFmv();
        calls++;
    }
    // 36 sectors with 4 audio ones: 32 video sectors, 10 whole frames.
    EXPECT_EQ(disc.movieSectors[10], 36u);
    EXPECT_EQ(g_fmvHost.frame, 10u);
    EXPECT_EQ(g_Fmv.videoDone, 1u);
    EXPECT_EQ(g_rec.height, 240);
    std::vector<uint8_t> source = DiscBuilderMoviePicture(10, 9);
    EXPECT_GE(zvtest::PsnrDb(source.data(), g_rec.picture.data(), source.size()), 30.0);
    // A second movie started while the first still sounds pauses it first.
    g_Fmv.phase = kFmvPhaseStart;
    g_rec.commands.clear();
    Choose(3, 0);
    UpdateFmv();
    ASSERT_FALSE(g_rec.commands.empty());
    EXPECT_EQ(g_rec.commands.front(), "pause");
}

TEST_F(FmvPlayback, TheSoundFilterComesFromTheFirstSixteenSectorsOnly)
{
    struct Case {
        int interval; // the first audio sector is at interval - 1
        bool found;
    } cases[] = {{8, true}, {16, true}, {17, false}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "audio every " << c.interval);
        const DiscBuilderManifest &disc = Disc(c.interval);
        Open(disc);
        g_rec = Recorder{};
        HostFmvAudioStart(disc.movieStarts[1], disc.movieSectors[1]);
        if (c.found) {
            ASSERT_EQ(g_rec.commands.size(), 4u);
            EXPECT_EQ(g_rec.commands[0], "filter 1/0");
            EXPECT_EQ(g_rec.commands[3], "readn");
            EXPECT_EQ(FmvXaStreaming(), 1);
            HostFmvAudioEnd();
            EXPECT_EQ(g_rec.commands[4], "pause");
        } else {
            EXPECT_EQ(g_rec.commands, std::vector<std::string>{"mode 81"});
            EXPECT_EQ(g_rec.xaEnds, (std::vector<int32_t>{-1, -1}));
            EXPECT_EQ(FmvXaStreaming(), 0);
        }
        HostCloseDiscImage();
    }
}

TEST_F(FmvPlayback, TheForcedMovieSettingIsCheckedAndTheMissingMovieEndsCleanly)
{
    Open(Disc(8));
    struct Case {
        const char *value;
        const char *message;
        int32_t height;
    } cases[] = {
        {"10", "zorv-port: FMV stream forced to 10\n", 240},
        {"11", "zorv-port: diagnostics.fmv_stream 11 is not 0 to 10\n", 192},
        {"ten", "zorv-port: diagnostics.fmv_stream ten is not 0 to 10\n", 192},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        RuntimeConfigReset();
        Store("diagnostics.fmv_stream", c.value);
        Choose(4, 0);
        g_Fmv = FmvState{0, kFmvPhaseStart, 4};
        testing::internal::CaptureStderr();
        StartFmvPlayback();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        int32_t w = 0, h = 0;
        ASSERT_EQ(HostFmvFrameSize(&w, &h), 1);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(g_StreamFrameCount, c.height == 240 ? (int32_t)g_StreamCdEntries[10].frames : 0);
        EXPECT_EQ(g_Fmv.phase, kFmvPhasePlaying);
        EndFmv();
    }

    // No disc: the built-in table's span cannot be read.
    HostCloseDiscImage();
    RuntimeConfigReset();
    Choose(0, 0);
    g_Fmv = FmvState{0, kFmvPhaseStart, 4};
    testing::internal::CaptureStderr();
    StartFmvPlayback();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorv-port: could not extract FMV 0 from ZORV.STR\n");
    EXPECT_EQ(g_Fmv.phase, kFmvPhaseEnding);
    EXPECT_EQ(EndFmv(), 0u);
    EXPECT_EQ(g_SceneId, 4);
}

} // namespace

namespace {

// The real drive: the movie's tone comes out of the CD input at 1 kHz, and
// when the drive reaches the movie's last sector the drive returns to CD-DA.
TEST_F(FmvPlayback, TheSoundtrackStreamsTheMoviesToneThroughTheDrive)
{
    const FmvSeams realDriveRecordedPicture = {RecordUpload, CdControl, Tesk_CdSetXaEndSector, Tesk_CdAudioPlaying};
    HostFmvSetSeamsForTests(&realDriveRecordedPicture);
    Open(Disc(8));
    ASSERT_EQ(CdInit(), 0);
    Choose(1, 0);
    UpdateFmv();
    ASSERT_EQ(g_Fmv.phase, kFmvPhasePlaying);
    ASSERT_EQ(FmvXaStreaming(), 1);
    EXPECT_EQ(CdMode(), 0xC0);
    std::vector<int16_t> samples(2 * 4410);
    ASSERT_EQ(Tesk_CdPullSamples(samples.data(), 4410), 4410);
    // Skip the resampler's start, then count rising crossings (with a
    // margin above the ADPCM's quantisation noise) and the peak over 0.05 s
    // of the left channel.
    int crossings = 0, peak = 0, low = 0;
    for (size_t i = 2205; i < 4410; i++) {
        int now = samples[2 * i];
        if (now < -2000) {
            low = 1;
        } else if (now > 2000 && low) {
            crossings++;
            low = 0;
        }
        peak = std::max(peak, std::abs(now));
    }
    EXPECT_NEAR(crossings, 50, 2) << "1 kHz over 0.05 s";
    EXPECT_NEAR(peak, kDiscBuilderMovieToneAmplitude, kDiscBuilderMovieToneAmplitude / 8);
    // 64 sectors hold 8 audio sectors of 2016 frames at 37.8 kHz: about
    // 18,800 frames at 44.1 kHz in all; pull past them.
    for (int i = 0; i < 8 && Tesk_CdAudioPlaying(); i++) {
        Tesk_CdPullSamples(samples.data(), 4410);
    }
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
    HostFmvAudioTick();
    EXPECT_EQ(FmvXaStreaming(), 0);
    EXPECT_EQ(CdMode(), 0x81);
}

} // namespace
