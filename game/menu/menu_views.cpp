/*
 * Poses and draws the menus' 3D views: the showroom car on its turntable, the course model and the
 * spinning team-name letter. They share g_MenuViewAngle and g_MenuViewOffset, both in thousandths,
 * and each draw call eases them toward their targets after setting the camera; Slide folds the
 * angle into the model's sideways shift, and the offset gives its height. MenuSpinToCar and
 * MenuSpinBackToPlayerCar set a new angle target and a pending car. The swap step in
 * DrawMenuCarView then activates the other showroom model slot once the angle has passed its swap
 * point and the asset load has finished. The course and letter views swap their pending course or
 * letter in the same way.
 */
#include "game/menu/menu_views.h"

#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/car/car_identity.h"
#include "game/car/car_state.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/menu/showroom_car.h"
#include "game/race/class_progress.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/sound/sound_cues.h"
#include "tesk/src/tesk/libgte.h"

#include <string.h>

enum {
    kCarAngleDivisor = 24,
    kCourseAngleDivisor = 18,
    kLetterAngleDivisor = 16,
    kOffsetJump = 2500,
    kCarSwapPointUp = 900000,
    kCarSwapPointDown = 299999,
    kCarCentreX = 52,
    kCarLiftY = 30,
    kCarHeaderFrontWheelZ = 4,
    kSteerStep = 192,
    kWheelPhaseStep = 68,
    kSpinStartSpeed = 8,
    kSoundCueCarSpin = 8,
    kCourseSwapPointUp = 750000,
    kCourseSwapPointDown = 250000,
    kCourseHoldFrames = 18,
    kCourseSlideHalf = 250000,
    kCourseX = 23,
    kCourseLiftY = 15,
    kCourseZ = -20,
    kCourseValueLast = 7,
    kBaseModel = 5,
    kLetterSwapAngle = 3072000,
    kLetterTurn = 2048000,
    kLetterLiftY = 40,
};

int32_t GameMenuCursor;
// -1 means no letter is waiting; DrawTeamNameCharModel takes any value from 0 up as the next
// letter and puts -1 back.
int32_t GameMenuCursorAnim = -1;

static CarState s_menuCar;
static int32_t s_menuCarSpeed;
// The slot MenuSpinToCar was given, written back when the swap fails.
static int32_t *s_swapSlot;

static int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void EaseMenuViewOffset(void)
{
    const int32_t target = Clamp(g_MenuViewOffsetTarget, 0, kMenuViewOffsetMax);
    int32_t offset = Clamp(g_MenuViewOffset, 0, kMenuViewOffsetMax);
    g_MenuViewOffsetTarget = target;
    // A full target with the offset below 2500 snaps the offset to 2500: the rising step below is
    // only 1 when the gap is the whole range, but 313 from an offset of 2500.
    if (target > kMenuViewOffsetMax - 1 && offset < kOffsetJump) {
        offset = kOffsetJump;
    } else if (offset < target) {
        // The rise speeds up as the gap shrinks, and the cap stops it at the target.
        offset += (kMenuViewOffsetMax + 8 - (target - offset)) / 8;
        offset = offset > target ? target : offset;
    } else if (offset > target) {
        // The fall is a twelfth of the gap plus one, truncated toward zero: from 12000 toward 0 it
        // is -12012 / 12 = -1001, and a gap of 1 still gives -1.
        offset += (target - offset - 12) / 12;
    }
    g_MenuViewOffset = Clamp(offset, 0, kMenuViewOffsetMax);
}

// The step is (|distance| + divisor) / divisor with the distance's sign, so it is at least 1 and,
// for a divisor above 1, never passes the target; a distance of 480000 over 24 gives 20001. The
// 64-bit sum avoids overflow near the int32 limits.
int32_t MenuViewAngleStep(int32_t distance, int32_t divisor)
{
    if (distance > 0) {
        return (int32_t)(((int64_t)distance + divisor) / divisor);
    }
    if (distance < 0) {
        return -(int32_t)((-(int64_t)distance + divisor) / divisor);
    }
    return 0;
}

static void EaseMenuViewAngle(int32_t divisor)
{
    g_MenuViewAngle += MenuViewAngleStep(g_MenuViewAngleTarget - g_MenuViewAngle, divisor);
}

// Folds the angle into a sawtooth of period 2 * half, in whole units from -half/1000 to (half -
// 1)/1000. With the course's half of 250000, angle 500000 gives 0, 749999 gives 249 and 750000
// wraps to -250, which is the course swap point; the correction below handles C's negative
// remainders.
static int32_t Slide(int32_t angle, int32_t half)
{
    int32_t m = (int32_t)(((int64_t)angle + half) % (2 * half));
    m += m < 0 ? 2 * half : 0;
    return (m - half) / 1000;
}

