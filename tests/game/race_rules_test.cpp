// The race's small rules, each over a table of cases worked by hand from
// the race's rules: the scene timer, the start, the grand-prix clock, the
// view, the camera button, the wrong-way warning, the pause menu's cursor
// and choices, and the end-of-race frame.
#include "game/menu/pad_state.h"
#include "game/race/race_scene.h"

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

// The timer saturates rather than wrapping: a negative value reads as 0 and steps to 1, and
// INT32_MAX neither normalises nor steps any higher.
TEST(RaceRules, SceneTimerCountsOnFromZeroAndStopsAtTheTop)
{
    struct Case {
        int32_t t, normal, next;
    };
    const Case k_Cases[] = {
        {-5, 0, 1},
        {0, 0, 1},
        {41, 41, 42},
        {INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case &c : k_Cases) {
        EXPECT_EQ(NormalizeRaceSceneTimer(c.t), c.normal) << c.t;
        EXPECT_EQ(NextRaceSceneTimer(c.t), c.next) << c.t;
    }
}

TEST(RaceRules, StartRunsTheIntroToFrame89AndGoesGreenAt211)
{
    struct Case {
        int32_t phase, frame, newPhase, action;
    };
    // Phase 0 asks for the intro camera on every frame up to 89 and moves to phase 1 at frame 90
    // with no action. Phase 1 gives Go only on the step into phase 2 at 211, so a phase already at
    // 2 gets nothing on the same frame. Phases outside 0 and 1, such as 4, pass through unchanged.
    const Case k_Cases[] = {
        {0, 0, 0, kRaceStartIntroCamera},
        {0, 89, 0, kRaceStartIntroCamera},
        {0, 90, 1, kRaceStartNothing},
        {1, 210, 1, kRaceStartNothing},
        {1, 211, 2, kRaceStartGo},
        {2, 211, 2, kRaceStartNothing},
        {4, 500, 4, kRaceStartNothing},
    };
    for (const Case &c : k_Cases) {
        const RaceStartStep step = UpdateRaceStartState(c.phase, c.frame);
        EXPECT_EQ(step.phase, c.newPhase) << c.phase << " at " << c.frame;
        EXPECT_EQ(step.action, c.action) << c.phase << " at " << c.frame;
    }
}

TEST(RaceRules, TheClockRunsOnlyInAGrandPrixRace)
{
    struct Case {
        int32_t remaining, phase, grandPrix, left, expired;
    };
    // The case 1 to 0 shows expiry is reported on the tick that reaches 0, not the one after.
    // INT32_MIN stays put instead of wrapping, and phase 4 keeps subtracting with expired held at
    // 0.
    const Case k_Cases[] = {
        {15000, 1, 1, 15000, 0}, // the countdown does not count
        {15000, 2, 1, 14999, 0},
        {1, 2, 1, 0, 1},         // expires on reaching 0
        {INT32_MIN, 2, 1, INT32_MIN, 1},
        {0, 4, 1, -1, 0},        // still counts after the finish, never expires there
        {15000, 2, 0, 15000, 0}, // time attack and custom races keep it
        {0, 2, 0, 0, 1},         // a time-out that cannot happen, kept
    };
    for (const Case &c : k_Cases) {
        const RaceClockStep step = UpdateRaceClock(c.remaining, c.phase, c.grandPrix);
        EXPECT_EQ(step.remaining, c.left) << c.remaining << " phase " << c.phase;
        EXPECT_EQ(step.expired, c.expired) << c.remaining << " phase " << c.phase;
    }
}

TEST(RaceRules, ViewsAndPhasesChooseTheCamera)
{
    struct Case {
        int32_t phase, retired, view, mode, chosen, finishSection;
    };
    // In phase 2 only views 0 and 2 survive; -1 and 3 fall back to 0. Phase 5 gives the finish
    // mode with finishSection 1 unless the retired flag is set, which forces the normal mode and
    // view 0. Phases 4 and 0 keep the requested view, and phase 0 draws in no mode.
    const Case k_Cases[] = {
        {2, 0, -1, kRaceViewNormal, 0, 0},
        {2, 0, 0, kRaceViewNormal, 0, 0},
        {2, 0, 2, kRaceViewNormal, 2, 0},
        {2, 0, 3, kRaceViewNormal, 0, 0},
        {5, 0, 1, kRaceViewFinish, 1, 1},
        {5, 1, 2, kRaceViewNormal, 0, 0}, // retired: the normal camera, in-car
        {4, 0, 1, kRaceViewNormal, 1, 0},
        {0, 0, 1, kRaceViewNone, 1, 0},
    };
    for (const Case &c : k_Cases) {
        const RaceViewChoice v = SelectRaceView(c.phase, c.retired, c.view);
        EXPECT_EQ(v.mode, c.mode) << c.phase << "/" << c.retired << "/" << c.view;
        EXPECT_EQ(v.view, c.chosen) << c.phase << "/" << c.retired << "/" << c.view;
        EXPECT_EQ(v.finishSection, c.finishSection) << c.phase << "/" << c.retired << "/" << c.view;
    }
    // Of the phases tried, toggling is allowed in 2 and 3 only.
    EXPECT_TRUE(CanToggleRaceCamera(2));
    EXPECT_TRUE(CanToggleRaceCamera(3));
    EXPECT_FALSE(CanToggleRaceCamera(1));
    EXPECT_FALSE(CanToggleRaceCamera(4));
    // Looking behind needs all three at once: the 0x4000 bit, phase 2, and a third argument of 1.
    // Dropping any one turns it off.
    EXPECT_TRUE(RaceLookBehindActive(0x4000, 2, 1));
    EXPECT_FALSE(RaceLookBehindActive(0x4000, 2, 0));
    EXPECT_FALSE(RaceLookBehindActive(0x1000, 2, 1));
    EXPECT_FALSE(RaceLookBehindActive(0x4000, 4, 1));
}

TEST(RaceRules, TheCameraButtonComesFromThePadsHalfOfTheMapping)
{
    // Each slot gets its own bit: digital[i] is bit i and torvane[i] is bit i + 8. A returned mask
    // therefore names exactly the half and slot that were read.
    PadButtonMapping mapping = {};
    for (int i = 0; i < kPadMappingSlotCount; i++) {
        mapping.digital[i] = (uint16_t)(1u << i);
        mapping.torvane[i] = (uint16_t)(0x100u << i);
    }
    // With 0x41 the digital half is read at slot 6; 0x23 reads torvane's slot 6 instead. A null
    // mapping gives 0 for either.
    EXPECT_EQ(RaceCameraButtonMask(0x41, &mapping), 0x0040); // digital[6]
    EXPECT_EQ(RaceCameraButtonMask(0x23, &mapping), 0x4000); // torvane[6], entry 14
    EXPECT_EQ(RaceCameraButtonMask(0x41, nullptr), 0);
    EXPECT_EQ(RaceCameraButtonMask(0x23, nullptr), 0);
}

TEST(RaceRules, PausingNeedsARunningRace)
{
    // The range -1..8 runs past both ends of the pausable phases, so only 1 and 2 may return 1.
    // Device loss pauses only with the second argument 0 and the third 1.
    for (int32_t phase = -1; phase <= 8; phase++) {
        const int32_t runs = phase == 1 || phase == 2;
        EXPECT_EQ(CanPauseRace(phase), runs) << phase;
        EXPECT_EQ(ShouldPauseForDrivingDeviceLoss(phase, 0, 1), runs) << phase;
        EXPECT_EQ(ShouldPauseForDrivingDeviceLoss(phase, 1, 1), 0) << phase;
        EXPECT_EQ(ShouldPauseForDrivingDeviceLoss(phase, 0, 0), 0) << phase;
    }
    // The grand-prix menu's last row is 2, one fewer than the other menu's 3. MoveRacePauseCursor
    // clamps to these rows.
    EXPECT_EQ(LastRacePauseOption(1), 2);
    EXPECT_EQ(LastRacePauseOption(0), 3);
}

TEST(RaceRules, WrongWayWarningOver200Frames)
{
    // Wrong way from frame 0 in phase 2; the scene frame is 2 f + 246, so
    // its low byte is 0 at f = 5 (before the warning) and f = 133.
    struct Check {
        int32_t f, timer, draw, cue;
    };
    // The timer climbs 1 a frame and the warning shows from timer 10 (f = 9). After 80 it drops
    // back to 10, not 0, so the warning stays up in a 71-frame cycle. For example, f = 80 gives
    // 10, f = 150 gives 80, f = 151 gives 10 again, and f = 199 gives 10 + 48 = 58.
    const Check k_Checks[] = {
        {0, 1, 0, 0},    {5, 6, 0, 0},    {8, 9, 0, 0},    {9, 10, 1, 0},   {79, 80, 1, 0},
        {80, 10, 1, 0},  {81, 11, 1, 0},  {133, 63, 1, 1}, {134, 64, 1, 0}, {150, 80, 1, 0},
        {151, 10, 1, 0}, {199, 58, 1, 0},
    };
    int32_t timer = 0;
    int32_t cues = 0;
    size_t next = 0;
    for (int32_t f = 0; f < 200; f++) {
        // The arguments are the timer carried from the last step, the wrong-way flag, phase 2, and
        // the scene frame 2 f + 246.
        const WrongWayStep step = UpdateWrongWayState(timer, 1, 2, 2 * f + 246);
        timer = step.timer;
        cues += step.cue;
        // Every frame, draw must agree with WrongWayWarningVisible on the returned timer, not only
        // on the checked frames.
        EXPECT_EQ(step.draw, WrongWayWarningVisible(step.timer)) << f;
        // Checks are listed in rising f, so one index walks them as the loop passes each frame.
        if (next < sizeof(k_Checks) / sizeof(k_Checks[0]) && k_Checks[next].f == f) {
            EXPECT_EQ(step.timer, k_Checks[next].timer) << f;
            EXPECT_EQ(step.draw, k_Checks[next].draw) << f;
            EXPECT_EQ(step.cue, k_Checks[next].cue) << f;
            next++;
        }
    }
    // This confirms every check row was reached, so a mistyped f cannot be skipped silently.
    EXPECT_EQ(next, sizeof(k_Checks) / sizeof(k_Checks[0]));
    // Frame 5 also has a zero low byte, but the timer is only 6 and the warning is not drawn. That
    // leaves f = 133 as the single cue.
    EXPECT_EQ(cues, 1);
    // Going the right way, or a finished race, resets it; a negative timer
    // counts on from 0.
    const WrongWayStep right = UpdateWrongWayState(40, 0, 2, 256);
    EXPECT_EQ(right.timer, 0);
    EXPECT_EQ(right.draw, 0);
    EXPECT_EQ(right.cue, 0);
    const WrongWayStep finished = UpdateWrongWayState(40, 1, 4, 256);
    EXPECT_EQ(finished.timer, 0);
    EXPECT_EQ(finished.draw, 0);
    // A timer of -7 is taken as 0 before the step, so it comes out as 1.
    EXPECT_EQ(UpdateWrongWayState(-7, 1, 2, 1).timer, 1);
}

TEST(RaceRules, PauseCursorMovesWithoutWrapping)
{
    const uint16_t up = 0x1000, down = 0x4000;
    struct Case {
        int32_t grandPrix;
        uint16_t pressed;
        int32_t cursor, moved, steps;
    };
    // Up is applied before down. From row 2 with both pressed, the cursor goes up to 1, then down
    // to 2, in 2 steps; with down first, down would be blocked and the result would be row 1 in 1
    // step. An out-of-range cursor is clamped into the mode's rows first, and that clamp does not
    // count as a step. From 5 in the other menu, up gives 3, then 2, with 1 step.
    const Case k_Cases[] = {
        {1, up, 1, 0, 1},
        {1, up, 0, 0, 0},
        {1, down, 1, 2, 1},
        {1, down, 2, 2, 0},
        {0, down, 2, 3, 1},
        {0, down, 3, 3, 0},
        {1, up | down, 1, 1, 2},
        {1, up | down, 2, 2, 2},
        {0, up | down, 0, 1, 1},
        {1, 0, 5, 2, 0},    // brought back to the last row
        {1, up, 5, 1, 1},   // and one higher
        {1, down, 5, 2, 0},
        {0, up, 5, 2, 1},
        {1, down, -1, 1, 1},
        {1, up, -1, 0, 0},
        {0, 0, -1, 0, 0},
    };
    for (const Case &c : k_Cases) {
        const RaceCursorStep step = MoveRacePauseCursor(c.pressed, c.cursor, c.grandPrix);
        EXPECT_EQ(step.cursor, c.moved) << c.grandPrix << " " << c.pressed << " from " << c.cursor;
        EXPECT_EQ(step.steps, c.steps) << c.grandPrix << " " << c.pressed << " from " << c.cursor;
    }
}

TEST(RaceRules, PauseToggleChoosesTheRowsAction)
{
    // Rows -1..4 of each mode, as the pause menu lists them.
    const int32_t grandPrixRows[2][6] = {
        {kRacePauseResume, kRacePauseResume, kRacePauseQuit, kRacePauseForceFeedback, kRacePauseResume,
         kRacePauseResume}, // phase 1
        {kRacePauseResume, kRacePauseResume, kRacePauseRetire, kRacePauseForceFeedback, kRacePauseResume,
         kRacePauseResume}, // phase 2
    };
    const int32_t otherRows[6] = {kRacePauseResume, kRacePauseResume,        kRacePauseRestart,
                                  kRacePauseQuit,   kRacePauseForceFeedback, kRacePauseResume};
    for (int32_t grandPrix = 0; grandPrix <= 1; grandPrix++) {
        for (int32_t phase = 1; phase <= 2; phase++) {
            for (int32_t row = -1; row <= 4; row++) {
                // Adding 1 to the row maps -1..4 onto indexes 0..5, and phase - 1 picks the
                // grand-prix table.
                const int32_t action = grandPrix ? grandPrixRows[phase - 1][row + 1] : otherRows[row + 1];
                SCOPED_TRACE(testing::Message() << "grand prix " << grandPrix << " phase " << phase << " row " << row);
                // With the second argument 1 a decision is made and the menu closes, except on the
                // force-feedback row, which keeps paused at 1. A 1 in the fourth argument holds
                // everything at paused with no action. With the second argument 0 the menu opens.
                // A 0 in the third argument decides nothing.
                const RacePauseDecision d = DecideRacePauseToggle(phase, 1, 1, 0, grandPrix, row);
                EXPECT_EQ(d.decided, 1);
                EXPECT_EQ(d.action, action);
                EXPECT_EQ(d.paused, action == kRacePauseForceFeedback ? 1 : 0);
                const RacePauseDecision held = DecideRacePauseToggle(phase, 1, 1, 1, grandPrix, row);
                EXPECT_EQ(held.decided, 0);
                EXPECT_EQ(held.paused, 1);
                EXPECT_EQ(held.action, kRacePauseNone);
                const RacePauseDecision open = DecideRacePauseToggle(phase, 0, 1, 0, grandPrix, row);
                EXPECT_EQ(open.decided, 1);
                EXPECT_EQ(open.paused, 1);
                EXPECT_EQ(open.action, kRacePauseOpen);
                EXPECT_EQ(DecideRacePauseToggle(phase, 0, 1, 1, grandPrix, row).decided, 0);
                EXPECT_EQ(DecideRacePauseToggle(phase, 1, 0, 0, grandPrix, row).decided, 0);
            }
        }
    }
    // Outside phases 1 and 2 no toggle is decided, whether opening or closing.
    for (int32_t phase : {0, 4, 5, 7}) {
        EXPECT_EQ(DecideRacePauseToggle(phase, 0, 1, 0, 0, 0).decided, 0) << phase;
        EXPECT_EQ(DecideRacePauseToggle(phase, 1, 1, 0, 0, 0).decided, 0) << phase;
    }
}

TEST(RaceRules, EndOfRaceFrameByModeAndFade)
{
    enum Mode { kGrandPrixRetries, kGrandPrixNoRetries, kTimeAttack, kCustom };
    struct Case {
        int32_t phase;
        Mode mode;
        int32_t f;
        RaceEndFrame expected;
    };
    // Phase 7 in any mode, and phase 5 in a custom race, skip the banner: they go straight to
    // scene 6 and do not advance the fade.
    const RaceEndFrame menus = {kRaceEndBannerNone, 0, 6, 0, 0, 0};
    const Case k_Cases[] = {
        // Lost with retries: the caption at 2f, out to the lost-race screen after 125.
        {5, kGrandPrixRetries, 0, {kRaceEndLostCaption, 0, -1, 1, 0, 1}},
        {5, kGrandPrixRetries, 10, {kRaceEndLostCaption, 20, -1, 1, 0, 1}},
        {5, kGrandPrixRetries, 21, {kRaceEndLostCaption, 42, -1, 1, 0, 1}},
        {5, kGrandPrixRetries, 101, {kRaceEndLostCaption, 202, -1, 1, 0, 1}},
        {5, kGrandPrixRetries, 126, {kRaceEndLostCaption, 252, 13, 1, 0, 1}},
        // Otherwise the banner at 3f - 60 from 21 on, music at 10, out after 100.
        {5, kGrandPrixNoRetries, 0, {kRaceEndBanner, -60, -1, 0, 0, 1}},
        {5, kGrandPrixNoRetries, 10, {kRaceEndBanner, -30, -1, 0, 1, 1}},
        {5, kGrandPrixNoRetries, 21, {kRaceEndBanner, 3, -1, 1, 0, 1}},
        {5, kGrandPrixNoRetries, 101, {kRaceEndBanner, 243, 15, 1, 0, 1}},
        {5, kGrandPrixNoRetries, 126, {kRaceEndBanner, 318, 15, 1, 0, 1}},
        {5, kTimeAttack, 0, {kRaceEndBanner, -60, -1, 0, 0, 1}},
        {5, kTimeAttack, 10, {kRaceEndBanner, -30, -1, 0, 1, 1}},
        {5, kTimeAttack, 21, {kRaceEndBanner, 3, -1, 1, 0, 1}},
        {5, kTimeAttack, 101, {kRaceEndBanner, 243, 15, 1, 0, 1}},
        {5, kTimeAttack, 126, {kRaceEndBanner, 318, 15, 1, 0, 1}},
        {5, kTimeAttack, INT32_MAX, {kRaceEndBanner, INT32_MAX, 15, 1, 0, 1}},
        {5, kCustom, 0, menus},
        {5, kCustom, 101, menus},
        {7, kGrandPrixRetries, 0, menus},
        {7, kGrandPrixNoRetries, 10, menus},
        {7, kTimeAttack, 21, menus},
        {7, kCustom, 126, menus},
        {4, kTimeAttack, 50, {kRaceEndBannerNone, 0, -1, 0, 0, 0}},
        {2, kGrandPrixRetries, 50, {kRaceEndBannerNone, 0, -1, 0, 0, 0}},
    };
    for (const Case &c : k_Cases) {
        const int32_t grandPrix = c.mode == kGrandPrixRetries || c.mode == kGrandPrixNoRetries;
        // Three retries stand in for "retries left". Zero retries sends a grand-prix round down
        // the banner path like time attack.
        const int32_t retries = c.mode == kGrandPrixRetries ? 3 : 0;
        const RaceEndFrame e = BuildRaceEndFrame(c.phase, grandPrix, retries, c.f, c.mode == kCustom);
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " mode " << c.mode << " f " << c.f);
        EXPECT_EQ(e.banner, c.expected.banner);
        EXPECT_EQ(e.level, c.expected.level);
        EXPECT_EQ(e.exitScene, c.expected.exitScene);
        EXPECT_EQ(e.draw, c.expected.draw);
        EXPECT_EQ(e.cdTrack15, c.expected.cdTrack15);
        EXPECT_EQ(e.advanceFade, c.expected.advanceFade);
    }
}

