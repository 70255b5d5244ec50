// The CD music's track table, requests and per-frame tick. The drive is only
// ever asked without waiting: every step issues one command or polls the
// last one, and a refused command or a disc error is tried again on a later
// frame.
#include "game/cd/cd_audio.h"

#include "data/host_disc.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libsnd.h"

#include <string.h>

enum {
    kCdSerialVolume = 0x7FFF, // the CD input at full volume (limited by the library)
    kCdModeMusic = CdlModeDA | CdlModeAP | CdlModeRept, // 7
    kCdSecondsPerMinute = 60,
};

// Searched in order by BuildCdTrackTable, so entry i fills s_CdBgmLocs[i].
const char *const g_CdAudioFileNames[kCdMusicFiles] = {
    "\\CDDA\\DA02PRO.DA;1",  "\\CDDA\\DA03TECH.DA;1", "\\CDDA\\DA04HC.DA;1",   "\\CDDA\\DA05JNGL.DA;1",
    "\\CDDA\\DA06JGL2.DA;1", "\\CDDA\\DA07DNCE.DA;1", "\\CDDA\\DA08GTR.DA;1",  "\\CDDA\\DA09JGL1.DA;1",
    "\\CDDA\\DA10TRNC.DA;1", "\\CDDA\\DA11VOCD.DA;1", "\\CDDA\\DA12RPLY.DA;1", "\\CDDA\\DA13RPTM.DA;1",
    "\\CDDA\\DA14NAME.DA;1", "\\CDDA\\DA15OVER.DA;1", "\\CDDA\\DA16END1.DA;1", "\\CDDA\\DA17EXTR.DA;1",
};

// Five minutes in for the tracks that loop; zero for the others.
const CdPos g_CdTrackLoopPoint[kCdTrackSlots] = {
    {0, 0, 0, 0},    {0, 0, 0, 0},    {0, 0, 0, 0},    {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, // 0..5
    {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, {0x05, 0, 0, 0}, // 6..11
    {0, 0, 0, 0},    {0, 0, 0, 0},    {0, 0, 0, 0},    {0, 0, 0, 0},    {0, 0, 0, 0},    {0x05, 0, 0, 0}, // 12..17
};

// Full level on left-to-left and right-to-right, no crossfeed, scaled by the volume in
// SetCdVolume.
const int32_t g_CdMixPresets[kCdMixLevels] = {127, 0, 127, 0};

CdAudioState g_Cd;
CdPos g_CdTrackLocs[kCdTrackSlots];
static uint32_t s_CdBgmLocs[kCdMusicFiles];
uint32_t *g_CdBgmTrackLocs = s_CdBgmLocs;
int32_t g_CdTrackEnded;

// Packed decimal to binary: 0x25 gives 25.
static int32_t CdFromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0F);
}

// Positions compare as decoded minutes and seconds, not as BCD bytes.
static int32_t CdPosSeconds(const CdPos *pos)
{
    return CdFromBcd(pos->minute) * kCdSecondsPerMinute + CdFromBcd(pos->second);
}

static int CdPosIsZero(const CdPos *pos)
{
    return pos->minute == 0 && pos->second == 0 && pos->sector == 0;
}

// Out-of-range tracks and tracks whose loop point is zero seconds never loop.
static int CdTrackHasLoopPoint(int32_t track)
{
    return track >= 0 && track < kCdTrackSlots && CdPosSeconds(&g_CdTrackLoopPoint[track]) > 0;
}

// The emulated drive never reports a command still running; any status but
// 0 lets the next command go.
static int CdDriveIdle(void)
{
    return CdSync(1, nullptr) != CdlNoIntr;
}

// Track entries 1 up to the smaller of the disc's count and 17 are filled. Unfilled entries stay
// zeroed, and CdTrackPlayable treats them as absent. The music file search stops at the first
// missing file, leaving the later positions zero.
void BuildCdTrackTable(void)
{
    CdPos toc[kCdTocEntries];
    memset(toc, 0, sizeof(toc));
    memset(g_CdTrackLocs, 0, sizeof(g_CdTrackLocs));
    const int count = CdGetToc(toc);
    const int32_t last = count < kCdLastTrack ? count : kCdLastTrack;
    for (int32_t track = 1; track <= last; track++) {
        // The table of contents gives whole seconds; the lead-in past them
        // must not land in the pregap, which the drive plays as the
        // previous track.
        int32_t sector = CdPosToInt(&toc[track]) + kCdTrackLeadIn;
        // A known start sector above the lead-in position replaces it. A negative result from the
        // lookup is ignored.
        const int32_t start = Tesk_CdGetTrackSector(track);
        if (start >= 0 && sector < start) {
            sector = start;
        }
        CdIntToPos(sector, &g_CdTrackLocs[track]);
        g_CdTrackLocs[track].track = 0;
    }
    memset(s_CdBgmLocs, 0, sizeof(s_CdBgmLocs));
    for (int32_t i = 0; i < kCdMusicFiles; i++) {
        if (DsSearchFile(&g_Cd.file, g_CdAudioFileNames[i]) == nullptr) {
            break;
        }
        // Copies the found position's bytes into one 32-bit word.
        memcpy(&s_CdBgmLocs[i], &g_Cd.file.pos, sizeof(s_CdBgmLocs[i]));
    }
}

