// The CD music through the real drive on builder discs: the track table
// from the disc, requests seeking and playing, looping, track ends, and the
// pause rule of the five-minute tracks on a virtual disc.
#include "tests/game/cd_music_fixture.h"

#include <math.h>
#include <string.h>

namespace {

using zvtest::CdMusicTest;

int32_t PosSector(const CdPos &pos)
{
    return CdPosToInt(&pos);
}

// The entry the table must hold for a track starting at sector start: the
// table of contents' whole second plus 60 sectors, never before the start.
int32_t ExpectedEntry(int32_t start)
{
    const int32_t second = (start + 150) / 75 * 75 - 150;
    return second + 60 < start ? start : second + 60;
}

TEST_F(CdMusicTest, TrackTableAndFileTableComeFromTheDisc)
{
    const DiscBuilderManifest &disc = zvtest::MusicDisc();
    struct Form {
        const char *name;
        std::string cue;
        bool multi;
    };
    const Form forms[] = {{"one BIN", disc.cuePath, false}, {"one BIN per track", disc.multiCuePath, true}};
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        Start(form.cue);
        const CdPos zero = {};
        EXPECT_EQ(memcmp(&g_CdTrackLocs[0], &zero, sizeof(zero)), 0);
        for (const DiscBuilderTrack &track : disc.tracks) {
            SCOPED_TRACE(track.number);
            const int32_t start = form.multi ? track.cueMultiStart : track.cueStart;
            EXPECT_EQ(PosSector(g_CdTrackLocs[track.number]), ExpectedEntry(start));
            EXPECT_EQ(g_CdTrackLocs[track.number].track, 0);
            if (track.number >= 2) {
                CdPos found;
                memcpy(&found, &g_CdBgmTrackLocs[track.number - 2], sizeof(found));
                EXPECT_EQ(PosSector(found), start) << "the file search gives the track's start";
            }
        }
        TearDown();
        SetUp();
    }
}

// A disc with tracks 2..9: tracks 10..17 have no entry, the file table ends
// after eight files, and requests for the absent tracks change nothing.
TEST_F(CdMusicTest, ShortDiscAndRequestsOutsideTheMusicTracks)
{
    const DiscBuilderManifest disc = zvtest::BuildMusicDisc(m_dir, "short", DiscBuilderMusicTracks(8));
    Start(disc.cuePath);
    for (int i = 0; i < kCdMusicFiles; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_CdBgmTrackLocs[i] != 0, i < 8);
    }
    for (int track : {18, 0, 1, 10, 17, -1, 255}) {
        SCOPED_TRACE(track);
        const CdAudioState before = g_Cd;
        RequestCdTrack(track);
        QueueCdTrackRestart(track);
        EXPECT_EQ(memcmp(&g_Cd, &before, sizeof(before)), 0);
    }
}

// Without a disc the table of contents fails: nothing can be requested, so
// the drive is never asked to seek before the disc.
TEST_F(CdMusicTest, NoDiscLeavesTheTableEmpty)
{
    StartCdMusic();
    const CdPos zero = {};
    for (int track = 0; track <= kCdLastTrack; track++) {
        EXPECT_EQ(memcmp(&g_CdTrackLocs[track], &zero, sizeof(zero)), 0) << track;
    }
    RequestCdTrack(3);
    QueueCdTrackRestart(3);
    EXPECT_EQ(g_Cd.requestedTrack, -1);
    EXPECT_EQ(g_Cd.playRequest, -1);
}

// Request and start in one frame: the pause, the seek to the track's entry,
// then the play once the seek completed; the track's own tone sounds.
TEST_F(CdMusicTest, RequestAndStartInOneFrameSeekThenPlayTheTrack)
{
    const DiscBuilderManifest &disc = zvtest::MusicDisc();
    Start(disc.cuePath);
    for (int track : {5, 2, 17}) {
        SCOPED_TRACE(track);
        RequestCdTrack(track);
        StartCdAudio();
        // Frame: 1 pause, 2 the drive idle, 3 seek, 4 complete, 5 the track
        // is current, 6 the drive idle, 7 play.
        for (int frame = 1; frame <= 7; frame++) {
            SCOPED_TRACE(frame);
            TickCdAudio();
            EXPECT_EQ(Tesk_CdAudioPlaying(), frame == 7);
            EXPECT_EQ(g_Cd.currentTrack == track, frame >= 5);
            if (frame == 3) {
                EXPECT_EQ(PosSector(*CdLastPos()), PosSector(g_CdTrackLocs[track]));
            }
        }
        const std::vector<int16_t> samples = Pull(kCdFramesPerSector * 40);
        ASSERT_EQ(samples.size(), (size_t)kCdFramesPerSector * 40 * 2);
        EXPECT_NEAR(Frequency(samples), DiscBuilderMusicToneHz(track), DiscBuilderMusicToneHz(track) * 0.02);
        Ticks(3);
        EXPECT_EQ(g_Cd.playRequest, -1);
    }
}

