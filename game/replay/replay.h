// The race's replay: every unpaused race frame goes into a ring of car
// poses (one stored frame per two game frames), and after a finished race
// scene 17 plays the last stretch back from the track-side cameras, the
// odd frames rebuilt as the midpoint of their two stored neighbours. After
// a series clear the replay ends in a coloured wash instead of a plain fade.
// Main thread only.
#pragma once

#include "game/car/car_state.h"

#include <stdint.h>

enum {
    kReplayBufferBytes = 435000,
    kReplayRivalsLength = 1500, // game frames when rivals race
    kReplaySoloLength = 2570,   // time attack
    kReplayRivalsFrames = kReplayRivalsLength / 2,
    kReplaySoloFrames = kReplaySoloLength / 2,
    kReplayRivalsRewind = 1800, // the environment clock goes back this far
    kReplaySoloRewind = 3000,
    kReplayExitFadeLead = 68,   // the exit fade starts this long before the end
    kReplayWashFrames = 600,    // a series clear's wash covers the last 600
    kReplayWashRampEnd = 344,   // full wash from length - 344 on
    kReplayResultCueFrame = 60,
    kReplayCueWon = 64,
    kReplayCueRaced = 65,
    kReplayBadgeBit = 16,
};

struct ReplayState {
    int32_t readCursor; // the game frame being played, 0..length - 1
    int32_t writeCount; // game frames recorded since the last wrap
    int32_t length;     // ring size while recording, playback length after BeginReplay
    int32_t wrapped;    // 1 once recording went round the ring
    int32_t washLevel;  // 0..255
    int32_t carModels;  // player's model, first rival's in the high half
};

// The nine values of a pose: what playback writes, or moves halfway to.
struct ReplayPose {
    int32_t x, y, z, previousY;
    int32_t pitch, heading, roll;
    int32_t wheelSpin, wheelAngle;
};

// One car of a frame where rivals race.
struct ReplayCarBlock {
    ReplayPose pose;
    int32_t trackPoint;
    int16_t model;
    int16_t route; // -1: no car
    int16_t active;
    int16_t brake;
};

struct ReplayFrameGp {
    ReplayCarBlock player;
    ReplayCarBlock rivals[kRivalCarCount];
    int16_t tilt;
};

// Time attack, the player alone. x and z keep 32 bits so that a course wider
// than 65,536 units replays in place.
struct ReplayFrameTimeTrial {
    int32_t x, z;
    int16_t y;
    int16_t previousY;
    int16_t pitch, heading, roll;
    int16_t wheelSpin;
    int16_t wheelAngle;
    int16_t brake;
    int32_t tilt;
    int32_t trackPoint;
};

union ReplayFrameBuffer {
    ReplayFrameGp gp[kReplayRivalsFrames];
    ReplayFrameTimeTrial timeTrial[kReplaySoloFrames];
    uint8_t bytes[kReplayBufferBytes];
};
static_assert(sizeof(ReplayFrameGp) * kReplayRivalsFrames <= kReplayBufferBytes, "750 rival frames fit the ring");
static_assert(sizeof(ReplayFrameTimeTrial) * kReplaySoloFrames <= kReplayBufferBytes,
              "1,285 time-attack frames fit the ring");
static_assert(sizeof(ReplayFrameBuffer) == kReplayBufferBytes, "the ring is 435,000 bytes");

extern ReplayState g_Replay;
extern ReplayFrameBuffer g_ReplayFrameBuffer;

// ---- Rules (pure) ----
// 0 for t < 0 or length <= 0, t + 1 below length, else length.
int32_t NextReplaySceneTimer(int32_t t, int32_t length);
// 0 for length < 1 or a negative cursor, cursor + 1 while the cursor is
// below length - 1, else 0: every frame of the length is shown.
int32_t NextReplayReadCursor(int32_t cursor, int32_t length);
int32_t ShouldStartReplayExitFade(int32_t t, int32_t length);
int32_t ReplayEndingWashActive(int32_t t, int32_t length);
int32_t ReplayEndingWashLevel(int32_t t, int32_t length);
int32_t ReplayBadgeVisible(int32_t t, int32_t cleared);
// The result cue at frame 60 of a race with rivals (64 won, 65 otherwise),
// none (-1) after a series clear or in time attack.
int32_t ReplayResultCue(int32_t t, int32_t rivalsRace, int32_t cleared, int32_t playerPosition);
// The wheel spin between two: the rotation (bits 0..11) halfway along the
// shorter way round, the fast-wheel bit (12) of the stored value.
int32_t ReplayWheelSpinMidpoint(int32_t current, int32_t stored);

// ---- The ring ----
// The mode's ring size in game frames: 1,500 when rivals race (a grand
// prix or a custom race, RaceHasRivals), 2,570 in time attack.
int32_t ReplayCapacity(void);
// Race start: empties the ring.
void ResetReplayWriteCursor(void);
// Last step of every unpaused race frame.
void RecordReplayFrame(void);
// End of the finished fade: the playback's start, length and cars.
void BeginReplay(void);

// ---- Playback ----
// The car's pose as a frame stores it.
ReplayPose ReplayPoseOf(const CarState *car);
// Writes the pose into the car, or with midpoint 1 the midpoint of the
// car's values and the pose ((a + b) / 2 toward zero; the wheel spin as
// ReplayWheelSpinMidpoint).
void ApplyReplayPose(CarState *car, const ReplayPose *pose, int32_t midpoint);
// The frame at a cursor into the player and the eleven rivals (rivals only
// when rivals race); 0 applied, -1 for a cursor outside the ring or no car.
int32_t ApplyReplayFrameState(int32_t cursor, CarState *player, CarState *rivals, int32_t withTrackPoint);
int32_t ApplyReplayFrame(int32_t cursor, CarState *player, CarState *rivals);
int32_t ApplyReplayFrameAndTrackPoint(int32_t cursor, CarState *player, CarState *rivals);
// The first playback frame: the shuttles placed, the cars at the read
// cursor with their track points and lap progress.
void SeedReplayCars(void);
// Each playback frame: the cars' lap progress and track fields, the track
// texture page of the player's section.
void UpdateReplayCars(void);

// ---- Scene 17 ----
void UpdateReplayScene(void);
// The fades; 1 when the scene changed this frame.
int32_t UpdateReplayFade(void);
// The series-cleared wash: a full-screen tile of red f, green f + w / 8,
// blue f + w / 4 (each 0..255) with the darkening blend.
void DrawSeriesClearedWash(int32_t wash, int32_t fade);
