// The course scenery that stands at fixed places: which kinds a course
// shows, the two boards, the spinners, the static and high-class objects
// and the start-grid object.
#include "data/model_assets.h"
#include "game/car/car_state.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery_local.h"
#include "game/track/environment.h"
#include "render/game_render_world.h"

// A board's 16 model frames last 4 frames each, so one cycle spans 64 frames, the same as the
// re-roll period.
enum {
    kBoardRollPeriod = 64,     // frames between board re-rolls
    kBoardFrames = 16,         // model frames of a board's cycle
    kBoardShowsPlace = 12,     // frames above this show the place model
    kBoardPlaceFirst = 10,     // place boards: the cycle's models 10..25
    kBoardPlaceSecond = 4,     // and the second model 4 + variant
    kBoardIdleFirst = 24,      // no place: 24..39
    kBoardIdleSecond = 7,      // and 7 + variant
    kBoardPlaces = 3,
    kBoardOverlay = 32,
    kBoardPresentationOverlay = 48,
    kSpinnerModel = 62,
    kSpinnerObject = 256,
    kSpinnerRateFrames = 511,  // rates re-rolled when timer AND this is 0
    kStaticModel = 57,
    kStaticModelMode4 = 58,
    kHighClassModel = 63,
    kHighClassObject = 1,
    kStartGridObject = 2,
    kStartGridModel = 40,
    kStartGridAppears = 80,    // shown after this frame
    kStartGridMoves = 90,      // moves off after this frame
    kStartGridStepFrames = 45,
    kStartGridFrameTime = 3,
    kStartGridFrames = 15,
    kStartGridDrop = 8,
    kStartGridLastPhase = 1,
};

// Course type 0 turns only spinner 0 at rate 0. Every other type turns spinners 1..3, which share
// rate 1.
static const ScenerySpinnerRange s_singleSpinnerRange = {0, 1, 0};
static const ScenerySpinnerRange s_multipleSpinnerRange = {1, 4, 1};

// The re-roll's variant: 0..2.
static int16_t RollBoardVariant(void)
{
    // Random15() & 7 is 0..7, and dividing by 3 maps it to 0 (three values), 1 (three values) or 2
    // (two values).
    return (int16_t)((Random15() & 7) / 3);
}

// A board's place and visibility; 0 when it is not shown.
static int32_t BoardPlace(int32_t index, SceneryPlacement *place)
{
    // No board shows on the still class or for an index outside 0..1.
    if (index < 0 || index >= kSceneryBoardCount || g_GrandPrixClass == kSceneryClassStill) {
        return 0;
    }
    *place = g_AnimSceneryPos[index];
    if (SceneryRaisedLayout()) {
        place->z += kSceneryRaisedZ;
    }
    // The result doubles as visibility: the board draws only when the track cell under its
    // (possibly shifted) place is visible.
    return TrackCellVisible(place->x, place->z);
}

// Both models of a board: the first with flag word 0, the second with the
// CLUT step of the timer.
static void DrawBoardModels(const SceneryPlacement *place, int32_t index, int32_t timer, int32_t overlay,
                            int32_t first, int32_t second)
{
    GteMatrix world;
    SceneryYawMatrix(&world, place->yaw, BuildRotMatrixX, g_AnimSceneryPitch[index]);
    // Board index sets the object number: board 0 uses overlay and overlay+1, and board 1 uses
    // overlay+2 and overlay+3.
    SceneryCourseDraw draw = {GameRenderWorldSubmitDynamicCourseOverlay,
                              overlay + 2 * index,
                              SceneryCourseModel(first),
                              place->x,
                              place->y,
                              place->z,
                              &world,
                              0,
                              0,
                              1,
                              0};
    SceneryDrawCourseObject(&draw);
    draw.n += 1;
    draw.model = SceneryCourseModel(second);
    // Steps the CLUT 0..3 places on every 8 frames. For example, timer 20 gives (20 >> 3) & 3 = 2,
    // which selects the CLUT two places on.
    draw.flagWord = ((timer >> 3) & 3) * kSceneryNextClut;
    SceneryDrawCourseObject(&draw);
}