void ResetCdAudioState(void)
{
    g_Cd.currentTrack = kCdFirstMusicTrack;
    g_Cd.started = 0;
    g_Cd.requestedTrack = kCdRequestNone;
    g_Cd.playRequest = kCdRequestNone;
    g_Cd.trackStep = 0;
    g_Cd.playStep = 0;
}

// Volume, mode and table come before the reset. SetCdVolume at maximum pushes the first mixer
// setting.
void InitCdAudio(void)
{
    SsSetSerialVol(0, kCdSerialVolume, kCdSerialVolume);
    g_Cd.mode = kCdModeMusic;
    CdControl(CdlSetmode, &g_Cd.mode, nullptr);
    BuildCdTrackTable();
    ResetCdAudioState();
    g_Cd.restartOnResume = 0;
    g_Cd.fade = 0;
    SetCdVolume(kCdVolumeMax);
}

// Track 1 is data and an absent track has no entry: neither is ever sought.
static int CdTrackPlayable(int32_t track)
{
    return track >= kCdFirstMusicTrack && track <= kCdLastTrack && !CdPosIsZero(&g_CdTrackLocs[track]);
}

// Cancels any play or pause request; the seek runs first in TickCdAudio. Nothing plays after the
// seek until StartCdAudio.
void RequestCdTrack(int32_t track)
{
    if (!CdTrackPlayable(track)) {
        return;
    }
    g_Cd.requestedTrack = track;
    g_Cd.playRequest = kCdRequestNone;
    g_Cd.trackStep = 0;
    g_Cd.playStep = 0;
    g_Cd.started = 0;
}

// Entering at step 4 skips the pause. The queued play request runs once the seek finishes.
void QueueCdTrackRestart(int32_t track)
{
    if (!CdTrackPlayable(track)) {
        return;
    }
    g_Cd.requestedTrack = track;
    g_Cd.playRequest = kCdRequestPlay;
    g_Cd.trackStep = kCdTrackStepRestart;
    g_Cd.playStep = 0;
    g_Cd.started = 0;
}

void StartCdAudio(void)
{
    g_Cd.playRequest = kCdRequestPlay;
    g_Cd.playStep = 0;
}

void PauseCdAudio(void)
{
    g_Cd.playRequest = kCdRequestPause;
    g_Cd.playStep = 0;
}

// If the pause landed past the track's loop point, the track is sought and played from its start
// instead of resuming.
void ResumeCdAudio(void)
{
    if (g_Cd.restartOnResume && g_Cd.currentTrack <= kCdLastTrack) {
        QueueCdTrackRestart(g_Cd.currentTrack);
    } else {
        StartCdAudio();
    }
    g_Cd.restartOnResume = 0;
}

// One command; the step moves on once the drive took it.
static void CdIssue(uint8_t command, uint8_t *param, uint8_t *result, int32_t *step, int32_t next)
{
    if (CdControl(command, param, result)) {
        *step = next;
    }
}

static void CdAwaitIdle(int32_t *step, int32_t next)
{
    if (CdDriveIdle()) {
        *step = next;
    }
}

static void CdIssueSeek(int32_t next)
{
    CdIssue(CdlSeekP, (uint8_t *)&g_CdTrackLocs[g_Cd.requestedTrack], nullptr, &g_Cd.trackStep, next);
}

// The last command's end: complete moves on, a disc error goes back to
// issue it again.
static void CdAwaitCommand(int32_t *step, int32_t complete, int32_t retry, uint8_t *result)
{
    // Any status other than complete or disc error keeps the step waiting.
    const int status = CdSync(1, result);
    if (status == CdlComplete) {
        *step = complete;
    } else if (status == CdlDiskError) {
        *step = retry;
    }
}

static void CdFinishTrackRequest(void)
{
    g_Cd.currentTrack = (uint8_t)g_Cd.requestedTrack;
    g_Cd.requestedTrack = kCdRequestNone;
    g_Cd.trackStep = 0;
}

