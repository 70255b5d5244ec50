// The game's CD music: the track table built from the disc, the requests
// that seek, play and pause the drive without ever waiting on it, looping
// of the tracks that repeat, and the volume and fade on the CD mixer.
#pragma once

#include "tesk/src/tesk/libcd.h"

#include <stdint.h>

enum {
    kCdTrackSlots = 18,      // tracks 0..17 as numbered on the disc
    kCdLastTrack = 17,
    kCdFirstMusicTrack = 2,  // track 1 is data
    kCdMusicFiles = 16,      // tracks 2..17
    kCdMixLevels = 4,        // left to left, left to right, right to right, right to left
    kCdVolumeMax = 127,
    kCdVolumeSettingMax = 15,
    kCdFadeLimit = 4095,
    kCdTrackLeadIn = 60,     // sectors past a track's start where the game seeks
    kCdLevelShift = 12,      // mixer levels are kept in 20.12 fixed point
    kCdBgmSelectScene = 28,  // the scene told of a track end instead of looping
    // The tracks with a fixed role.
    kCdTrackAfterRound = 12,
    kCdTrackAfterRace = 13,
    kCdTrackRecordEntry = 14,
    kCdTrackRaceEnd = 15,
    kCdTrackSeriesCleared = 16,
};

enum {
    kCdRequestNone = -1,
    kCdRequestPlay = 1,
    kCdRequestPause = 2,
    kCdTrackStepRestart = 4,
};

struct CdAudioState {
    int32_t restartOnResume;
    int32_t requestedTrack; // -1 none
    int32_t playRequest;    // kCdRequest...
    int32_t trackStep;
    int32_t playStep;
    CdPos pausedPos;        // track-relative minute and second, sector 0
    uint8_t mode;           // the drive mode set at start-up
    uint8_t locResult[8];   // the position query's result
    int32_t mixLevel[kCdMixLevels];  // 20.12
    int32_t mixTarget[kCdMixLevels]; // 20.12
    int32_t volume;         // 0..127
    CdFile file;            // the last file search
    uint8_t currentTrack;
    int32_t fade;           // > 0 frames of fade-out left, < 0 of fade-in, 0 none
    int32_t started;        // the drive reported audio since the last request
};

extern CdAudioState g_Cd;
extern const char *const g_CdAudioFileNames[kCdMusicFiles];
extern CdPos g_CdTrackLocs[kCdTrackSlots];
// The music files' positions as the file search found them (a CdPos as 32
// bits each); zero past the first file missing.
extern uint32_t *g_CdBgmTrackLocs;
extern const CdPos g_CdTrackLoopPoint[kCdTrackSlots];
extern const int32_t g_CdMixPresets[kCdMixLevels];

// Set when a track ends while the BGM select runs; zeroed on every scene
// change.
extern int32_t g_CdTrackEnded;

// Start-up: CD input volume, drive mode, track table, mixer.
void InitCdAudio(void);
void BuildCdTrackTable(void);
// Clears pending requests and makes track 2 the current one.
void ResetCdAudioState(void);

// Requests; tracks other than 2..17 with a table entry are ignored.
void RequestCdTrack(int32_t track);      // seek, play later with StartCdAudio
void QueueCdTrackRestart(int32_t track); // seek and play
void StartCdAudio(void);
void PauseCdAudio(void);
void ResumeCdAudio(void);

// Once a frame: the request step, track ends and one fade step.
void TickCdAudio(void);

// Volume 0..127, applied at once; the setting 0..15 scales to it.
void SetCdVolume(int32_t volume);
void SetCdVolumeSetting(int32_t setting);
// Fades over n ticks (-4095..4095; positive towards silence, negative back
// to the volume); returns the stored counter.
int32_t StartCdVolumeFade(int32_t n);
void StepCdVolumeFade(void);