static int32_t BoardFrame(int32_t timer)
{
    // For example, timer 53 gives 53 / 4 = 13, and 13 mod 16 = 13.
    return (timer / 4) % kBoardFrames;
}

void DrawAnimatedScenery(int32_t timer, int32_t index)
{
    SceneryPlacement place;
    if (!BoardPlace(index, &place)) {
        return;
    }
    // State is re-rolled every 64 frames unless the race is paused. A race position above 3 stores
    // 0, so only places 1..3 drive the place models.
    if (timer % kBoardRollPeriod == 0 && g_RacePaused == 0) {
        const int16_t position = g_PlayerCar.racePosition;
        g_SceneryAnimation.boardState = position > kBoardPlaces ? 0 : position;
        g_SceneryAnimation.raceVariant = RollBoardVariant();
    }
    // With Grand Prix mode off, the roll above still runs but nothing draws.
    if (g_GrandPrixMode == 0) {
        return;
    }
    const int32_t f = BoardFrame(timer), s = g_SceneryAnimation.boardState;
    int32_t first, second;
    if (s != 0) {
        // Frames 0..12 show models 10..22 and frames 13..15 show the place model itself. For
        // example, frame 14 in second place draws model 2, and the second model is 4 plus the
        // variant.
        first = f > kBoardShowsPlace ? s : kBoardPlaceFirst + f;
        second = kBoardPlaceSecond + g_SceneryAnimation.raceVariant;
    } else {
        // With no place the cycle is models 24..39, and the second model is 7..9.
        first = kBoardIdleFirst + f;
        second = kBoardIdleSecond + g_SceneryAnimation.raceVariant;
    }
    DrawBoardModels(&place, index, timer, kBoardOverlay, first, second);
}

void DrawPresentationAnimatedScenery(int32_t timer, int32_t index, int32_t replayLook, int32_t reroll)
{
    SceneryPlacement place;
    // Here the mode test comes first, so with Grand Prix mode off the presentation variant is not
    // re-rolled either.
    if (g_GrandPrixMode == 0 || !BoardPlace(index, &place)) {
        return;
    }
    if (timer % kBoardRollPeriod == 0 && reroll == 1) {
        g_SceneryAnimation.presentationVariant = RollBoardVariant();
    }
    const int32_t f = BoardFrame(timer), v = g_SceneryAnimation.presentationVariant;
    // The replay look uses the place cycle's models 10..25 but never a place model, because there
    // is no race position to show.
    const int32_t first = (replayLook ? kBoardPlaceFirst : kBoardIdleFirst) + f;
    const int32_t second = (replayLook ? kBoardPlaceSecond : kBoardIdleSecond) + v;
    DrawBoardModels(&place, index, timer, kBoardPresentationOverlay, first, second);
}

// The spinners of the course type: spinner 0 on type 0, 1..3 otherwise.
static void DrawSpinners(int32_t courseType, int32_t timer, int32_t update)
{
    const ScenerySpinnerRange &range = courseType == 0 ? s_singleSpinnerRange : s_multipleSpinnerRange;
    const int32_t model = SceneryCourseModel(kSpinnerModel);
    for (int32_t i = range.first; i < range.end; i++) {
        // When not updating, the step is 0, so angles hold but the object is still drawn.
        const int32_t step = update ? g_SpinningSceneryRate[range.rateIndex] : 0;
        // Angles wrap within 12 bits, so adding a rate to an angle near the top carries it back
        // past 0.
        g_SpinningSceneryAngle[i] = (int16_t)((g_SpinningSceneryAngle[i] + step) & kAngleMask);
        const SceneryPlacement &place = g_SpinningSceneryPlacements[i];
        GteMatrix world;
        SceneryYawMatrix(&world, place.yaw, BuildRotMatrixZ, g_SpinningSceneryAngle[i]);
        const SceneryCourseDraw draw = {GameRenderWorldSubmitDynamicCourseObject,
                                        kSpinnerObject + i,
                                        model,
                                        place.x,
                                        place.y,
                                        place.z,
                                        &world,
                                        1,
                                        1,
                                        1,
                                        0};
        SceneryDrawCourseObject(&draw);
    }
    // Rates are re-rolled after drawing, on frames where timer is a multiple of 512 (timer 0
    // included): rate 0 takes 0..31 and rate 1 takes 0..63.
    if (update && (timer & kSpinnerRateFrames) == 0) {
        g_SpinningSceneryRate[0] = (int16_t)(Random15() & 31);
        g_SpinningSceneryRate[1] = (int16_t)(Random15() & 63);
    }
}

