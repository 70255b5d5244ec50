// Which courses each mode may choose, and browsing between them.
#include "game/data/menu_sprites.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/sound/sound_cues.h"

// kViewAngleRest is the resting view angle that BrowseToCourse rebases the menu view around.
// kSeriesCourses is the value where series 1 starts, so its range covers the reverse values 4..7.
enum {
    kViewAngleRest = 500000,
    kSeriesCourses = 4,
    kLockedCourse = 3, // closed in a custom race's classes 0 and 1
    kLastSmallClass = 1,
    kCustomSlotMask = 31,
};

// A custom race spans every value 0..71 and leaves the real choice to CourseValueSelectable. A
// grand prix spans three courses in classes 0 and 1 and four above that, starting at 0 or 4
// depending on the series. Any other mode grows with the class reached, up to eight values once
// the extra grand prix is unlocked. Example: series 1 in class 2 gives {4, 7}; extra unlocked with
// class reached 1 gives {0, 6}.
CourseRange CurrentCourseRange(void)
{
    if (g_RaceSession.kind == kRaceKindCustom) {
        return CourseRange{0, kCourseValueCustomLast};
    }
    if (g_GrandPrixMode != 0) {
        const int32_t first = g_SeriesSelection == 1 ? kSeriesCourses : 0;
        return CourseRange{first, first + (g_GrandPrixClass > kLastSmallClass ? 3 : 2)};
    }
    if (g_ExtraGrandPrixUnlocked == 0) {
        return CourseRange{0, g_MaxClassReached[0] > kLastSmallClass ? 3 : 2};
    }
    return CourseRange{0, g_MaxClassReached[1] > kLastSmallClass ? 7 : 6};
}

int32_t CourseValueSelectable(int32_t value)
{
    const CourseRange range = CurrentCourseRange();
    // The range is checked first, so outside a custom race only the range and the disc limit
    // decide.
    if (value < range.first || value > range.last) {
        return 0;
    }
    if (g_RaceSession.kind != kRaceKindCustom) {
        return value <= kCourseValueDiscLast;
    }
    if (value > kCourseValueDiscLast) {
        // The slot's bit: a 32-bit mask, so the slot is taken modulo 32.
        const uint32_t slot = (uint32_t)(value - kFirstCustomCourseValue) & kCustomSlotMask;
        return (g_RaceSession.customCourseMask >> slot) & 1u;
    }
    // Only a custom race reaches this line: values 3 and 7 (course 3 in either direction) are
    // refused while g_GrandPrixClass is 0 or 1.
    return (value & 3) != kLockedCourse || g_GrandPrixClass > kLastSmallClass;
}

int32_t SelectableCourseStep(int32_t course, int32_t step)
{
    // Only the sign of step is used, and a step of 0 gives -1 at once.
    if (step == 0) {
        return -1;
    }
    const CourseRange range = CurrentCourseRange();
    const int32_t delta = step < 0 ? -1 : 1;
    // A start outside the range is pulled to one past its nearer edge, so the first value tried is
    // that edge. Example: course 10 with range {4, 7} and step -1 starts at 8 and tries 7 first.
    int32_t value = course < range.first - 1 ? range.first - 1 : course > range.last + 1 ? range.last + 1 : course;
    // Unselectable values are skipped. Example: in a class 0 custom race, stepping up from 2
    // passes over the locked 3 and returns 4.
    for (value += delta; value >= range.first && value <= range.last; value += delta) {
        if (CourseValueSelectable(value)) {
            return value;
        }
    }
    return -1;
}

int32_t CanSelectPrevCourse(void)
{
    return SelectableCourseStep(g_CourseIndex, -1) >= 0;
}

int32_t CanSelectNextCourse(void)
{
    return SelectableCourseStep(g_CourseIndex, 1) >= 0;
}

// Disc values carry reverse in bit 2 (5 gives 1, 2 gives 0). Custom values carry it in bit 5 of
// their offset from kFirstCustomCourseValue.
int32_t CourseValueReverse(int32_t value)
{
    if (value > kCourseValueDiscLast) {
        return ((value - kFirstCustomCourseValue) >> 5) & 1;
    }
    return (value >> 2) & 1;
}

int32_t CourseProgressPlace(int32_t value)
{
    // Without a course progress every course reads place 0, which the card draws as no place.
    if (g_CourseProgress == nullptr) {
        return 0;
    }
    return g_CourseProgress->place[RecordCourseIndex(value)];
}

void BrowseToCourse(CourseSelectState *courseSelect, int32_t step, int32_t viewTarget)
{
    // The next value is found before anything changes, so a null state or a missing neighbour
    // leaves every global as it was.
    const int32_t next = SelectableCourseStep(g_CourseIndex, step);
    if (courseSelect == nullptr || next < 0) {
        return;
    }
    PlaySoundCue(kMenuCueBrowse);
    courseSelect->shownCourse = g_CourseIndex;
    courseSelect->settleCounter = 0;
    const int32_t oldTarget = g_MenuViewAngleTarget;
    g_MenuViewAngleTarget = viewTarget;
    g_CourseIndex = next;
    // While pendingCourse is 0 or more, UpdateBrowsing starts no further browse.
    courseSelect->pendingCourse = next;
    // The view's remaining distance to its target carries over, shifted by kViewAngleRest.
    // Example: settled at 500000 and browsing forward gives angle 500000 against target 1000000.
    g_MenuViewAngle = g_MenuViewAngle - oldTarget + kViewAngleRest;
    // The card is pushed one full spin past its target. UpdateAndDrawCourseCard eases it back and
    // swaps in pendingPlace as it passes edge-on.
    courseSelect->cardAngle += kCourseCardAngleSpin - courseSelect->cardAngleTarget;
    courseSelect->pendingPlace = CourseProgressPlace(next);
    MenuWidgetState()->plateDirection = CourseValueReverse(next) != 0 ? 1 : -1;
}

int32_t GetCourseClassHeaderSprite(int32_t series, int32_t classIndex, ClassHeaderSprite *sprite)
{
    if (sprite == nullptr) {
        return 0;
    }
    // The unsigned casts also reject negative indices. A bad index clears the sprite, and a null
    // pointer writes nothing.
    if ((uint32_t)classIndex >= kMenuSpriteClassCount || (uint32_t)series >= kMenuSpriteSeriesCount) {
        *sprite = ClassHeaderSprite{0, 0, 0};
        return 0;
    }
    *sprite = s_classHeaders[series][classIndex];
    return sprite->width != 0;
}

int32_t GetCourseLabelSprites(int32_t course, CourseLabelSprites *sprites)
{
    // A null pointer or an out-of-range course returns 0 and leaves sprites untouched.
    if (sprites == nullptr || (uint32_t)course >= kMenuSpriteCourseCount) {
        return 0;
    }
    *sprites = s_courseLabels[course];
    return 1;
}
