// Playing the ring back into the cars: an even cursor writes its stored
// frame, an odd one moves each car to the midpoint between the frame the
// previous cursor wrote and the next stored one. The track fields follow
// from the restored positions.
#include "game/replay/replay.h"

#include "game/car/car_state.h"
#include "game/race/race_scene.h"
#include "game/scenery/scenery.h"
#include "game/track/track_model.h"
#include "game/track/track_texture_swap.h"

// The stored value, or its midpoint with the current one (toward zero).
static int32_t Blend(int32_t current, int32_t stored, int32_t midpoint)
{
    // The sum is formed in 64 bits so that two large 32-bit values cannot overflow, and the
    // division truncates toward zero: current 100 and stored 201 give 150, and current -3 and
    // stored 0 give -1.
    return midpoint != 0 ? (int32_t)(((int64_t)current + stored) / 2) : stored;
}

ReplayPose ReplayPoseOf(const CarState *car)
{
    // The braces fill ReplayPose by position, so the order must follow its declaration: x, y, z,
    // previousY, pitch, heading, roll, wheelSpin, wheelAngle.
    return ReplayPose{car->x,     car->y,       car->z,    car->previousY, car->pitch,
                      car->heading, car->roll, car->wheelSpin, car->wheelAngle};
}

void ApplyReplayPose(CarState *car, const ReplayPose *pose, int32_t midpoint)
{
    // A null car or pose changes nothing.
    if (car == nullptr || pose == nullptr) {
        return;
    }
    car->x = Blend(car->x, pose->x, midpoint);
    car->y = Blend(car->y, pose->y, midpoint);
    car->z = Blend(car->z, pose->z, midpoint);
    car->previousY = Blend(car->previousY, pose->previousY, midpoint);
    car->pitch = Blend(car->pitch, pose->pitch, midpoint);
    car->heading = Blend(car->heading, pose->heading, midpoint);
    car->roll = Blend(car->roll, pose->roll, midpoint);
    // Wheel spin is a rotation that wraps at 4,096, so a plain average would go the long way
    // round; see ReplayWheelSpinMidpoint.
    car->wheelSpin = midpoint != 0 ? ReplayWheelSpinMidpoint(car->wheelSpin, pose->wheelSpin) : pose->wheelSpin;
    car->wheelAngle = Blend(car->wheelAngle, pose->wheelAngle, midpoint);
}

static ReplayPose TimeTrialPose(const ReplayFrameTimeTrial &f)
{
    // The 16-bit fields widen to the pose's 32 bits; x and z are stored in 32 bits already.
    return ReplayPose{f.x, f.y, f.z, f.previousY, f.pitch, f.heading, f.roll, f.wheelSpin, f.wheelAngle};
}

// source gives the pose, model and track point (the next stored frame on an odd cursor), while
// base, the frame at cursor / 2, gives the brake, so the brake is not blended and holds the
// earlier frame's value on odd cursors.
static void ApplyCarBlock(CarState *car, const ReplayCarBlock &source, const ReplayCarBlock &base, int32_t midpoint,
                          int32_t withTrackPoint)
{
    ApplyReplayPose(car, &source.pose, midpoint);
    car->brake = base.brake;
    car->model = source.model;
    // SeedReplayCars asks for the stored track point on the first playback frame; the per-frame
    // ApplyReplayFrame leaves the car's current track point alone.
    if (withTrackPoint) {
        car->trackPoint = source.trackPoint;
    }
}