// Track 3 starting at 68 sectors into its second: the second plus 60
// sectors lies in the pregap, which the drive plays as track 2. The entry
// is the track's start and the track sounds.
TEST_F(CdMusicTest, EntryNeverLandsInThePregap)
{
    const DiscBuilderManifest first = zvtest::BuildMusicDisc(m_dir, "probe", DiscBuilderMusicTracks(2));
    ASSERT_EQ(first.tracks.size(), 3u);
    std::vector<DiscBuilderAudioTrack> tracks = DiscBuilderMusicTracks(2);
    const int32_t into = (first.tracks[2].cueStart + 150) % 75;
    tracks[0].sectors += (68 - into + 75) % 75;
    const DiscBuilderManifest disc = zvtest::BuildMusicDisc(m_dir, "pregap", tracks);
    const int32_t start = disc.tracks[2].cueStart;
    ASSERT_EQ((start + 150) % 75, 68);
    Start(disc.cuePath);
    EXPECT_EQ(PosSector(g_CdTrackLocs[3]), start);
    RequestCdTrack(3);
    StartCdAudio();
    ASSERT_GT(TicksUntilPlaying(), 0);
    const std::vector<int16_t> samples = Pull(kCdFramesPerSector * 30);
    ASSERT_EQ(samples.size(), (size_t)kCdFramesPerSector * 30 * 2);
    EXPECT_NEAR(Frequency(samples), DiscBuilderMusicToneHz(3), DiscBuilderMusicToneHz(3) * 0.02);
}

// At its end a looping track is sought and played again, on every image
// form; track 12 plays once; in the BGM select the scene is told instead.
TEST_F(CdMusicTest, TrackEndsLoopEndOrTellTheBgmSelect)
{
    const DiscBuilderManifest &disc = zvtest::MusicDisc();
    struct Case {
        const char *name;
        bool multi;
        int track;
        int scene;
        bool plays, ended;
    };
    const Case cases[] = {
        {"looping track", false, 3, 0, true, false},
        {"looping track, one BIN per track", true, 3, 0, true, false},
        {"looping track 17", false, 17, 0, true, false},
        {"track 12 plays once", false, 12, 0, false, false},
        {"BGM select", false, 3, kCdBgmSelectScene, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.multi ? disc.multiCuePath : disc.cuePath);
        g_SceneId = c.scene;
        RequestCdTrack(c.track);
        StartCdAudio();
        ASSERT_GT(TicksUntilPlaying(), 0);
        const DiscBuilderTrack &track = disc.tracks[(size_t)c.track - 1];
        const int64_t frames = (int64_t)track.sectors * kCdFramesPerSector;
        EXPECT_LT(zvtest::CdMusicTest::Skip(frames + 10000), frames) << "the track ends where the next begins";
        EXPECT_EQ(Tesk_CdAudioEnded(), 1);
        Ticks(12);
        EXPECT_EQ(Tesk_CdAudioPlaying(), c.plays);
        EXPECT_EQ(g_CdTrackEnded, c.ended ? 1 : 0);
        const std::vector<int16_t> again = Pull(kCdFramesPerSector * 30);
        if (c.plays) {
            ASSERT_EQ(again.size(), (size_t)kCdFramesPerSector * 30 * 2);
            EXPECT_NEAR(Frequency(again), DiscBuilderMusicToneHz(c.track), DiscBuilderMusicToneHz(c.track) * 0.02);
        } else {
            EXPECT_TRUE(again.empty());
        }
        TearDown();
        SetUp();
    }
}

// The drive's position report of track 3, as minutes and seconds.
int32_t TrackSeconds(void)
{
    uint8_t result[8] = {};
    EXPECT_EQ(CdControl(CdlGetlocP, nullptr, result), 1);
    return ((result[2] >> 4) * 10 + (result[2] & 15)) * 60 + (result[3] >> 4) * 10 + (result[3] & 15);
}

// Paused before five minutes of track time, the track resumes where it
// stood; paused after, the resume starts it again.
TEST_F(CdMusicTest, PauseAfterFiveMinutesRestartsTheTrack)
{
    struct Case {
        int32_t pauseAt; // track seconds
        bool restarts;
    };
    for (const Case &c : {Case{4 * 60 + 59, false}, Case{5 * 60 + 1, true}}) {
        SCOPED_TRACE(c.pauseAt);
        StartVirtual();
        RequestCdTrack(3);
        StartCdAudio();
        ASSERT_GT(TicksUntilPlaying(), 0);
        Ticks(3);
        const int32_t entry = PosSector(g_CdTrackLocs[3]) - zvtest::kVirtualTrack3Start;
        const int64_t frames = ((int64_t)c.pauseAt * 75 - entry + 10) * kCdFramesPerSector;
        ASSERT_EQ(Skip(frames), frames);
        PauseCdAudio();
        Ticks(8);
        EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
        EXPECT_EQ(g_Cd.playRequest, -1);
        EXPECT_EQ(TrackSeconds(), c.pauseAt);
        EXPECT_EQ(g_Cd.restartOnResume, c.restarts ? 1 : 0);
        ResumeCdAudio();
        ASSERT_GT(TicksUntilPlaying(), 0);
        Skip(kCdFramesPerSector * 5);
        EXPECT_EQ(TrackSeconds(), c.restarts ? 0 : c.pauseAt);
        TearDown();
        SetUp();
    }
}

} // namespace
