// The drive's commands against small discs: a virtual disc whose sectors
// come from a callback, and a CUE sheet over a file in a temporary folder.
// Audio carries the builder's sector-stamped pattern, so a wrong sector, a
// wrong frame or swapped bytes read other values.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/disc_builder/disc_sector.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Virtual disc: a data track, then two audio tracks, the second stored
// byte-swapped as a CHD stores CD audio.
const CdSectorBackendTrack kTracks[] = {{0, 100, 0, 0}, {250, 400, 1, 0}, {400, 500, 1, 1}};
// The lead-out sits at sector 600. With the 150-sector offset this is 750 sectors, which GetTD
// reports as 00:10.
constexpr int32_t kLeadOut = 600;

// Counters shared with the callbacks. SetUp resets them for each test.
int g_reads;
int g_readyCalls;
uint8_t g_readyIntr;

// Fills each sector with the builder's pattern stamped with its own sector number, then swaps
// every byte pair from sector 400 onward to imitate track 3's byte-swapped storage. It always
// returns a full sector.
int ReadPattern(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    g_reads++;
    DiscSectorAudio(buffer, sector);
    if (sector >= 400) {
        for (int i = 0; i < kDiscSectorBytes; i += 2) {
            std::swap(buffer[i], buffer[i + 1]);
        }
    }
    return kDiscSectorBytes;
}

// Ready callback: counts its calls and keeps the last interrupt code, so tests can check it fired
// once with CdlDataEnd.
void Ready(uint8_t intr, uint8_t *result)
{
    (void)result;
    g_readyCalls++;
    g_readyIntr = intr;
}

// Starts from a zeroed position because CdIntToPos never writes the track byte.
CdPos Pos(int lba)
{
    CdPos pos = {};
    CdIntToPos(lba, &pos);
    return pos;
}

class CdDriveTest : public ::testing::Test {
protected:
    // Offline audio leaves the test as the only puller of samples. Resetting notices lets one-time
    // log lines appear again in each test.
    void SetUp() override
    {
        Tesk_AudioSetOfflineForTests(1); // the test is the only puller
        Tesk_CdResetForTests();
        Tesk_ResetNoticesForTests();
        g_reads = 0;
        g_readyCalls = 0;
        g_readyIntr = 0;
    }
    // The drive is reset while audio is still offline, so no playback remains when normal pulling
    // resumes.
    void TearDown() override
    {
        Tesk_CdResetForTests();
        Tesk_AudioSetOfflineForTests(0);
    }

    // Three tracks ending at lead-out 600, with ReadPattern as the sector source and no user
    // pointer.
    void InstallVirtualDisc() { ASSERT_EQ(Tesk_CdSetSectorBackend(kTracks, 3, kLeadOut, ReadPattern, nullptr), 0); }

    // CdControl returns 1 when the command is accepted.
    void SetMode(uint8_t mode) { ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1); }

    // Pulls frames and checks them against the pattern from the sector and
    // frame given; returns the frames pulled.
    int PullAndCheck(int frames, int32_t lba, int frame)
    {
        // Interleaved stereo: two int16 values per frame.
        std::vector<int16_t> out((size_t)frames * 2);
        int got = Tesk_CdPullSamples(out.data(), frames);
        for (int i = 0; i < got; i++) {
            int16_t left = 0;
            int16_t right = 0;
            // The expected sample for frame frame + i is found by carrying whole sectors into the
            // sector number. For example, starting at frame 10 of sector 252, every
            // kDiscSectorAudioFrames frames moves one sector on.
            DiscSectorAudioFrame(lba + (frame + i) / kDiscSectorAudioFrames, (frame + i) % kDiscSectorAudioFrames,
                                 &left, &right);
            // Stops at the first mismatch so one shifted frame does not report every later frame
            // too.
            if (out[(size_t)i * 2] != left || out[(size_t)i * 2 + 1] != right) {
                ADD_FAILURE() << "frame " << i << " differs from the pattern of sector " << lba;
                break;
            }
        }
        // The count is returned because the drive may yield fewer frames than asked, for example
        // at a track end.
        return got;
    }
};

