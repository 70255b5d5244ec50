// The race's rules: its view of the scene area, lap counting and the finish
// with the time records, split times, the player's race position, the
// wrong-way warning, the pause menu's choices, the start countdown's cues,
// the finish camera's seed and the decisions of how a race ends and which
// scene follows. The small rule functions are pure; the rest change the
// race globals and reach sound, CD music and the records through their
// own calls. Main thread only.
#pragma once

#include "game/camera/game_camera.h"
#include "game/scene/scene_runtime.h"

#include <stdint.h>

struct PadButtonMapping;

enum {
    kRaceSectorCount = 3,
    kRaceTimeLimitFrames = 15000,  // the grand prix's clock
    kRaceLapSlotsTimed = 6,        // laps beyond the sixth are not timed
    kRaceLapFramesMax = 65536,
    kRaceLapTimeJitter = 40,       // lap times gain Random15 % 40 ms
    kRaceSplitDisplayFrames = 60,
    kRaceTimeShownMax = 599998,    // splits above this are not compared
    kRaceFinishFadeLast = 131,
    kRaceFinishCommitFrame = 63,
    kRaceFinishResultFrame = 2,    // from this fade frame on the result is 2
    kRacePauseDebounceToggle = 5,
    kRacePauseDebounceResume = 30,
    kRaceWrongWayShown = 10,       // the warning shows from this frame on
    kRaceWrongWayRestart = 80,
    kRaceWrongWayRetire = 60,      // frames before the first crossing
    kRaceFollowupWaitMax = 60,
    kRaceCueGateLow = 0x7000,      // the rivals speak beyond this lap position
    kRaceCueGateHighMargin = 0x3000, // and this far before the line
    kRaceCueDelayBestLap = 150,
    kRaceCueDelayAnnounce = 2,
    kRaceCueDelayGrandPrixStart = 90,
    kRaceFinishCameraRise = 64,
    kRaceFinishCameraSpeedGain = 64,
    kRaceCdFadeFinished = 8,
    kRaceCdFadeLost = 60,

    // Pad bits.
    kRacePadL1 = 0x0004,
    kRacePadR1 = 0x0008,
    kRacePadStart = 0x0800,
    kRacePadUp = 0x1000,
    kRacePadRight = 0x2000,
    kRacePadDown = 0x4000,
    kRacePadLeft = 0x8000,
    kRacePadTypeTorvane = 0x23,
    kRaceCameraMappingSlot = 6,

    // Scenes a race leaves to.
    kRaceExitMenus = 6,
    kRaceExitRestart = 11,
    kRaceExitLost = 13,
    kRaceExitEnd = 15,
    kRaceExitReplay = 17,
};

// Race phases (g_RacePhase).
enum {
    kRacePhaseIntro = 0,
    kRacePhaseCountdown = 1,
    kRacePhaseRacing = 2,
    kRacePhaseFinished = 4,
    kRacePhaseLost = 5,
    kRacePhaseQuit = 7,
    kRacePhaseRestart = 8,
};

// Sound cues of the race table.
enum {
    kRaceCueMove = 1,
    kRaceCuePause = 2,
    kRaceCueCountdownFirst = 30, // 30..33 at frames 121, 151, 181, 211
    kRaceCueGrandPrixStart = 34,
    kRaceCueBestLap = 38,
    kRaceCueTwoLapsMore = 39,
    kRaceCueOneLapMore = 40,
    kRaceCueLastLap = 41,
    kRaceCueFinished = 43,
    kRaceCueWrongWay = 44,
    kRaceCueRetry = 61,
    kRaceCueSplitFaster = 62,
    kRaceCueSplitSlower = 63,
};

// The race's view of the scene area, valid from the race's entry to its end.
struct RaceSceneState {
    int32_t currentLapTime; // ms of the lap in progress
    int32_t bestLap;        // ms: the lap to beat
    int32_t sectorEnds[kRaceSectorCount];
    int32_t splitIndex;     // -2 before the first crossing, then 0..2
    int32_t splitTimes[kRaceSectorCount];
    int32_t referenceLap;
    int32_t referenceSplits[kRaceSectorCount]; // cumulative at 1/3, 2/3, the lap
    int32_t shownSplitTime; // -1 none yet
    int32_t splitDelta;
    int32_t shownReference;
    int16_t deltaSign;      // 1 equal or faster, -1 slower, 0 nothing to compare
    int16_t shownSector;
    int16_t splitDisplayTimer; // frames since the last split, up to 60
    int32_t timeRemaining;  // frames of the grand prix's clock
    int16_t fadeTimer;
    int16_t pauseDebounce;  // frames during which START is ignored
    int16_t pauseCursor;
};
static_assert(sizeof(RaceSceneState) <= kSceneStateAreaBytes, "the race's state fits the scene area");

