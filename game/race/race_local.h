// The race module's own state, shared by its files (and read by tests).
#pragma once

#include <stdint.h>

struct RaceSceneState;

// Set when the player retires from the pause menu: the normal camera stays
// instead of the finish camera.
extern int32_t s_RetireCameraActive;
// A cue waiting for the announcer's voice to end (-1 none) and the frames
// waited so far.
extern int32_t s_FinishFollowupCue;
extern int32_t s_FinishFollowupWaitFrames;

// Best-table indices of the running race: direction and course.
int32_t RaceRecordDirection(void);
int32_t RaceRecordCourse(void);
// A time a record table may hold: 1..599,999.
int32_t RaceTimeStorable(int64_t ms);
// Cue 61 when the mode has a retry left.
void PlayRaceRetryCue(void);
// Slot 0 of the race's best lap back to the first lap record's time.
void RestoreBestLapFromRecord(void);
// What every end of a race does: effect voices off, the fade from 0, the
// mirror hidden.
void EndRaceCommon(RaceSceneState *s);