// Result bytes start as 0xEE so bytes the command never writes are visible. CdControl's own return
// is passed out through ok.
std::vector<uint8_t> Result(uint8_t com, const uint8_t *param, int *ok)
{
    std::vector<uint8_t> result(8, 0xEE);
    *ok = CdControl(com, const_cast<uint8_t *>(param), result.data());
    return result;
}

TEST_F(CdDriveTest, TableOfContents)
{
    int ok = 0;
    uint8_t track = 0;
    // With no disc, GetTN fails: CdSync reports a disk error, the status byte carries the error
    // bit, and the second byte is 0x80.
    std::vector<uint8_t> none = Result(CdlGetTN, nullptr, &ok);
    EXPECT_EQ(ok, 0) << "no disc";
    EXPECT_EQ(CdSync(0, nullptr), CdlDiskError);
    EXPECT_EQ(none[0] & CdlStatError, CdlStatError);
    EXPECT_EQ(none[1], 0x80);

    InstallVirtualDisc();
    struct Case {
        uint8_t com;
        uint8_t param;
        int ok;
        std::vector<uint8_t> bytes; // the first four result bytes
    } cases[] = {
        {CdlGetTN, 0, 1, {0x00, 0x01, 0x03, 0x00}},
        {CdlGetTD, 0x00, 1, {0x00, 0x00, 0x10, 0x00}}, // lead-out 600 + 150 = 00:10
        {CdlGetTD, 0x02, 1, {0x00, 0x00, 0x05, 0x00}}, // 250 + 150 = 00:05
        {CdlGetTD, 0x03, 1, {0x00, 0x00, 0x07, 0x00}}, // 400 + 150 = 00:07
        {CdlGetTD, 0x04, 0, {0x01, 0x80, 0x00, 0x00}},
        {CdlGetTD, 0x10, 0, {0x01, 0x80, 0x00, 0x00}},
        {CdlNop, 0, 1, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(CdComstr(c.com) + std::string(" ") + std::to_string(c.param));
        // Parameter byte for the commands that take one. Commands without one ignore it.
        track = c.param;
        std::vector<uint8_t> result = Result(c.com, &track, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.begin() + 4), c.bytes);
        // After each command CdSync reports whether it completed or failed.
        EXPECT_EQ(CdSync(0, nullptr), c.ok ? CdlComplete : CdlDiskError);
    }

    // Entry 0 holds the lead-out and entry n holds track n, with seconds in BCD: track 1 is 0 +
    // 150 = 00:02. The return value is the track count.
    CdPos toc[kCdTocEntries] = {};
    EXPECT_EQ(CdGetToc(toc), 3);
    EXPECT_EQ(toc[0].second, 0x10);
    EXPECT_EQ(toc[1].second, 0x02);
    EXPECT_EQ(toc[2].second, 0x05);
    EXPECT_EQ(toc[3].second, 0x07);

    // With the shell open, commands fail with ShellOpen and Error in the status byte. CdInit fails
    // because its Nop fails, and succeeds again once the shell is shut.
    EXPECT_EQ(Tesk_CdShellOpen(1), CdlStatShellOpen);
    std::vector<uint8_t> open = Result(CdlGetTN, nullptr, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(open[0], CdlStatShellOpen | CdlStatError);
    EXPECT_EQ(CdInit(), -1) << "Nop fails with the shell open";
    EXPECT_EQ(Tesk_CdShellOpen(0), CdlStatStandby);
    EXPECT_EQ(CdInit(), 0);
}

TEST_F(CdDriveTest, CommandArguments)
{
    zvtest::SdkLogCapture log;
    uint8_t result[8] = {};
    uint8_t param[4] = {};
    struct Case {
        uint8_t com;
        bool withParam;
        bool withResult;
        int expected;
        const char *logLine;
    } cases[] = {
        {CdlSetloc, false, false, -2, "CdlSetloc got NULL param"},
        {CdlSetmode, false, false, -2, "CdlSetmode got NULL param"},
        {CdlSetfilter, false, false, -2, "CdlSetfilter got NULL param"},
        {CdlGetlocP, false, false, -2, "CdlGetlocP got NULL result"},
        {CdlGetTN, false, false, -2, "CdlGetTN got NULL result"},
        {CdlGetTD, true, false, -2, "CdlGetTD got NULL param/result"},
        {CdlNop, false, false, 0, nullptr},
        {CdlSeekP, true, false, 0, nullptr},
        {CdlForward, false, false, 0, "com CdlForward not implemented"},
        {CdlReset, false, false, 0, nullptr}, // logged once for all codes
        {40, false, false, -1, "com 28 invalid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.com);
        log.clear();
        // The current interrupt is kept before each call to show that neither a refused nor an
        // unimplemented command changes it.
        int intr = CdSync(0, nullptr);
        // Per the table, a missing required param or result returns -2, an accepted but unhandled
        // command returns 0, and an unknown code returns -1.
        EXPECT_EQ(CD_cw(c.com, c.withParam ? param : nullptr, c.withResult ? result : nullptr, 0), c.expected);
        EXPECT_EQ(CdSync(0, nullptr), intr) << "nothing kept";
        if (c.logLine != nullptr) {
            // For rows without a log line, no "not implemented" line may appear. The CdlReset row
            // relies on that notice having been logged already for CdlForward.
            EXPECT_EQ(log.count(c.logLine), 1);
        } else {
            EXPECT_EQ(log.count("not implemented"), 0);
        }
    }
    // An unknown code makes CdControl give 0 after its attempts fail.
    EXPECT_EQ(CdControl(40, nullptr, nullptr), 0) << "four failed attempts";
}

TEST_F(CdDriveTest, PlayPauseResumeAndTheEndOfATrack)
{
    InstallVirtualDisc();
    CdReadyCallback(Ready);
    CdPos start = Pos(250);
    int16_t frame[2];

    zvtest::SdkLogCapture log;
    // Play without CdlModeDA is still accepted, but it only logs and leaves the audio stopped.
    EXPECT_EQ(CdControl(CdlPlay, &start.minute, nullptr), 1);
    EXPECT_EQ(log.count("CdlModeDA not active, audio will not be played"), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);

    SetMode(CdlModeDA);
    EXPECT_EQ(CdControl(CdlPlay, &start.minute, nullptr), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 1);
    // Two whole sectors plus 10 frames from sector 250, so the current sector is now 252.
    EXPECT_EQ(PullAndCheck(2 * kDiscSectorAudioFrames + 10, 250, 0), 2 * kDiscSectorAudioFrames + 10);

    uint8_t result[8] = {};
    ASSERT_EQ(CdControl(CdlGetlocP, nullptr, result), 1);
    // Bytes are track, index, relative mm:ss:ff and absolute mm:ss:ff in BCD. Relative is 2
    // sectors into the track. Absolute is 252 + 150 = 402 = 5 s (375) + 27.
    const uint8_t locP[8] = {0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x05, 0x27}; // track 2, 2 sectors in, 252 + 150
    EXPECT_EQ(std::vector<uint8_t>(result, result + 8), std::vector<uint8_t>(locP, locP + 8));

    EXPECT_EQ(CdControl(CdlPause, nullptr, nullptr), 1);
    EXPECT_EQ(Tesk_CdPullSamples(frame, 1), 0) << "paused";
    // A Play with no position resumes from the paused point.
    EXPECT_EQ(CdControl(CdlPlay, nullptr, nullptr), 1);
    // The pause came 10 frames into sector 252, so the stream continues at that frame. Total
    // pulled is now 2 sectors plus 20 frames.
    EXPECT_EQ(PullAndCheck(10, 252, 10), 10) << "resumes where it paused";

    // The rest of track 2, and not one frame of track 3 after it.
    int left = 150 * kDiscSectorAudioFrames - (2 * kDiscSectorAudioFrames + 20);
    std::vector<int16_t> rest((size_t)left * 2 + 200);
    EXPECT_EQ(Tesk_CdPullSamples(rest.data(), left + 100), left);
    EXPECT_EQ(Tesk_CdAudioEnded(), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
    EXPECT_EQ(g_readyCalls, 1);
    EXPECT_EQ(g_readyIntr, CdlDataEnd);
    // The pulled-frame count covers the whole track, including frames pulled before the pause.
    EXPECT_EQ(Tesk_CdAudioFramesPulled(), 150u * kDiscSectorAudioFrames);
    EXPECT_EQ(Tesk_CdPullSamples(frame, 1), 0);

    // Track 3 is stored byte-swapped; the drive swaps it back.
    CdPos third = Pos(400);
    // A new Play clears the ended flag. PullAndCheck compares with the unswapped pattern, so a
    // missed byte swap fails here.
    EXPECT_EQ(CdControl(CdlPlay, &third.minute, nullptr), 1);
    EXPECT_EQ(Tesk_CdAudioEnded(), 0);
    EXPECT_EQ(PullAndCheck(700, 400, 0), 700);
    EXPECT_GT(Tesk_CdAudioEnergy(), 0u);

    // Muted: zeros, still counted, no energy.
    uint64_t energy = Tesk_CdAudioEnergy();
    EXPECT_EQ(CdControl(CdlMute, nullptr, nullptr), 1);
    // The buffer is filled with 1 so the zeros must come from the mute.
    std::vector<int16_t> quiet(200, 1);
    EXPECT_EQ(Tesk_CdPullSamples(quiet.data(), 100), 100);
    EXPECT_EQ(quiet, std::vector<int16_t>(200, 0));
    EXPECT_EQ(Tesk_CdAudioEnergy(), energy);
    // 700 checked frames plus 100 muted ones: muted frames still advance the count.
    EXPECT_EQ(Tesk_CdAudioFramesPulled(), 800u);

    // Data reads stop the audio but keep the stream for a later resume.
    EXPECT_EQ(CdControl(CdlDemute, nullptr, nullptr), 1);
    // A data read stops playback but keeps the stream position, so the next Play with no position
    // continues.
    Tesk_CdBeginDataRead();
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
    EXPECT_EQ(CdControl(CdlPlay, nullptr, nullptr), 1);
    // 800 frames after sector 400 is one sector plus 800 - kDiscSectorAudioFrames frames into
    // sector 401.
    EXPECT_EQ(PullAndCheck(10, 401, 800 - kDiscSectorAudioFrames), 10);

    EXPECT_EQ(CdControl(CdlStop, nullptr, nullptr), 1);
    // After Stop, pulling yields nothing.
    EXPECT_EQ(Tesk_CdPullSamples(frame, 1), 0);
}

TEST_F(CdDriveTest, PlayOutsideEveryTrackPlaysNothing)
{
    InstallVirtualDisc();
    SetMode(CdlModeDA);
    zvtest::SdkLogCapture log;
    CdPos before = Pos(-10);
    EXPECT_EQ(CdControl(CdlPlay, &before.minute, nullptr), 1);
    // A position before every track is accepted but logged, and nothing plays.
    EXPECT_EQ(log.count("no track found for sector -10"), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
    CdPos second = Pos(300);
    EXPECT_EQ(CdControl(CdlPlay, &second.minute, nullptr), 1);
    // The failed lookup leaves no state behind, so a valid position plays at once.
    EXPECT_EQ(PullAndCheck(5, 300, 0), 5) << "the next Play tries again";
}

TEST_F(CdDriveTest, RefusedVirtualDiscsLeaveNoDisc)
{
    const CdSectorBackendTrack negative[] = {{-1, 10, 0, 0}};
    const CdSectorBackendTrack descending[] = {{100, 200, 1, 0}, {50, 60, 1, 0}};
    const CdSectorBackendTrack empty[] = {{10, 10, 1, 0}};
    struct Case {
        const char *name;
        const CdSectorBackendTrack *tracks;
        int count;
        int32_t leadOut;
        CdSectorReadCallback read;
    } cases[] = {
        {"a start of -1", negative, 1, 10, ReadPattern},
        {"starts going down", descending, 2, 300, ReadPattern},
        {"an empty track", empty, 1, 300, ReadPattern},
        {"no tracks", kTracks, 0, 300, ReadPattern},
        {"100 tracks", kTracks, 100, 300, ReadPattern},
        {"no lead-out", kTracks, 3, 0, ReadPattern},
        {"no callback", kTracks, 3, 300, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A valid disc is installed first, so each refusal must remove it rather than leave the
        // previous one in place.
        InstallVirtualDisc();
        // Rejected inputs: a negative start, descending starts, a track whose end equals its
        // start, 0 or 100 tracks, lead-out 0, and no read callback.
        EXPECT_EQ(Tesk_CdSetSectorBackend(c.tracks, c.count, c.leadOut, c.read, nullptr), -1);
        EXPECT_EQ(Tesk_CdGetTrackSector(1), -1);
        uint8_t result[8];
        EXPECT_EQ(CdControl(CdlGetTN, nullptr, result), 0);
    }
}

// The drive's volume set-up through the sound processor's registers.
TEST_F(CdDriveTest, VolumeSetUp)
{
    // Per these expectations, CdReset(1) writes 0x3FFF to registers 0x1B0 and 0x1B2 and 0xC001 to
    // 0x1AA, and sets the main volume at 0x180 because it read 0.
    EXPECT_EQ(CdReset(1), 1);
    EXPECT_EQ(Tesk_SpuRead(0x1B0), 0x3FFF);
    EXPECT_EQ(Tesk_SpuRead(0x1B2), 0x3FFF);
    EXPECT_EQ((uint16_t)Tesk_SpuRead(0x1AA), 0xC001);
    EXPECT_EQ(Tesk_SpuRead(0x180), 0x3FFF) << "main volume set while the current one reads 0";
}

TEST_F(CdDriveTest, XaReadsAndLogicalPosition)
{
    InstallVirtualDisc();
    zvtest::SdkLogCapture log;
    CdPos start = Pos(260);
    // ReadN without CdlModeRT is accepted but only logged, and no audio stream starts.
    EXPECT_EQ(CdControl(CdlReadN, &start.minute, nullptr), 1);
    EXPECT_EQ(log.count("CdlReadN/ReadS without CdlModeRT not implemented"), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);

    uint8_t filter[2] = {1, 3};
    // The two filter bytes are echoed later in bytes 4 and 5 of GetlocL.
    EXPECT_EQ(CdControl(CdlSetfilter, filter, nullptr), 1);
    SetMode(CdlModeRT | CdlModeSF | CdlModeSpeed);
    // The speed bit is logged as unsupported, yet CdMode still reports every bit written.
    EXPECT_EQ(log.count("CdlSetmode does not support CdlModeSpeed"), 1);
    EXPECT_EQ(CdMode(), CdlModeRT | CdlModeSF | CdlModeSpeed);
    // With CdlModeRT set, ReadS starts a streamed read that reports as audio playing.
    EXPECT_EQ(CdControl(CdlReadS, &start.minute, nullptr), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 1);

    uint8_t result[8] = {};
    ASSERT_EQ(CdControl(CdlGetlocL, nullptr, result), 1);
    CdPos current = Pos(259); // the sector before the first one read
    // The first three bytes are the position one sector before the read start, followed by 0x01
    // and then the filter bytes.
    const uint8_t locL[8] = {current.minute, current.second, current.sector, 0x01, 1, 3, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(result, result + 8), std::vector<uint8_t>(locL, locL + 8));
}

// CD audio skips the mix only when both straight levels are unity (128, or
// 127 as games often write it) and both cross levels are off.
TEST_F(CdDriveTest, MixLevelsDecidePassthrough)
{
    struct Case {
        CdAttenuation mix; // left-to-left, left-to-right, right-to-right, right-to-left
        int passthrough;
    };
    const Case cases[] = {
        {{128, 0, 128, 0}, 1}, {{127, 0, 127, 0}, 1}, {{128, 0, 127, 0}, 1}, {{127, 0, 128, 0}, 1},
        {{126, 0, 128, 0}, 0}, {{128, 0, 126, 0}, 0}, {{129, 0, 129, 0}, 0}, {{128, 1, 128, 0}, 0},
        {{128, 0, 128, 1}, 0}, {{128, 128, 128, 128}, 0}, {{0, 0, 0, 0}, 0}, {{0, 128, 0, 128}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.mix.leftToLeft << "/" << (int)c.mix.leftToRight << "/"
                                        << (int)c.mix.rightToRight << "/" << (int)c.mix.rightToLeft);
        // Each case first sets the opposite passthrough state, so a CdMix that left the flag alone
        // would fail the next check.
        CdAttenuation opposite = c.passthrough ? CdAttenuation{0, 128, 0, 128} : CdAttenuation{128, 0, 128, 0};
        ASSERT_EQ(CdMix(&opposite), 1);
        ASSERT_EQ(g_CdDrive.passthrough, !c.passthrough);
        CdAttenuation mix = c.mix;
        EXPECT_EQ(CdMix(&mix), 1);
        EXPECT_EQ(g_CdDrive.passthrough, c.passthrough);
        // The four levels are stored exactly as given, whether or not passthrough is chosen.
        EXPECT_EQ(memcmp(&g_CdDrive.mix, &c.mix, sizeof(mix)), 0);
        // A null record is accepted and changes neither the stored levels nor the flag.
        EXPECT_EQ(CdMix(nullptr), 1);
        EXPECT_EQ(g_CdDrive.passthrough, c.passthrough) << "no record changes nothing";
    }
}

// A single-file sheet: a track stops where the next one starts in the same
// file, and the lead-out is the end of the last track's file.
TEST_F(CdDriveTest, CueDiscTracksEndAtTheNextTrack)
{
    zvtest::TempDir dir;
    std::string bin;
    const int32_t sectors = 40;
    // Each sector carries the pattern stamped with its own number, so played audio shows which
    // sector it came from.
    for (int32_t lba = 0; lba < sectors; lba++) {
        uint8_t sector[kDiscSectorBytes];
        DiscSectorAudio(sector, lba);
        bin.append((const char *)sector, sizeof(sector));
    }
    zvtest::WriteFile(dir.sub("music.bin"), bin);
    zvtest::WriteFile(dir.sub("music.cue"), "FILE music.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                            "TRACK 02 AUDIO\nINDEX 00 00:00:20\nINDEX 01 00:00:25\n");
    ASSERT_EQ(Tesk_CdSetDiskPath(dir.sub("music.cue").c_str()), 0);
    // Track 2's start is its INDEX 01 at sector 25, not its pregap at 20.
    EXPECT_EQ(Tesk_CdGetTrackSector(2), 25);
    uint8_t track = 0;
    uint8_t result[8] = {};
    ASSERT_EQ(CdControl(CdlGetTD, &track, result), 1);
    // GetTD 0 gives the lead-out: 40 + 150 = 190 sectors = 2 s and 40 sectors, so the seconds byte
    // is 0x02.
    EXPECT_EQ(result[2], 0x02) << "lead-out 40 + 150 = 00:02";

    SetMode(CdlModeDA);
    CdPos start = Pos(15);
    EXPECT_EQ(CdControl(CdlPlay, &start.minute, nullptr), 1);
    std::vector<int16_t> out(30 * kDiscSectorAudioFrames * 2);
    // Playing from 15 stops at sector 20, where track 2's INDEX 00 begins, even though far more
    // frames were asked for.
    EXPECT_EQ(Tesk_CdPullSamples(out.data(), 30 * kDiscSectorAudioFrames), 5 * kDiscSectorAudioFrames)
        << "sectors 15..19, up to track 2's pregap";
    CdPos second = Pos(25);
    EXPECT_EQ(CdControl(CdlPlay, &second.minute, nullptr), 1);
    // From 25 to the end of the 40-sector file is 15 sectors, and all of them match the pattern.
    EXPECT_EQ(PullAndCheck(15 * kDiscSectorAudioFrames, 25, 0), 15 * kDiscSectorAudioFrames);
    EXPECT_EQ(Tesk_CdPullSamples(out.data(), 10), 0) << "the end of the file";

    // A null path removes the disc and succeeds. A missing sheet fails with -1.
    EXPECT_EQ(Tesk_CdSetDiskPath(nullptr), 0);
    EXPECT_EQ(Tesk_CdGetTrackSector(1), -1);
    EXPECT_EQ(Tesk_CdSetDiskPath(dir.sub("missing.cue").c_str()), -1);
}

// A track named before any FILE line loads with the sheet and fails only
// when it is played.
TEST_F(CdDriveTest, ATrackWithoutAFileFailsWhereItIsRead)
{
    zvtest::TempDir dir;
    zvtest::WriteFile(dir.sub("music.bin"), std::string(10 * kDiscSectorBytes, '\0'));
    zvtest::WriteFile(dir.sub("music.cue"), "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                            "FILE music.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:05\n");
    ASSERT_EQ(Tesk_CdSetDiskPath(dir.sub("music.cue").c_str()), 0);
    // Track 1 has no file yet still starts at 0. Track 2's INDEX 01 is 5 sectors into music.bin.
    EXPECT_EQ(Tesk_CdGetTrackSector(1), 0);
    EXPECT_EQ(Tesk_CdGetTrackSector(2), 5);
    SetMode(CdlModeDA);
    zvtest::SdkLogCapture log;
    CdPos first = Pos(1);
    // Playing inside track 1 is accepted, but opening its empty path fails and is logged, so
    // nothing plays.
    EXPECT_EQ(CdControl(CdlPlay, &first.minute, nullptr), 1);
    EXPECT_EQ(log.count("failed to open audio file: "), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 0);
    CdPos second = Pos(6);
    // Sector 6 lies in track 2, whose file opens, so playback starts despite track 1's failure.
    EXPECT_EQ(CdControl(CdlPlay, &second.minute, nullptr), 1);
    EXPECT_EQ(Tesk_CdAudioPlaying(), 1) << "the track with a file plays";
}

// The mix matrix on pulled CD audio. Sector 250 carries left = 16384 +
// frame and right = 16390 (the builder's pattern, n = 400). L' = (L × ll +
// R × rl) >> 7, R' = (L × lr + R × rr) >> 7, clamped; unity levels skip it.
TEST_F(CdDriveTest, MixMatrixAppliesUnlessPassthrough)
{
    InstallVirtualDisc();
    SetMode(CdlModeDA);
    struct Case {
        CdAttenuation mix; // left-to-left, left-to-right, right-to-right, right-to-left
        int16_t left;
        int16_t right;
    } cases[] = {
        {{128, 0, 128, 0}, 16384, 16390},       // passthrough
        {{127, 0, 127, 0}, 16384, 16390},       // passthrough too, though 127/128 is not exact
        {{64, 64, 64, 64}, 16387, 16387},       // (16384×64 + 16390×64) >> 7 = floor((L + R) / 2)
        {{0, 128, 0, 128}, 16390, 16384},       // sides swapped
        {{126, 0, 128, 0}, 16128, 16390},       // 16384×126 >> 7; the right side at unity
        {{255, 255, 255, 255}, 32767, 32767},   // (16384 + 16390)×255 >> 7 = 65291, clamped
        {{0, 0, 0, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.mix.leftToLeft << "/" << (int)c.mix.leftToRight << "/"
                                        << (int)c.mix.rightToRight << "/" << (int)c.mix.rightToLeft);
        CdAttenuation mix = c.mix;
        ASSERT_EQ(CdMix(&mix), 1);
        // Each case restarts Play at sector 250, so the single pulled frame is always frame 0 with
        // left 16384 and right 16390 before mixing.
        CdPos start = Pos(250);
        ASSERT_EQ(CdControl(CdlPlay, &start.minute, nullptr), 1);
        int16_t frame[2] = {};
        ASSERT_EQ(Tesk_CdPullSamples(frame, 1), 1);
        EXPECT_EQ(frame[0], c.left);
        EXPECT_EQ(frame[1], c.right);
    }
}

} // namespace