int32_t MenuCarSlide(int32_t angle)
{
    return Slide(angle, kMenuSpinCarWidth / 2);
}

void ResetMenuCar(void)
{
    memset(&s_menuCar, 0, sizeof s_menuCar);
    s_menuCarSpeed = 0;
    s_swapSlot = nullptr;
}

void StartMenuCarRotation(void)
{
    s_menuCarSpeed = kSpinStartSpeed;
}

const CarState *MenuCarState(void)
{
    return &s_menuCar;
}

int32_t MenuCarRotationSpeed(void)
{
    return s_menuCarSpeed;
}

int32_t MenuCarViewSettled(void)
{
    const int64_t d = (int64_t)g_MenuViewAngleTarget - g_MenuViewAngle;
    return d < kMenuViewSettledDistance && d > -kMenuViewSettledDistance ? 1 : 0;
}

// Gives the caller's slot back the car still on show, so after a failed swap the selection matches
// what is drawn.
static void CancelCarSwap(void)
{
    g_CarSwapToIndex = -1;
    if (s_swapSlot != nullptr) {
        *s_swapSlot = g_CarSwapFromIndex;
        s_swapSlot = nullptr;
    }
}

// The swap machine; 1 when the car may be drawn this frame.
static int32_t StepCarSwap(void)
{
    if (g_CarSwapToIndex < 0 || g_MenuViewAngle == g_MenuViewAngleTarget) {
        EaseMenuViewAngle(kCarAngleDivisor);
        return 1;
    }
    // A target above kMenuSpinCarWidth means an upward spin, which is checked against the upper
    // swap point; any other target is checked against the lower one.
    const bool up = g_MenuViewAngleTarget > kMenuSpinCarWidth;
    const bool passed = up ? g_MenuViewAngle > kCarSwapPointUp : g_MenuViewAngle <= kCarSwapPointDown;
    if (!passed) {
        EaseMenuViewAngle(kCarAngleDivisor);
        return 1;
    }
    if (AssetLoadHasFailed()) {
        CancelCarSwap();
        return 0;
    }
    // While loading, nothing eases: the angle holds past the swap point and the car stays hidden
    // until the load ends.
    if (!AssetLoadCompletedSuccessfully()) {
        return 0;
    }
    // 1 - g_CarModelSlot is the other of the two showroom slots; failing to activate it cancels
    // the swap, as a load failure does.
    if (ActivateShowroomCarModel(1 - g_CarModelSlot) == 0) {
        CancelCarSwap();
        return 0;
    }
    g_CarSwapFromIndex = g_CarSwapToIndex;
    g_CarSwapToIndex = -1;
    s_swapSlot = nullptr;
    CarBrowseState *browse = MenuCarBrowse();
    if (g_RaceSession.kind == kRaceKindCustom && browse->customCarPending >= 0) {
        browse->customCarShown = browse->customCarPending;
        browse->customCarPending = -1;
    }
    return 1;
}

static void SetMenuViewCamera(void)
{
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    ScaleMatrix(&g_RenderState.cameraMatrix, &g_MenuViewScale);
}

static int32_t HeldAxis(uint16_t plus, uint16_t minus)
{
    return ((g_PadHeld & plus) != 0 ? 1 : 0) - ((g_PadHeld & minus) != 0 ? 1 : 0);
}

// Turns the view's model by L1 and R1 held: the speed rises by one a frame
// up to 64 either way.
static void TurnByShoulders(int32_t *speed, int32_t *heading)
{
    *speed = Clamp(*speed + HeldAxis(kPadL1, kPadR1), -kMenuCarSpeedMax, kMenuCarSpeedMax);
    *heading = (*heading + *speed) & kAngleMask;
}

// MulMatrix0 gives yaw times tilt, so the tilt acts on the model first; the heading is measured
// from a half turn.
static void PlaceModel(int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch)
{
    GteMatrix yaw{}, tilt{}, rotation{};
    BuildRotMatrixY(&yaw, (kAngleHalfTurn - heading) & kAngleMask);
    BuildRotMatrixX(&tilt, pitch);
    MulMatrix0(&yaw, &tilt, &rotation);
    const GteVector position = {x, y, z, 0};
    SetGteObjectMatrix(&position, &rotation);
}

// Model `preferred` of the current bank when it has more models than that,
// else model 1, or 0 with a single model; -1 for an empty bank.
static int32_t PickModel(int32_t preferred, int32_t count)
{
    if (count <= 0) {
        return -1;
    }
    if (preferred >= 0 && count > preferred) {
        return preferred;
    }
    return count == 1 ? 0 : 1;
}