TEST(RaceRules, RivalCueGateOpensInsideTheLapWindow)
{
    // Lap 0x10000: the window is 0x7001..0xCFFF.
    struct Case {
        int16_t gate;
        int32_t position, wrongWay;
        int16_t result;
    };
    // Gate 0 opens to 1 inside the window. Gate 1 falls back to 0 outside it. Gate 2 becomes 1
    // inside and stays 2 outside. A wrongWay of 10 forces 0 from any gate, while 9 leaves the gate
    // alone.
    const Case k_Cases[] = {
        {0, 0x7000, 0, 0},  {0, 0x7001, 0, 1}, {2, 0x8000, 0, 1}, {1, 0xCFFF, 0, 1}, {1, 0xD000, 0, 0},
        {2, 0xD000, 0, 2},  {2, 0x100, 0, 2},  {1, 0x100, 0, 0},  {1, 0x8000, 9, 1}, {1, 0x8000, 10, 0},
        {2, 0x100, 10, 0},
    };
    for (const Case &c : k_Cases) {
        EXPECT_EQ(UpdateRivalCueGate(c.gate, c.position, 0x10000, c.wrongWay), c.result)
            << c.gate << " at " << c.position << " wrong way " << c.wrongWay;
    }
}

TEST(RaceRules, SectorEndsAreWholeThirds)
{
    int32_t ends[3];
    // The first two ends truncate (10000 / 3 gives 3333, twice that gives 6666). The last end
    // equals the length itself, so no rounding is lost at the line.
    BuildRaceSectorEnds(10000, ends);
    EXPECT_EQ(ends[0], 3333);
    EXPECT_EQ(ends[1], 6666);
    EXPECT_EQ(ends[2], 10000);
}

} // namespace
