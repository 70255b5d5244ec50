// What the emulated drive never does: commands it refuses and disc errors.
// Each frame the CD music makes at most one command or status query, never
// waits, and after a refusal or an error issues the same command again on
// the next frame.
#include "game/cd/cd_audio.h"
#include "game/scene/scene_state.h"
#include "tests/game/cd_double/cd_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cddouble::g_double;

struct Frame {
    int refuse;               // CdControl calls refused this frame
    std::vector<int> statuses; // CdSync answers this frame (then complete)
    std::vector<std::string> calls;
};

class CdRetryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cddouble::Reset();
        g_Cd = CdAudioState{};
        g_SceneId = 0;
        InitCdAudio();
        g_double.calls.clear();
        g_double.syncModes.clear();
    }

    void Run(const std::vector<Frame> &frames)
    {
        for (size_t i = 0; i < frames.size(); i++) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            g_double.calls.clear();
            g_double.refuseControls = frames[i].refuse;
            g_double.statuses = frames[i].statuses;
            TickCdAudio();
            EXPECT_EQ(g_double.calls, frames[i].calls);
        }
        for (int mode : g_double.syncModes) {
            EXPECT_EQ(mode, 1) << "a status query that waits";
        }
    }
};

// Track 3 starts at 3:00:00 in the double's table: its entry is 60 sectors on.
const std::string kSeek = "CdControl(22," + std::to_string(3 * 4500 - 150 + 60) + ")";

TEST_F(CdRetryTest, TrackAndPlayRequestsRepeatRefusedAndFailedCommands)
{
    RequestCdTrack(3);
    StartCdAudio();
    Run({
        {1, {}, {"CdSync=2", "CdControl(9)=0"}}, // pause refused
        {0, {}, {"CdSync=2", "CdControl(9)"}},
        {0, {}, {"CdSync=2"}},                   // idle: the fade stops
        {1, {}, {kSeek + "=0"}},                 // seek refused
        {0, {}, {kSeek}},
        {0, {5}, {"CdSync=5"}},                  // disc error
        {0, {}, {kSeek}},
        {0, {0}, {"CdSync=0"}},                  // still running
        {0, {}, {"CdSync=2"}},
        {0, {}, {}},                             // the track is current
        {0, {}, {"CdSync=2"}},                   // the play request waits for the drive
        {1, {}, {"CdControl(3)=0"}},             // play refused
        {0, {}, {"CdControl(3)"}},
        {0, {5}, {"CdSync=5"}},
        {0, {}, {"CdControl(3)"}},
        {0, {}, {"CdSync=2"}},
        {0, {}, {}},
        {0, {}, {}},                             // nothing pending
    });
    EXPECT_EQ(g_Cd.currentTrack, 3);
    EXPECT_EQ(g_Cd.requestedTrack, -1);
    EXPECT_EQ(g_Cd.playRequest, -1);
}

TEST_F(CdRetryTest, PauseRequestRepeatsTheQueryAndThePause)
{
    g_Cd.currentTrack = 3;
    PauseCdAudio();
    Run({
        {0, {}, {"CdSync=2"}},
        {1, {}, {"CdControl(17)=0"}}, // position query refused
        {0, {}, {"CdControl(17)"}},
        {0, {5}, {"CdSync=5"}},
        {0, {}, {"CdControl(17)"}},
        {0, {}, {"CdSync=2"}},
        {0, {}, {}},                  // the position is kept
        {1, {}, {"CdControl(9)=0"}},  // pause refused
        {0, {}, {"CdControl(9)"}},
        {0, {5}, {"CdSync=5"}},
        {0, {}, {"CdControl(9)"}},
        {0, {}, {"CdSync=2"}},
        {0, {}, {}},
        {0, {}, {}},
    });
    // The double's query answers relative 01:02.
    EXPECT_EQ(g_Cd.pausedPos.minute, 0x01);
    EXPECT_EQ(g_Cd.pausedPos.second, 0x02);
    EXPECT_EQ(g_Cd.restartOnResume, 0);
    EXPECT_EQ(g_Cd.playRequest, -1);
}

// The search stops at the first file the disc lacks; the table of contents
// is read into room for every entry the library may write.
TEST_F(CdRetryTest, FileSearchStopsAtTheFirstMissingFile)
{
    g_double.lastSearchTrack = 9;
    g_double.calls.clear();
    BuildCdTrackTable();
    std::vector<std::string> searches;
    for (const std::string &call : g_double.calls) {
        if (call.rfind("DsSearchFile(", 0) == 0) {
            searches.push_back(call);
        }
    }
    ASSERT_EQ(searches.size(), 9u);
    EXPECT_EQ(searches.back(), "DsSearchFile(\\CDDA\\DA10TRNC.DA;1)");
    for (int i = 0; i < kCdMusicFiles; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_CdBgmTrackLocs[i] != 0, i < 8);
    }
    // Track k starts at k minutes: its entry is 60 sectors on; the fourth
    // byte is zero whatever the library left there.
    const CdPos expected = {0x05, 0x00, 0x60, 0x00};
    EXPECT_EQ(memcmp(&g_CdTrackLocs[5], &expected, sizeof(expected)), 0);
    const CdPos zero = {};
    EXPECT_EQ(memcmp(&g_CdTrackLocs[0], &zero, sizeof(zero)), 0);
    EXPECT_NE(memcmp(&g_CdTrackLocs[17], &zero, sizeof(zero)), 0);
}

} // namespace