static void DrawTurntableBase(int32_t x, int32_t y)
{
    SelectModelBank(kModelBankSlotCarSelect);
    const int32_t model = PickModel(kBaseModel, g_ModelBankCount);
    if (model < 0) {
        return;
    }
    PlaceModel(x, y, 0, s_menuCar.heading, s_menuCar.pitch);
    SetModelEntryOffset(kMenuCarBaseEntryOffset);
    SubmitModel(model);
    SetModelEntryOffset(0);
}

void DrawMenuCarView(void)
{
    SetMenuViewCamera();
    EaseMenuViewOffset();
    // A held or cancelled swap draws nothing this frame, not even the base.
    if (StepCarSwap() == 0) {
        return;
    }
    const int32_t car = g_CarSwapFromIndex;
    if ((uint32_t)car >= kCarModelCount || g_CarTable == nullptr || g_CarModelAsset == nullptr) {
        return;
    }
    const CarSlot &slot = g_CarTable->cars[car];
    const int32_t asset = GetCarAssetIndex(car, slot.tuneUpStage);
    if (asset < 0) {
        return;
    }
    s_menuCar.model = (int16_t)asset;
    s_menuCar.player.tires = slot.tireCompound;
    s_menuCar.player.transmission = slot.transmission;
    // R2 and L2 steer by 192 a frame, clamped to kMenuCarSteerMax either way; the wheels spin 68
    // units a frame whatever the car's speed.
    s_menuCar.wheelAngle =
        Clamp(s_menuCar.wheelAngle + kSteerStep * HeldAxis(kPadR2, kPadL2), -kMenuCarSteerMax, kMenuCarSteerMax);
    s_menuCar.wheelSpin = (s_menuCar.wheelSpin + kWheelPhaseStep) & kAngleMask;
    TurnByShoulders(&s_menuCarSpeed, &s_menuCar.heading);

    // The car turns about its middle: half its length lies behind the
    // front wheels.
    const int32_t half = LeReadS16(g_CarModelAsset->header + kCarHeaderFrontWheelZ);
    GteMatrix yaw{};
    BuildRotMatrixY(&yaw, s_menuCar.heading);
    const GteVector back = {0, 0, -half, 0};
    GteVector centre{};
    ApplyMatrixLV(&yaw, &back, &centre);
    const int32_t r = MenuCarSlide(g_MenuViewAngle);
    s_menuCar.x = centre.x + kCarCentreX - r;
    s_menuCar.y = g_MenuViewOffset / 1000 + kCarLiftY;
    s_menuCar.z = -centre.z;
    CarKeepPreviousPose(&s_menuCar);

    // Only a custom race whose shown custom car maps to a rival model draws the rival preview;
    // otherwise the player's car comes from the active model slot.
    const int32_t rival = g_RaceSession.kind == kRaceKindCustom
                              ? CustomRaceRivalModelForSelection(MenuCarBrowse()->customCarShown)
                              : -1;
    if (rival >= 0) {
        DrawCustomRivalPreview(&s_menuCar, MenuCarBrowse()->customCarShown);
    } else {
        SelectModelBank(g_CarModelSlot);
        DrawPlayerCarModel(&s_menuCar);
    }
    DrawTurntableBase(kCarCentreX - r, s_menuCar.y);
}

// Fails with nothing changed when the slot is null, the car is out of range or the model request
// returns 0 or less. On success the slot holds toCar at once and is remembered, so a failed swap
// writes fromCar back.
int32_t MenuSpinToCar(int32_t *slot, int32_t fromCar, int32_t toCar, int32_t target)
{
    if (slot == nullptr || (uint32_t)toCar >= kCarModelCount || RequestCarModel(toCar) <= 0) {
        return 0;
    }
    PlaySoundCue(kSoundCueCarSpin);
    *slot = toCar;
    s_swapSlot = slot;
    g_CarSwapFromIndex = fromCar;
    const int32_t d = g_MenuViewAngle - g_MenuViewAngleTarget;
    g_MenuViewAngleTarget = target;
    MenuWidgetState()->panelBDirection = -1;
    g_CarSwapToIndex = toCar;
    // Where the spin's tail already points the target's way, the swap point
    // lies behind: the angle starts past it.
    if ((target == kMenuSpinUpTarget && d > 0) || (target == 0 && d < 0)) {
        g_MenuViewAngle = d + target;
    } else {
        // d, the spin still left toward the old target, carries over; at rest (d = 0) the angle
        // restarts at kMenuSpinCarWidth and eases from there to the new target.
        g_MenuViewAngle = d + kMenuSpinCarWidth;
    }
    return 1;
}

