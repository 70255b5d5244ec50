// The ring: emptied at race start, one call per unpaused race frame, and
// the start of playback after the finished fade. Whether rivals race
// (RaceHasRivals) picks the ring's size and frame kind for recording and
// playback alike.
#include "game/replay/replay.h"

#include "game/car/car_state.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"

#include <limits.h>

enum {
    kReplayFadeInStep = -4,
    kReplayFadeFull = 255,
    kClassWithoutRewind = 5,
};

ReplayState g_Replay;
ReplayFrameBuffer g_ReplayFrameBuffer;

int32_t ReplayCapacity(void)
{
    // These sizes are in game frames; the buffer stores half as many frames, one per two game
    // frames.
    return RaceHasRivals() ? kReplayRivalsLength : kReplaySoloLength;
}

void ResetReplayWriteCursor(void)
{
    g_Replay.writeCount = 0;
    // This is the only place shown that puts length back to capacity after BeginReplay shortened
    // it for playback.
    g_Replay.length = ReplayCapacity();
    g_Replay.wrapped = 0;
}

static void StoreCarBlock(ReplayCarBlock *block, const CarState *car)
{
    block->pose = ReplayPoseOf(car);
    block->trackPoint = car->trackPoint;
    block->model = car->model;
    block->route = car->route;
    block->active = (int16_t)car->active;
    block->brake = car->brake;
}

// Everything but x, z, tilt and track point is narrowed to 16 bits.
static void StoreTimeTrialFrame(ReplayFrameTimeTrial *frame, const CarState *car)
{
    frame->x = car->x;
    frame->z = car->z;
    frame->y = (int16_t)car->y;
    frame->previousY = (int16_t)car->previousY;
    frame->pitch = (int16_t)car->pitch;
    frame->heading = (int16_t)car->heading;
    frame->roll = (int16_t)car->roll;
    frame->wheelSpin = (int16_t)car->wheelSpin;
    frame->wheelAngle = (int16_t)car->wheelAngle;
    frame->brake = car->brake;
    frame->tilt = car->tilt;
    frame->trackPoint = car->trackPoint;
}

void RecordReplayFrame(void)
{
    ReplayState &r = g_Replay;
    const int32_t rivals = RaceHasRivals();
    // Nothing is recorded while the state is unset or inconsistent; for example, the
    // zero-initialised g_Replay has length 0 and is refused until ResetReplayWriteCursor runs.
    if (r.length > ReplayCapacity() || r.length < 1 || r.writeCount < 0 || r.writeCount >= r.length) {
        return;
    }
    // Game frames 0 and 1 both map to stored frame 0, and only the even one writes it.
    const int32_t frame = r.writeCount / 2;
    if (rivals) {
        // The rival 0 model goes in the high 16 bits and the player's in the low 16 bits, and both
        // are refreshed on odd frames too.
        r.carModels = (int32_t)(((uint32_t)(uint16_t)g_Cars[0].model << 16) | (uint16_t)g_PlayerCar.model);
        if ((r.writeCount & 1) == 0) {
            ReplayFrameGp &gp = g_ReplayFrameBuffer.gp[frame];
            StoreCarBlock(&gp.player, &g_PlayerCar);
            for (int32_t i = 0; i < kRivalCarCount; i++) {
                StoreCarBlock(&gp.rivals[i], &g_Cars[i]);
            }
            gp.tilt = g_PlayerCar.tilt;
        }
    } else {
        r.carModels = (uint16_t)g_PlayerCar.model;
        if ((r.writeCount & 1) == 0) {
            StoreTimeTrialFrame(&g_ReplayFrameBuffer.timeTrial[frame], &g_PlayerCar);
        }
    }
    r.writeCount++;
    // Reaching length (1,500 with rivals) starts over at 0, so later writes overwrite the oldest
    // frames.
    if (r.writeCount == r.length) {
        r.writeCount = 0;
        r.wrapped = 1;
    }
}

// The first frame played: after a wrap the first even frame after the last
// one written, else the start.
static void PlaceReadCursor(ReplayState *r, int32_t capacity)
{
    if (r->wrapped) {
        r->length = r->length < 0 ? 0 : (r->length > capacity ? capacity : r->length);
        // With writeCount 101, game frame 100 was the last written (stored frame 50), and first is
        // (100) + 2 = 102, stored frame 51 from the previous lap. When first reaches length
        // (writeCount 1,498 or 1,499 of 1,500), playback starts at 0.
        const int64_t first = (int64_t)(r->writeCount & ~1) + 2;
        const int outside = r->writeCount < 0 || r->writeCount >= r->length || first >= r->length;
        r->readCursor = outside ? 0 : (int32_t)first;
        return;
    }
    r->readCursor = 0;
    // The last two game frames recorded are dropped: writeCount 401 gives length 399 and cursors 0
    // to 398; fewer than two gives 0, and playback then moves no cars.
    const int32_t length = r->writeCount < 2 ? 0 : r->writeCount - 2;
    r->length = length > capacity ? capacity : length;
}

// The environment as it was when the replayed stretch began.
static void RewindEnvironment(void)
{
    if (g_GrandPrixClass == kClassWithoutRewind) {
        return;
    }
    const int64_t rewind = RaceHasRivals() ? kReplayRivalsRewind : kReplaySoloRewind;
    // The difference is taken in 64 bits and clamped at INT32_MIN, so a clock below the rewind
    // reaches SeekEnvironmentScript as a negative frame.
    const int64_t frame = (int64_t)g_EnvScriptClock - rewind;
    SeekEnvironmentScript(frame < INT32_MIN ? INT32_MIN : (int32_t)frame);
}

void BeginReplay(void)
{
    // This is a fade-in from full, stepping down by 4. The read cursor must be placed before
    // SeedReplayCars, which reads it and the length.
    g_FadeLevel = kReplayFadeFull;
    g_FadeStep = kReplayFadeInStep;
    g_SceneTimer = 0;
    PlaceReadCursor(&g_Replay, ReplayCapacity());
    RewindEnvironment();
    SeedReplayCars();
}