void DrawSpinningScenery(int32_t timer, int32_t update)
{
    DrawSpinners(SceneryCourseType(), timer, update);
}

void DrawStaticScenery(int32_t raised)
{
    const SceneryPlacement &place = g_StaticSceneryState[0];
    // The raised call, made for course type 3, draws the same object shifted along z.
    const int32_t z = raised ? place.z + kSceneryRaisedZ : place.z;
    // Environment mode 4 swaps in model 58 and clears the two flags that are set to !mode4.
    const int32_t mode4 = g_IsEnvironmentMode4 != 0;
    GteMatrix world{};
    BuildRotMatrixY(&world, place.yaw);
    const SceneryCourseDraw draw = {GameRenderWorldSubmitDynamicCourseObject,
                                    0,
                                    SceneryCourseModel(mode4 ? kStaticModelMode4 : kStaticModel),
                                    place.x,
                                    place.y,
                                    z,
                                    &world,
                                    !mode4,
                                    !mode4,
                                    TrackCellVisible(place.x, z),
                                    0};
    SceneryDrawCourseObject(&draw);
}

void DrawHighClassScenery(void)
{
    const SceneryPlacement &place = g_StaticSceneryState[1];
    const int32_t mode4 = g_IsEnvironmentMode4 != 0;
    GteMatrix world{};
    BuildRotMatrixY(&world, place.yaw);
    // The high-class object is always marked visible, and in mode 4 it draws one CLUT on.
    const SceneryCourseDraw draw = {GameRenderWorldSubmitDynamicCourseObject,
                                    kHighClassObject,
                                    SceneryCourseModel(kHighClassModel),
                                    place.x,
                                    place.y,
                                    place.z,
                                    &world,
                                    !mode4,
                                    !mode4,
                                    1,
                                    mode4 ? kSceneryNextClut : 0};
    SceneryDrawCourseObject(&draw);
}

void DrawStartGridScenery(int32_t timer)
{
    // Shown only in race phases 0..1 and after frame 80.
    if (g_RacePhase > kStartGridLastPhase || timer <= kStartGridAppears) {
        return;
    }
    const int32_t d = SceneryDirection();
    GteMatrix world{};
    BuildRotMatrixY(&world, g_StartGridSceneryAngle[d]);
    int32_t x = g_StartGridSceneryPos[d].x, z = g_StartGridSceneryPos[d].z, model = kStartGridModel;
    // After frame 90 the object steps once every 45 frames and its model cycles 40..54 every 3
    // frames. For example, timer 186: 96 / 45 = 2 steps, and model 40 + (96 / 3) % 15 = 42.
    if (timer > kStartGridMoves) {
        const int32_t c = (timer - kStartGridMoves) / kStartGridStepFrames;
        x += g_StartGridSceneryStep[d].dx * c;
        z += g_StartGridSceneryStep[d].dz * c;
        model = kStartGridModel + ((timer - kStartGridMoves) / kStartGridFrameTime) % kStartGridFrames;
    }
    // The raised shift is added after the movement, so both layouts move the same way.
    if (SceneryRaisedLayout()) {
        z += kSceneryRaisedZ;
    }
    // Because y grows downward, subtracting kStartGridDrop sets the object 8 units higher than its
    // stored point.
    const SceneryCourseDraw draw = {GameRenderWorldSubmitStartGridScenery,
                                    kStartGridObject,
                                    SceneryCourseModel(model),
                                    x,
                                    g_StartGridSceneryPos[d].y - kStartGridDrop,
                                    z,
                                    &world,
                                    0,
                                    0,
                                    1,
                                    0};
    SceneryDrawCourseObject(&draw);
}