int32_t MenuSpinBackToPlayerCar(int32_t fromCar)
{
    if ((uint32_t)g_PlayerCarIndex >= kCarModelCount || RequestCarModel(g_PlayerCarIndex) <= 0) {
        return 0;
    }
    g_CarSwapFromIndex = fromCar;
    const int32_t oldTarget = g_MenuViewAngleTarget;
    g_MenuViewAngleTarget = 0;
    g_CarSwapToIndex = g_PlayerCarIndex;
    s_swapSlot = nullptr;
    // This matches MenuSpinToCar's second case: an angle resting on oldTarget lands at
    // kMenuSpinCarWidth. No slot is kept, so a failed swap restores nothing.
    g_MenuViewAngle += kMenuSpinCarWidth - oldTarget;
    return 1;
}

int32_t MenuCourseViewModel(int32_t course, int32_t count)
{
    // Courses 0..7 share four models by course & 3 (course 5 uses model 1); a course above 7 uses
    // model 0, and both go through PickModel's fallback.
    return PickModel(course > kCourseValueLast ? 0 : (course & 3), count);
}

// The course model's turn speed and heading persist across calls, and ResetMenuCar does not clear
// them.
static int32_t s_courseSpeed;
static int32_t s_courseHeading;

void DrawMenuCourseView(CourseSelectState *courseSelect)
{
    if (courseSelect == nullptr) {
        return;
    }
    SetMenuViewCamera();
    EaseMenuViewOffset();
    if (courseSelect->pendingCourse < 0) {
        EaseMenuViewAngle(kCourseAngleDivisor);
    } else {
        const bool up = g_MenuViewAngleTarget > g_MenuViewAngle;
        const bool beyond = up ? g_MenuViewAngle > kCourseSwapPointUp : g_MenuViewAngle < kCourseSwapPointDown;
        // Past the swap point the angle stops easing and frames are counted; the course changes
        // when the counter reaches 19, and with nothing pending, easing resumes the next frame. A
        // negative counter restarts at 1.
        if (beyond) {
            courseSelect->settleCounter = courseSelect->settleCounter < 0 ? 1 : courseSelect->settleCounter + 1;
            if (courseSelect->settleCounter > kCourseHoldFrames) {
                courseSelect->shownCourse = courseSelect->pendingCourse;
                courseSelect->pendingCourse = -1;
                courseSelect->settleCounter = 0;
            }
        } else {
            EaseMenuViewAngle(kCourseAngleDivisor);
        }
    }
    const int32_t r = Slide(g_MenuViewAngle, kCourseSlideHalf);
    TurnByShoulders(&s_courseSpeed, &s_courseHeading);
    SelectModelBank(kModelBankSlotCarSelect);
    const int32_t model = MenuCourseViewModel(courseSelect->shownCourse, g_ModelBankCount);
    if (model < 0) {
        return;
    }
    PlaceModel(kCourseX - r, g_MenuViewOffset / 1000 + kCourseLiftY, kCourseZ, s_courseHeading, 0);
    SubmitModel(model);
}

void DrawTeamNameCharModel(TeamNameState *teamName)
{
    if (teamName == nullptr) {
        return;
    }
    SetMenuViewCamera();
    EaseMenuViewOffset();
    EaseMenuViewAngle(kLetterAngleDivisor);
    // A waiting letter is taken once the angle has eased below 3072000: the angle drops by 2048000
    // (2048 whole units) and the new letter replaces the old.
    if (GameMenuCursorAnim >= 0 && g_MenuViewAngle < kLetterSwapAngle) {
        g_MenuViewAngle -= kLetterTurn;
        teamName->letter = GameMenuCursorAnim;
        GameMenuCursorAnim = -1;
    }
    const int32_t letter = teamName->letter;
    // Out-of-range and blank letters draw nothing, though a waiting letter was still taken above.
    if ((uint32_t)letter >= kTeamNameLetterCount || letter == kTeamNameLetterBlank) {
        return;
    }
    const int32_t model = PickModel(letter, g_CourseModelCount);
    if (model < 0) {
        return;
    }
    // rsin returns up to ±4096, so the letter bobs within 12 pixels and repeats every 128 frames
    // (4096 / 32); the roll below swings up to 72 units, about every 205 frames.
    const int32_t y = rsin((g_AnimTimer * 32) & 0xFE0) * 12 / 4096 + g_MenuViewOffset / 1000 - kLetterLiftY;
    GteMatrix yaw{}, rock{}, rotation{};
    BuildRotMatrixY(&yaw, (kAngleHalfTurn - g_MenuViewAngle / 1000) & kAngleMask);
    BuildRotMatrixZ(&rock, rsin((g_AnimTimer * 20) & 0xFFC) * 72 / 4096);
    MulMatrix0(&yaw, &rock, &rotation);
    ScaleMatrix(&rotation, &g_TeamNameCharScale);
    const GteVector position = {0, y, 0, 0};
    SetGteObjectMatrix(&position, &rotation);
    SubmitCourseModel(model);
}