// The unsigned cast also rejects negative tracks. The full path is pause, wait idle with the fade
// cleared, seek, wait (a disc error seeks again), then finish. The restart path at step 4 waits,
// seeks and finishes without pausing.
static void StepCdTrackRequest(void)
{
    if ((uint32_t)g_Cd.requestedTrack > kCdLastTrack) {
        g_Cd.requestedTrack = kCdRequestNone;
        return;
    }
    switch (g_Cd.trackStep) {
    case 0:
        if (CdDriveIdle() && CdControl(CdlPause, nullptr, nullptr)) {
            g_Cd.trackStep = 8;
        }
        break;
    case 8:
        if (CdDriveIdle()) {
            g_Cd.fade = 0;
            g_Cd.trackStep = 1;
        }
        break;
    case 1:
        CdIssueSeek(2);
        break;
    case 2:
        CdAwaitCommand(&g_Cd.trackStep, 3, 1, nullptr);
        break;
    case 3:
        CdFinishTrackRequest();
        // Reapplying the stored volume resets both mixer levels and targets, so any fade is
        // undone.
        SetCdVolume(g_Cd.volume);
        break;
    case kCdTrackStepRestart:
        CdAwaitIdle(&g_Cd.trackStep, 5);
        break;
    case 5:
        CdIssueSeek(6);
        break;
    case 6:
        CdAwaitCommand(&g_Cd.trackStep, 7, 5, nullptr);
        break;
    case 7:
        CdFinishTrackRequest();
        break;
    default:
        g_Cd.trackStep = 0;
        break;
    }
}

static void CdEndPlayRequest(void)
{
    g_Cd.playRequest = kCdRequestNone;
    g_Cd.playStep = 0;
}

// After step 2 completes, step 3 falls to default and the request ends.
static void StepCdPlayRequest(void)
{
    switch (g_Cd.playStep) {
    case 0:
        CdAwaitIdle(&g_Cd.playStep, 1);
        break;
    case 1:
        CdIssue(CdlPlay, nullptr, nullptr, &g_Cd.playStep, 2);
        break;
    case 2:
        CdAwaitCommand(&g_Cd.playStep, 3, 1, nullptr);
        break;
    default:
        CdEndPlayRequest();
        break;
    }
}

// Result bytes 2 and 3 hold the track-relative minute and second. Past the loop point (five
// minutes on the looping tracks), the next resume restarts the track.
static void CdKeepPausedPosition(void)
{
    g_Cd.pausedPos.minute = g_Cd.locResult[2];
    g_Cd.pausedPos.second = g_Cd.locResult[3];
    g_Cd.pausedPos.sector = 0;
    g_Cd.pausedPos.track = 0;
    const int32_t track = g_Cd.currentTrack;
    if (CdTrackHasLoopPoint(track) && CdPosSeconds(&g_Cd.pausedPos) >= CdPosSeconds(&g_CdTrackLoopPoint[track])) {
        g_Cd.restartOnResume = 1;
    }
}

// Position query first, then pause. A disc error during the pause sends it back to step 4 without
// querying again.
static void StepCdPauseRequest(void)
{
    switch (g_Cd.playStep) {
    case 0:
        CdAwaitIdle(&g_Cd.playStep, 1);
        break;
    case 1:
        CdIssue(CdlGetlocP, nullptr, g_Cd.locResult, &g_Cd.playStep, 2);
        break;
    case 2:
        CdAwaitCommand(&g_Cd.playStep, 3, 1, g_Cd.locResult);
        break;
    case 3:
        CdKeepPausedPosition();
        g_Cd.playStep = 4;
        break;
    case 4:
        CdIssue(CdlPause, nullptr, nullptr, &g_Cd.playStep, 5);
        break;
    case 5:
        CdAwaitCommand(&g_Cd.playStep, 6, 4, nullptr);
        break;
    default:
        CdEndPlayRequest();
        break;
    }
}

// A track request is stepped before play or pause, and an unknown request value is dropped. The
// end check acts only once the drive has reported audio since the last request and nothing is
// pending. On the BGM select scene the end is flagged; elsewhere only tracks with a loop point
// restart. One fade step runs every tick.
void TickCdAudio(void)
{
    if (g_Cd.requestedTrack != kCdRequestNone) {
        StepCdTrackRequest();
    } else if (g_Cd.playRequest == kCdRequestPlay) {
        StepCdPlayRequest();
    } else if (g_Cd.playRequest == kCdRequestPause) {
        StepCdPauseRequest();
    } else if (g_Cd.playRequest != kCdRequestNone) {
        g_Cd.playRequest = kCdRequestNone;
    }

    const int playing = Tesk_CdAudioPlaying();
    if (playing) {
        g_Cd.started = 1;
    }
    if (g_Cd.requestedTrack == kCdRequestNone && g_Cd.playRequest == kCdRequestNone && Tesk_CdAudioEnded() &&
        (playing || g_Cd.started) && g_Cd.currentTrack <= kCdLastTrack) {
        if (g_SceneId == kCdBgmSelectScene) {
            g_CdTrackEnded = 1;
        } else if (CdTrackHasLoopPoint(g_Cd.currentTrack)) {
            QueueCdTrackRestart(g_Cd.currentTrack);
        }
    }
    StepCdVolumeFade();
}