// The class row's flags: held still, high-class object, spinners.
struct SceneryClassFlags {
    int32_t held, high, spin;
};

// A class inside the rule table takes its row. Any other class holds nothing, shows the high-class
// object above 3 and spins above 1, so a negative class gets none of the three.
static SceneryClassFlags ClassFlags(void)
{
    const int32_t c = g_GrandPrixClass;
    if (c >= 0 && c < kGrandPrixClassCount) {
        const GrandPrixClassRule &rule = g_GrandPrixClassRules[c];
        return {rule.column[kClassRuleSceneryStill], rule.column[kClassRuleSceneryHighClass],
                rule.column[kClassRuleScenerySpinning]};
    }
    return {0, c > 3, c > 1};
}

// Steps 2 to 4 of the selection, shared by the race and the presentation;
// the boards are the caller's.
static void DrawFixedKinds(int32_t courseType, int32_t timer, int32_t update)
{
    const SceneryClassFlags flags = ClassFlags();
    // A held class draws every kind but moves none, whatever the caller asks.
    const int32_t u = update != 0 && flags.held == 0;
    switch (courseType) {
    // Type 0 draws spinner 0 whatever the spin flag says, and draws the high-class object only by
    // flag.
    case 0:
        DrawSpinners(courseType, timer, u);
        if (flags.high != 0) {
            DrawHighClassScenery();
        }
        DrawStaticScenery(0);
        break;
    case 1:
        if (flags.spin != 0) {
            DrawSpinners(courseType, timer, u);
        }
        // Each shuttle is updated before it is drawn, so a frame shows its new position.
        if (u) {
            UpdateShuttleScenery(0);
        }
        DrawShuttleScenery(0);
        DrawStaticScenery(0);
        break;
    case 2:
        if (u) {
            UpdateShuttleScenery(0);
            UpdateShuttleScenery(1);
        }
        DrawShuttleScenery(0);
        DrawShuttleScenery(1);
        DrawStaticScenery(0);
        break;
    // Type 3, like any other unlisted type, gets nothing here; the callers add board 1 and the
    // raised static object for it.
    default:
        break;
    }
}

static int32_t HeldUpdate(int32_t update)
{
    return update != 0 && ClassFlags().held == 0;
}

void DrawCourseScenery(int32_t courseType, int32_t timer, int32_t update)
{
    // Board 0 draws on every course type. Its re-roll follows g_RacePaused rather than update.
    DrawAnimatedScenery(timer, 0);
    // Passes update unchanged, because DrawFixedKinds applies the held flag itself.
    DrawFixedKinds(courseType, timer, update);
    if (courseType == 3) {
        DrawAnimatedScenery(timer, 1);
        DrawStaticScenery(1);
    }
}

void DrawPresentationCourseScenery(int32_t timer, int32_t update, int32_t withAnimated)
{
    const int32_t courseType = SceneryCourseType();
    const int32_t replayLook = g_SceneId == kSceneryReplaySceneId;
    // HeldUpdate yields 0 or 1, which matches the reroll == 1 test in the board drawer.
    const int32_t u = HeldUpdate(update);
    if (withAnimated) {
        DrawPresentationAnimatedScenery(timer, 0, replayLook, u);
    }
    DrawFixedKinds(courseType, timer, update);
    // Type 3 adds board 1 only with withAnimated, but always adds the raised static object.
    if (courseType == 3) {
        if (withAnimated) {
            DrawPresentationAnimatedScenery(timer, 1, replayLook, u);
        }
        DrawStaticScenery(1);
    }
}