// Total of the laps at the finish, limited to 599,999; 0 during the race.
extern int32_t g_RaceTotalTime;
// Frames until the lap announcement: 2 announces this frame.
extern int16_t g_RaceCueDelay;
// The car the finish camera drives after the race.
extern FinishCamera g_FinishCamera;

// ---- Pure rules ----

int32_t NormalizeRaceSceneTimer(int32_t t); // t, 0 when negative
int32_t NextRaceSceneTimer(int32_t t);      // t + 1, INT32_MAX stays, negative gives 1
int32_t CanPauseRace(int32_t phase);
int32_t ShouldPauseForDrivingDeviceLoss(int32_t phase, int32_t paused, int32_t lost);
int32_t CanToggleRaceCamera(int32_t phase);
int32_t RaceLookBehindActive(uint16_t held, int32_t phase, int32_t view);
// The camera button of the mapping: slot 6 of the digital half, or of the
// twist controller's half for pad type 0x23; 0 without a mapping.
uint16_t RaceCameraButtonMask(int32_t padType, const PadButtonMapping *mapping);
// The pause menu's last row: 2 in a grand prix, 3 otherwise.
int32_t LastRacePauseOption(int32_t grandPrix);

enum {
    kRaceStartNothing = 0,
    kRaceStartIntroCamera = 1,
    kRaceStartGo = 2,
};
struct RaceStartStep {
    int32_t phase;
    int32_t action; // kRaceStart*
};
RaceStartStep UpdateRaceStartState(int32_t phase, int32_t frame);

struct RaceClockStep {
    int32_t remaining;
    int32_t expired;
};
RaceClockStep UpdateRaceClock(int32_t remaining, int32_t phase, int32_t grandPrix);

enum {
    kRaceViewNone = 0,
    kRaceViewNormal = 1,
    kRaceViewFinish = 2,
};
struct RaceViewChoice {
    int32_t mode; // kRaceView*
    int32_t view; // 0..2
    int32_t finishSection; // 1: the finish camera's texture section
};
RaceViewChoice SelectRaceView(int32_t phase, int32_t retired, int32_t view);

int32_t WrongWayWarningVisible(int32_t timer);
struct WrongWayStep {
    int32_t timer;
    int32_t draw;
    int32_t cue; // 1: play the wrong-way cue
};
WrongWayStep UpdateWrongWayState(int32_t timer, int32_t wrongDirection, int32_t phase, int32_t frame);

// Pause menu.
enum {
    kRacePauseNone = 0,
    kRacePauseOpen,
    kRacePauseResume,
    kRacePauseQuit,
    kRacePauseRetire,
    kRacePauseRestart,
    kRacePauseForceFeedback,
};
struct RacePauseDecision {
    int32_t decided;
    int32_t paused; // g_RacePaused's new value
    int32_t action; // kRacePause*
};
RacePauseDecision DecideRacePauseToggle(int32_t phase, int32_t paused, int32_t startPressed, int32_t debounce,
                                        int32_t grandPrix, int32_t cursor);
struct RaceCursorStep {
    int32_t cursor;
    int32_t steps; // rows moved, one cue each
};
RaceCursorStep MoveRacePauseCursor(uint16_t pressed, int32_t cursor, int32_t grandPrix);

enum {
    kRaceEndBannerNone = 0,
    kRaceEndLostCaption = 1,
    kRaceEndBanner = 2,
};
struct RaceEndFrame {
    int32_t banner; // kRaceEnd*
    int32_t level;  // of the banner and its fade tile
    int32_t exitScene; // -1 none
    int32_t draw;
    int32_t cdTrack15; // request and start the race-end music
    int32_t advanceFade;
};
RaceEndFrame BuildRaceEndFrame(int32_t phase, int32_t grandPrix, int32_t retries, int32_t fadeTimer, int32_t custom);

// ---- Race rules over the race's records ----

// One third, two thirds and the whole of the lap length.
void BuildRaceSectorEnds(int32_t trackLength, int32_t out[kRaceSectorCount]);
// Retries of the current mode, 0 without course progress.
int32_t RaceRetriesLeft(void);
// 1 in a custom race (a free choice or a duel).
int32_t RaceIsCustom(void);
// 1 in the races with rivals: a grand prix or a custom race.
int32_t RaceHasRivals(void);