int32_t ApplyReplayFrameState(int32_t cursor, CarState *player, CarState *rivals, int32_t withTrackPoint)
{
    const int32_t rivalsRace = RaceHasRivals();
    // The bound is the mode's full ring size, not g_Replay.length, and the rivals array is
    // required only when rivals race.
    if (cursor < 0 || cursor >= ReplayCapacity() || player == nullptr || (rivalsRace && rivals == nullptr)) {
        return -1;
    }
    const int32_t frames = rivalsRace ? kReplayRivalsFrames : kReplaySoloFrames;
    const int32_t base = cursor / 2;
    const int32_t midpoint = cursor & 1;
    // Cursor 6 gives base 3, midpoint 0 and source 3. Cursor 7 gives base 3, midpoint 1 and source
    // 4, so the car that cursor 6 put at frame 3 moves halfway to frame 4. Cursor 1,499 with
    // rivals gives base 749, and 750 is not below 750, so source wraps to frame 0.
    const int32_t source = midpoint == 0 ? base : (base + 1 < frames ? base + 1 : 0);
    // The cast keeps the low half, the player's model; with rivals, ApplyCarBlock overwrites it
    // with the stored player block's model, so this line decides the model only in time attack.
    player->model = (int16_t)g_Replay.carModels;
    if (!rivalsRace) {
        const ReplayFrameTimeTrial &from = g_ReplayFrameBuffer.timeTrial[source];
        const ReplayPose pose = TimeTrialPose(from);
        ApplyReplayPose(player, &pose, midpoint);
        // Tilt, brake and track point are taken as stored, never blended.
        player->tilt = (int16_t)from.tilt;
        player->brake = g_ReplayFrameBuffer.timeTrial[base].brake;
        if (withTrackPoint) {
            player->trackPoint = from.trackPoint;
        }
        return 0;
    }
    const ReplayFrameGp &from = g_ReplayFrameBuffer.gp[source];
    const ReplayFrameGp &at = g_ReplayFrameBuffer.gp[base];
    ApplyCarBlock(player, from.player, at.player, midpoint, withTrackPoint);
    player->tilt = from.tilt;
    // rivals must hold at least kRivalCarCount cars; route and active come from the source frame
    // and decide which cars ReplayedRival later tracks.
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        ApplyCarBlock(&rivals[i], from.rivals[i], at.rivals[i], midpoint, withTrackPoint);
        rivals[i].route = from.rivals[i].route;
        rivals[i].active = from.rivals[i].active;
    }
    return 0;
}

int32_t ApplyReplayFrame(int32_t cursor, CarState *player, CarState *rivals)
{
    return ApplyReplayFrameState(cursor, player, rivals, 0);
}

int32_t ApplyReplayFrameAndTrackPoint(int32_t cursor, CarState *player, CarState *rivals)
{
    return ApplyReplayFrameState(cursor, player, rivals, 1);
}

enum {
    kCarActive = 1,
    kSeedAheadOfLine = 1,
};

// Cars that fail this test are still posed by ApplyReplayFrameState, but their track state is
// neither seeded nor followed.
static int ReplayedRival(const CarState &car)
{
    return car.route != -1 && car.active == kCarActive;
}

// A car found on no segment (in the air over a crest) keeps the track
// point its frame gave it.
static void SeedCar(CarState *car)
{
    // The search starts from the stored track point, which the first-frame apply has just written.
    const int32_t found = FindTrackSegment(car, car->trackPoint);
    if (found >= 0) {
        car->trackPoint = found;
    }
    SeedCarLapProgress(car, kSeedAheadOfLine);
    AccumulateLapProgress(car);
    ReconstructReplayCarTrackState(car);
}

void SeedReplayCars(void)
{
    // The shuttles are placed even for an empty replay; a length of 0 returns before any car is
    // moved.
    InitShuttleScenery();
    if (g_Replay.length <= 0) {
        return;
    }
    // The read cursor and length come from PlaceReadCursor, which BeginReplay runs before this.
    ApplyReplayFrameAndTrackPoint(g_Replay.readCursor, &g_PlayerCar, g_Cars);
    SeedCar(&g_PlayerCar);
    if (!RaceHasRivals()) {
        return;
    }
    for (CarState &car : g_Cars) {
        if (ReplayedRival(car)) {
            SeedCar(&car);
        }
    }
}

// These are the per-frame steps of SeedCar, without the segment search and the lap-progress
// seeding.
static void FollowTrack(CarState *car)
{
    AccumulateLapProgress(car);
    ReconstructReplayCarTrackState(car);
}

void UpdateReplayCars(void)
{
    FollowTrack(&g_PlayerCar);
    if (RaceHasRivals()) {
        for (CarState &car : g_Cars) {
            if (ReplayedRival(car)) {
                FollowTrack(&car);
            }
        }
    }
    // The request comes after the player's track state is rebuilt, so it uses this frame's
    // section.
    RequestTrackTexturePage(g_PlayerCar.trackSection);
}