// Lap timing, the line crossing, the finish and its records, the finished
// fade, retirement, the lap announcement and the rivals' cue gate. 0, 1 (a
// lap was completed or the race ended this frame) or 2 (past the second
// frame of the finished fade); 0 without a car or a track.
int32_t UpdateLapAndFinish(RaceSceneState *s, CarState *car, int32_t grandPrix);
// The rivals' voice gate from the player's lap position.
int16_t UpdateRivalCueGate(int16_t gate, int32_t lapPosition, int32_t trackLength, int32_t wrongWayTimer);
// Outside the grand prix: the sector splits against the references.
void UpdateSplitTimes(RaceSceneState *s, const CarState *car, int32_t grandPrix, int32_t lapResult);
// The player's place among the rivals present, while the race runs.
void UpdateRacePosition(void);
// The rules of a running race frame after the clock: laps, splits, the
// time-out and the race position, with the HUD they show when drawHud is
// set. The lap result.
int32_t UpdateRaceRules(RaceSceneState *s, CarState *car, int32_t clockExpired, int32_t drawHud);
// The HUD of a paused frame, nothing moved: splits or the race's time
// remaining and position, the labels and the lap times.
void DrawPausedRaceHud(const RaceSceneState *s);

// The race ends: lost (the place at the line, or the clock), retired in
// time attack and quit; each sets the phase and the fade.
void TimeOutRace(RaceSceneState *s, CarState *car);

// Pause: carries a decision out (g_RacePaused, the debounce, the action);
// 1 when the frame ends here (restart).
int32_t ApplyRacePauseDecision(RaceSceneState *s, RacePauseDecision decision);
void OpenRacePause(RaceSceneState *s);
// The retire camera: set when the player retired from the pause menu.
int32_t RaceRetireCameraActive(void);

void SeedFinishCamera(FinishCamera *camera, const CarState *car);
void PlayCountdownCues(int32_t frame);

// A cue to play once the announcer's voice has ended.
void QueueFinishFollowupCue(int32_t cue);
// The queued cue, emptying the slot; -1 when it is empty or hold is set.
int32_t ReleaseFinishFollowupCue(int32_t *slot, int32_t hold);
// Once a frame: plays the queued cue when voice 22 is no longer keyed on,
// or after 60 frames of waiting.
void UpdateFinishFollowupCue(void);

// Leaves the race for a scene: effect voices off, reverb 0, and the menu
// assets for the menus.
void ExitRaceScene(int32_t sceneId);

// Race entry's share: the state from the track length and the best tables
// (slot 1 in a grand prix); no retirement, no follow-up cue.
void InitRaceSceneState(RaceSceneState *s, int32_t grandPrix);
void ResetRaceEndState(void);

// ---- The race scene ----

// Scene 11: sets the race up on the loaded assets and switches to scene 12;
// prints "game0 ok" on standard output when done.
void EnterRaceScene(void);
// Scene 12: one race frame.
void UpdateRaceScene(void);

// The scripted camera of the first 90 frames: it moves between the keys of
// the track's intro script looking at the player's car, and the last key
// puts it in the car behind a fade-in. Frames above 89, or no script, run
// the normal camera of view 0.
void RunRaceIntroCamera(GameCamera *camera, CarState *car, int32_t frame);
// The 3D world: terrain, course objects, the grid, scripted scenery and the
// mirror in the races that have rivals, the course's scenery and its mirror
// pass. update 1 moves the scripted scenery, 0 only draws it.
void DrawRaceWorld(int32_t update);

// Pause menu.
enum {
    kRaceOptionMarqueeStart = 240,  // quarter pixels right of the centre
    kRaceOptionMarqueeFirst = -240, // the first text's start
    kRaceOptionMarqueeLow = -623,   // a text further left jumps back
    kRaceOptionMarqueeStep = 4,
    kRaceOptionPulseStep = 32,
};
struct RaceOptionMarquee {
    int32_t level;       // the title's brightness: 128 or 64
    int32_t x[2];        // the two texts' screen x
    const char *text[2]; // the pair of this frame
};
// The marquee and the emblem back at their start (the pause opens).
void ResetRaceOptionMenuAnimation(void);
// This frame's marquee (pair chosen by the scene frame's low two bits),
// then both texts one step left.
RaceOptionMarquee AdvanceRaceOptionMarquee(int32_t sceneFrame);
// This frame's emblem angle, then one step on.
int32_t AdvanceRaceOptionPulse(void);
// The emblem's half width for an angle: rcos (p) x 44 / 4096, toward zero.
int32_t RaceOptionEmblemHalfWidth(int32_t p);
// The pause menu, into entry 0 of ordering table 0; advances its animation.
void DrawRaceOptionMenu(int32_t cursor);
