// The course scenery on the builder's oval: which kinds a course and class
// show and which of them move, the boards' models, the spinners, the
// shuttles' timeline, the start-grid object and the track scene's set-up.
// Expected models and positions are worked by hand from the placement
// tables; random draws from the generator's rule (seed x 1103515245 +
// 12345, bits 16..30): from seed 1 they are 16838, 5758.
#include "game/track/track_texture_swap.h"
#include "tests/game/scenery_fixture.h"

#include <string.h>
#include <utility>
#include <vector>

namespace {

using namespace zvtest;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

constexpr uint32_t kSeedAfterOneDraw = 1103527590u; // from seed 1
constexpr uint32_t kSeedAfterTwoDraws = 2524885223u;

// Timer 4: board frame 1, no re-roll, no spinner rate change. Boards (no
// place shown, variant 0) draw 25 and 7; the spinner 62; the shuttle 63 on
// course 1 and 60 on course 2; the static object 57; the high-class 63.
TEST_F(SceneryTest, CoursesAndClassesShowTheirKindsAndHoldThemStill)
{
    const Pairs boards = {{32, 25}, {33, 7}}, raisedBoards = {{32, 25}, {33, 7}, {34, 25}, {35, 7}};
    const Pairs spinner = {{256, 62}}, spinners = {{257, 62}, {258, 62}, {259, 62}};
    const auto join = [](std::initializer_list<Pairs> parts) {
        Pairs out;
        for (const Pairs &p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    const Pairs high = {{1, 63}}, fixed = {{0, 57}}, shuttle = {{272, 63}}, shuttles = {{272, 60}, {273, 60}};
    struct Row {
        int32_t classIndex, type;
        Pairs submitted;
        bool moves; // spinners or shuttles advance with update 1
    };
    const Row rows[] = {
        {0, 0, join({boards, spinner, fixed}), true},
        {1, 0, join({boards, spinner, fixed}), true},
        {2, 0, join({boards, spinner, fixed}), true},
        {3, 0, join({boards, spinner, fixed}), true},
        {4, 0, join({boards, spinner, high, fixed}), true},
        {5, 0, join({spinner, high, fixed}), false},
        {6, 0, join({boards, spinner, high, fixed}), true},
        {-1, 0, join({boards, spinner, fixed}), true},
        {0, 1, join({boards, shuttle, fixed}), true},
        {1, 1, join({boards, shuttle, fixed}), true},
        {2, 1, join({boards, spinners, shuttle, fixed}), true},
        {3, 1, join({boards, spinners, shuttle, fixed}), true},
        {4, 1, join({boards, spinners, shuttle, fixed}), true},
        {5, 1, join({spinners, shuttle, fixed}), false},
        {6, 1, join({boards, spinners, shuttle, fixed}), true},
        {-1, 1, join({boards, shuttle, fixed}), true},
        {0, 2, join({boards, shuttles, fixed}), true},
        {4, 2, join({boards, shuttles, fixed}), true},
        {5, 2, join({shuttles, fixed}), false},
        {6, 2, join({boards, shuttles, fixed}), true},
        {-1, 2, join({boards, shuttles, fixed}), true},
        {0, 3, join({raisedBoards, fixed}), false},
        {5, 3, fixed, false},
        {6, 3, join({raisedBoards, fixed}), false},
        {-1, 3, join({raisedBoards, fixed}), false},
    };
    for (const Row &row : rows) {
        for (int32_t update = 0; update < 2; update++) {
            ResetScenery();
            g_GrandPrixClass = row.classIndex;
            g_CourseIndex = row.type;
            InitShuttleScenery();
            const ShuttleScenery before[2] = {g_ShuttleScenery[0], g_ShuttleScenery[1]};
            DrawCourseScenery(row.type, 4, update);
            SCOPED_TRACE(testing::Message() << "class " << row.classIndex << " type " << row.type << " update "
                                            << update);
            EXPECT_EQ(Submitted(), row.submitted);
            const bool spun = g_SpinningSceneryAngle[0] != 0 || g_SpinningSceneryAngle[1] != 64;
            const bool travelled = g_ShuttleScenery[0].travel != before[0].travel ||
                                   g_ShuttleScenery[1].travel != before[1].travel;
            EXPECT_EQ(spun || travelled, update == 1 && row.moves);
            if (row.type == 3) {
                EXPECT_EQ(MovingObjects().back().z, 11940 + 20480);
            }
        }
    }
}

// First models by board frame f for board states 0..3, with variant v the
// second is 7 + v without a place and 4 + v with one.
TEST_F(SceneryTest, BoardsCycleTheirModelsByStateFrameAndVariant)
{
    const int32_t first[4][16] = {
        {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39},
        {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 1, 1, 1},
        {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 2, 2, 2},
        {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 3, 3, 3},
    };
    for (int16_t s = 0; s < 4; s++) {
        for (int32_t f = 0; f < 16; f++) {
            for (int16_t v = 0; v < 3; v++) {
                ClearFrame();
                g_SceneryAnimation = {s, v, 0};
                const int32_t timer = 4 * f + 1 + 64 * (v + 1); // never a multiple of 64
                DrawAnimatedScenery(timer, 0);
                const int32_t second = (s == 0 ? 7 : 4) + v;
                EXPECT_EQ(Submitted(), (Pairs{{32, first[s][f]}, {33, second}})) << s << " " << f << " " << v;
                EXPECT_EQ(Drawn(1), (std::vector<int32_t>{first[s][f], second}));
                EXPECT_EQ(g_RenderState.objectFlags, ((timer >> 3) & 3) * 0x10000);
            }
        }
    }
    // The second board, its overlays 34 and 35; the presentation's 48..51
    // with the replay look (10 + f, 4 + v) or without (24 + f, 7 + v).
    ClearFrame();
    g_SceneryAnimation = {2, 1, 2};
    DrawAnimatedScenery(53, 1); // f 13
    DrawPresentationAnimatedScenery(53, 0, 1, 0);
    DrawPresentationAnimatedScenery(53, 1, 0, 0);
    EXPECT_EQ(Submitted(), (Pairs{{34, 2}, {35, 5}, {48, 23}, {49, 6}, {50, 37}, {51, 9}}));
    EXPECT_EQ(MovingObjects()[0].x, 20717);
    EXPECT_EQ(MovingObjects()[0].z, 10467);
    // Raised: course 3 moves the boards 20480 along z.
    ClearFrame();
    g_CourseIndex = 3;
    DrawAnimatedScenery(5, 0);
    ASSERT_EQ(MovingObjects().size(), 2u);
    EXPECT_EQ(MovingObjects()[0].z, 11857 + 20480);
    EXPECT_EQ(MovingObjects()[1].z, 11857 + 20480);
}

// The presentation wrapper gives its boards the replay look in the replay
// (scene 17) alone, and draws them only when asked to. Timer 53 (board
// frame 13), presentation variant 2: the replay look is 10 + 13 and 4 + 2,
// any other scene's 24 + 13 and 7 + 2; course 3 has the second board too.
TEST_F(SceneryTest, PresentationBoardsTakeTheReplayLookInTheReplayOnly)
{
    const struct {
        const char *name;
        int32_t scene, course, withAnimated;
        Pairs boards;
    } cases[] = {
        {"replay", 17, 0, 1, {{48, 23}, {49, 6}}},
        {"race", 12, 0, 1, {{48, 37}, {49, 9}}},
        {"attract track scene", 29, 0, 1, {{48, 37}, {49, 9}}},
        {"replay, course 3", 17, 3, 1, {{48, 23}, {49, 6}, {50, 23}, {51, 6}}},
        {"replay without the animated kinds", 17, 0, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClearFrame();
        g_SceneId = c.scene;
        g_CourseIndex = c.course;
        g_SceneryAnimation = {2, 1, 2};
        DrawPresentationCourseScenery(53, 0, c.withAnimated);
        Pairs boards;
        for (const auto &submitted : Submitted()) {
            if (submitted.first >= 48 && submitted.first <= 51) {
                boards.push_back(submitted);
            }
        }
        EXPECT_EQ(boards, c.boards);
    }
}

// At a multiple of 64 the board takes the player's place (0 above 3) and
// rolls its variant with one draw, but only once the class and the cell
// let it draw; the mirror pass rolls again; a paused race does not.
TEST_F(SceneryTest, BoardsRerollWithOneDrawAfterTheirChecks)
{
    struct Row {
        const char *name;
        int32_t classIndex, paused, grandPrix, index;
        uint32_t mask;
        int16_t position;
        uint32_t seedAfter;
        SceneryAnimation after;
        bool drawn;
    };
    const Row rows[] = {
        {"second place", 0, 0, 1, 0, 0xFFFFFFFFu, 2, kSeedAfterOneDraw, {2, 2, 0}, true},
        {"fifth place shows none", 0, 0, 1, 0, 0xFFFFFFFFu, 5, kSeedAfterOneDraw, {0, 2, 0}, true},
        {"outside the grand prix it still rolls", 0, 0, 0, 0, 0xFFFFFFFFu, 1, kSeedAfterOneDraw, {1, 2, 0}, false},
        {"class 5", 5, 0, 1, 0, 0xFFFFFFFFu, 2, 1, {3, 1, 0}, false},
        {"cell not seen", 0, 0, 1, 0, 0, 2, 1, {3, 1, 0}, false},
        {"paused", 0, 1, 1, 0, 0xFFFFFFFFu, 2, 1, {3, 1, 0}, true},
        {"no third board", 0, 0, 1, 2, 0xFFFFFFFFu, 2, 1, {3, 1, 0}, false},
    };
    for (const Row &row : rows) {
        ResetScenery();
        SetMask(row.mask);
        g_GrandPrixClass = row.classIndex;
        g_RacePaused = row.paused;
        g_GrandPrixMode = (int16_t)row.grandPrix;
        g_PlayerCar.racePosition = row.position;
        g_SceneryAnimation = {3, 1, 0};
        g_RandomSeed = 1;
        DrawAnimatedScenery(128, row.index);
        EXPECT_EQ(g_RandomSeed, row.seedAfter) << row.name;
        EXPECT_EQ(g_SceneryAnimation.boardState, row.after.boardState) << row.name;
        EXPECT_EQ(g_SceneryAnimation.raceVariant, row.after.raceVariant) << row.name;
        EXPECT_EQ(!Submitted().empty(), row.drawn) << row.name;
    }
    // The race draws the boards and then the mirror pass does again with
    // update 0: two draws on a frame that is a multiple of 64.
    ResetScenery();
    g_RandomSeed = 1;
    DrawCourseScenery(0, 64, 1);
    DrawCourseScenery(0, 64, 0);
    EXPECT_EQ(g_RandomSeed, kSeedAfterTwoDraws);
    // The presentation rolls its own variant, only when asked.
    ResetScenery();
    g_RandomSeed = 1;
    DrawPresentationAnimatedScenery(64, 0, 0, 0);
    EXPECT_EQ(g_RandomSeed, 1u);
    DrawPresentationAnimatedScenery(64, 0, 0, 1);
    EXPECT_EQ(g_RandomSeed, kSeedAfterOneDraw);
    EXPECT_EQ(g_SceneryAnimation.presentationVariant, 2);
    EXPECT_EQ(g_SceneryAnimation.raceVariant, 0);
}

TEST_F(SceneryTest, SpinnersTurnByTheirRatesAndRerollThemEvery512Frames)
{
    g_CourseIndex = 1;
    g_GrandPrixClass = 2;
    for (int32_t timer = 1; timer <= 3; timer++) {
        DrawSpinningScenery(timer, 1);
    }
    const int16_t turned[4] = {0, 64 + 192, 128 + 192, 256 + 192};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(g_SpinningSceneryAngle[i], turned[i]) << i;
    }
    // Type 0 turns spinner 0 alone at rate 0; angles wrap at a turn.
    g_CourseIndex = 0;
    g_SpinningSceneryAngle[0] = 4090;
    DrawSpinningScenery(5, 1);
    EXPECT_EQ(g_SpinningSceneryAngle[0], 4090 + 32 - 4096);
    EXPECT_EQ(g_SpinningSceneryAngle[1], turned[1]);
    // Without update the angles are only masked.
    g_CourseIndex = 1;
    g_SpinningSceneryAngle[1] = 5000;
    DrawSpinningScenery(6, 0);
    EXPECT_EQ(g_SpinningSceneryAngle[1], 5000 - 4096);
    EXPECT_EQ(g_SpinningSceneryAngle[2], turned[2]);
    // Timer 512 with update: the angles first, then two draws for the rates.
    g_RandomSeed = 1;
    DrawSpinningScenery(1024, 0);
    EXPECT_EQ(g_RandomSeed, 1u);
    DrawSpinningScenery(512, 1);
    EXPECT_EQ(g_SpinningSceneryAngle[2], turned[2] + 64);
    EXPECT_EQ(g_SpinningSceneryRate[0], 16838 & 31);
    EXPECT_EQ(g_SpinningSceneryRate[1], 5758 & 63);
    EXPECT_EQ(g_RandomSeed, kSeedAfterTwoDraws);
    // Fog 1, no visibility test, depth-cued; model 62 needs 63 models.
    ClearFrame();
    SetMask(0);
    DrawSpinningScenery(7, 0);
    EXPECT_EQ(Submitted(), (Pairs{{257, 62}, {258, 62}, {259, 62}}));
    EXPECT_TRUE(Fogged(MovingObjects()[0]));
    ASSERT_EQ(g_RecordedScopes.size(), 3u);
    EXPECT_EQ(g_RecordedScopes[0].courseFlag, 1);
    const int32_t models = g_CourseModelCount;
    for (const auto &[count, model] : {std::pair<int32_t, int32_t>{63, 62}, {62, 1}, {2, 1}, {1, -1}}) {
        ClearFrame();
        g_CourseModelCount = count;
        DrawSpinningScenery(7, 0);
        EXPECT_EQ(Submitted(), model < 0 ? Pairs{} : (Pairs{{257, model}, {258, model}, {259, model}})) << count;
        EXPECT_EQ(Drawn(1), model < 0 ? std::vector<int32_t>{} : std::vector<int32_t>(3, model)) << count;
    }
    g_CourseModelCount = models;
}

// Path set 0: (20908, 3188, 37947) to (27399, 250, 34015) over 628 frames,
// 300 frames of rest at each end. The k-th update after the set-up runs
// with travel k - 1 (the set-up's dwell is already at its maximum).
TEST_F(SceneryTest, ShuttlesRestTravelAndTurnBack)
{
    InitShuttleScenery();
    const ShuttleScenery &s = g_ShuttleScenery[0];
    EXPECT_EQ(s.pathSet, 0);
    EXPECT_EQ(s.dwell, 300);
    EXPECT_EQ(s.yaw, 3736);
    EXPECT_EQ(s.roll, -240);
    struct Step {
        int32_t updates; // since the set-up
        int32_t x, y, z, travel, dwell, direction;
    };
    // Travel 314: (314 x from + 314 x to) / 628 per axis, rounded toward
    // zero: x 48307 / 2 = 24153, y 1719, z 35981. Travel 1 on the way back:
    // (627 x 27399 + 20908) / 628 = 27388 (27388.66), y (627 x 250 + 3188)
    // / 628 = 254 (254.67), z (627 x 34015 + 37947) / 628 = 34021 (34021.26).
    const Step steps[] = {
        {1, 20908, 3188, 37947, 1, 300, 0},
        {315, 24153, 1719, 35981, 315, 300, 0},
        {629, 27399, 250, 34015, 0, 0, 1},
        {929, 27399, 250, 34015, 0, 300, 1},
        {930, 27399, 250, 34015, 1, 300, 1},
        {931, 27388, 254, 34021, 2, 300, 1},
    };
    int32_t done = 0;
    for (const Step &step : steps) {
        for (; done < step.updates; done++) {
            UpdateShuttleScenery(0);
        }
        EXPECT_EQ(s.x, step.x) << step.updates;
        EXPECT_EQ(s.y, step.y) << step.updates;
        EXPECT_EQ(s.z, step.z) << step.updates;
        EXPECT_EQ(s.travel, step.travel) << step.updates;
        EXPECT_EQ(s.dwell, step.dwell) << step.updates;
        EXPECT_EQ(s.direction, step.direction) << step.updates;
    }
    // A negative travel count restarts at the current end.
    g_ShuttleScenery[0].travel = -50;
    UpdateShuttleScenery(0);
    EXPECT_EQ(s.x, 27399);
    EXPECT_EQ(s.travel, 1);
    // Guards: no third shuttle, a path set or direction out of range.
    const ShuttleScenery kept = s;
    for (int32_t index : {2, -1}) {
        UpdateShuttleScenery(index);
        DrawShuttleScenery(index);
    }
    g_ShuttleScenery[0].pathSet = 3;
    UpdateShuttleScenery(0);
    g_ShuttleScenery[0].pathSet = -1;
    UpdateShuttleScenery(0);
    g_ShuttleScenery[0].pathSet = 0;
    g_ShuttleScenery[0].direction = 2;
    UpdateShuttleScenery(0);
    g_ShuttleScenery[0].direction = 1;
    EXPECT_EQ(memcmp(&s, &kept, sizeof(kept)), 0);
    EXPECT_TRUE(Submitted().empty());
}

// Course 2 (and 6) puts shuttle 0 on set 1 and shuttle 1 on set 2; every
// other course moves shuttle 0 to set 0 and leaves shuttle 1 as it was.
// Course 2 shows its shuttles even in cells not seen.
TEST_F(SceneryTest, ShuttlesTakeTheirCoursesPathSetsAndVisibility)
{
    for (int32_t course : {2, 6, 0, 1, 3, 10}) {
        ResetScenery();
        g_ShuttleScenery[1].pathSet = 7;
        g_ShuttleScenery[1].x = -3;
        g_CourseIndex = course;
        InitShuttleScenery();
        const bool twin = course == 2 || course == 6;
        EXPECT_EQ(g_ShuttleScenery[0].pathSet, twin ? 1 : 0) << course;
        EXPECT_EQ(g_ShuttleScenery[0].x, twin ? 6934 : 20908) << course;
        EXPECT_EQ(g_ShuttleScenery[1].pathSet, twin ? 2 : 7) << course;
        EXPECT_EQ(g_ShuttleScenery[1].x, twin ? 9762 : -3) << course;
        EXPECT_EQ(g_ShuttleScenery[1].dwell, twin ? 128 : 0) << course;
    }
    struct Row {
        int32_t course;
        uint32_t mask;
        int32_t model;
        bool drawn;
    };
    const Row rows[] = {
        {2, 0, 60, true}, {6, 0, 60, false}, {1, 0, 63, false}, {1, 0xFFFFFFFFu, 63, true}, {10, 0xFFFFFFFFu, 63, true},
    };
    for (const Row &row : rows) {
        ResetScenery();
        g_CourseIndex = row.course;
        InitShuttleScenery();
        SetMask(row.mask);
        g_RenderState.objectFlags = 0x30000;
        DrawShuttleScenery(0);
        EXPECT_EQ(Submitted(), (Pairs{{272, row.model}})) << row.course;
        EXPECT_EQ(Drawn(1), row.drawn ? std::vector<int32_t>{row.model} : std::vector<int32_t>{}) << row.course;
        EXPECT_EQ(g_RenderState.objectFlags, row.drawn ? 0 : 0x30000) << row.course;
    }
}

// Shown from frame 81; from frame 91 it moves one step of its direction
// every 45 frames and its model cycles every 3 frames through 15.
TEST_F(SceneryTest, TheStartGridObjectDrivesOffDuringTheCountdown)
{
    struct Row {
        int32_t series, timer, model, x, y, z; // model -1: nothing
    };
    const Row rows[] = {
        {0, 80, -1, 0, 0, 0},
        {0, 81, 40, 46685, 6002, 12495},
        {0, 90, 40, 46685, 6002, 12495},
        {0, 91, 40, 46685, 6002, 12495},
        {0, 100, 43, 46685, 6002, 12495},
        {0, 135, 40, 46757, 6002, 12499},
        {0, 136, 40, 46757, 6002, 12499},
        {0, 142, 42, 46757, 6002, 12499},
        {0, 180, 40, 46829, 6002, 12503},
        {1, 80, -1, 0, 0, 0},
        {1, 81, 40, 39567, 5774, 11986},
        {1, 135, 40, 39499, 5774, 11972},
        {1, 180, 40, 39431, 5774, 11958},
    };
    for (const Row &row : rows) {
        for (int16_t phase : {0, 1, 2}) {
            ClearFrame();
            g_RaceSeries = row.series;
            g_RacePhase = phase;
            DrawStartGridScenery(row.timer);
            if (row.model < 0 || phase == 2) {
                EXPECT_TRUE(MovingObjects().empty()) << row.timer;
                EXPECT_TRUE(Drawn(1).empty());
                continue;
            }
            ASSERT_EQ(MovingObjects().size(), 1u) << row.timer;
            const Moving r = MovingObjects()[0];
            EXPECT_EQ(r.depthBias, -2048.0f) << "the start-grid object";
            EXPECT_EQ((Pairs{{r.n, r.model}}), (Pairs{{2, row.model}})) << row.timer;
            EXPECT_EQ(r.x, row.x) << row.series << " " << row.timer;
            EXPECT_EQ(r.y, row.y) << row.series << " " << row.timer;
            EXPECT_EQ(r.z, row.z) << row.series << " " << row.timer;
            EXPECT_EQ(Drawn(1), std::vector<int32_t>{row.model});
            // World = Y(yaw): cosine on the diagonal, sine off it (negated
            // in render axes).
            const int32_t yaw = row.series ? 5078 : 2926;
            EXPECT_NEAR(r.rotation[0], rcos(yaw) / 4096.0f, 2.0f / 4096); // two fixed-point units
            EXPECT_NEAR(r.rotation[6], -rsin(yaw) / 4096.0f, 2.0f / 4096);
        }
    }
    ClearFrame();
    g_RaceSeries = 0;
    g_RacePhase = 1;
    g_CourseIndex = 3;
    DrawStartGridScenery(81);
    ASSERT_EQ(MovingObjects().size(), 1u);
    EXPECT_EQ(MovingObjects()[0].z, 12495 + 20480);
}

// The static object: 57 depth-cued with fog in the normal environment, 58
// plain without fog in mode 4, only where its cell is seen; the
// high-class object 63 everywhere, the next CLUT in mode 4.
TEST_F(SceneryTest, StaticAndHighClassObjectsFollowTheEnvironmentMode)
{
    struct Row {
        int32_t mode4;
        uint32_t mask;
        int32_t model, fog, depthCue;
        bool drawn;
    };
    const Row rows[] = {{0, 0xFFFFFFFFu, 57, 1, 1, true}, {1, 0xFFFFFFFFu, 58, 0, 0, true}, {0, 0, 57, 1, 1, false}};
    for (const Row &row : rows) {
        ClearFrame();
        g_IsEnvironmentMode4 = row.mode4;
        SetMask(row.mask);
        g_RenderState.objectFlags = 0x20000;
        DrawStaticScenery(0);
        EXPECT_EQ(Submitted(), (Pairs{{0, row.model}}));
        EXPECT_EQ(Fogged(MovingObjects()[0]), row.fog == 1);
        ASSERT_EQ(g_RecordedScopes.size(), row.drawn ? 1u : 0u);
        if (row.drawn) {
            EXPECT_EQ(g_RecordedScopes[0].id, row.model);
            EXPECT_EQ(g_RecordedScopes[0].courseFlag, row.depthCue);
        }
        EXPECT_EQ(g_RenderState.objectFlags, row.drawn ? 0 : 0x20000);
        ClearFrame();
        DrawHighClassScenery();
        EXPECT_EQ(Submitted(), (Pairs{{1, 63}}));
        EXPECT_EQ(Drawn(1), std::vector<int32_t>{63});
        EXPECT_EQ(g_RenderState.objectFlags, row.mode4 ? 0x10000 : 0);
        EXPECT_EQ(MovingObjects()[0].x, 29266);
    }
}

TEST_F(SceneryTest, TheTrackSceneStartsThePresentationWorld)
{
    g_CameraCarIndex = 11;
    g_AnimTimer = 77;
    g_SceneTimer = 99;
    g_FrameSyncThreshold = 128;
    g_Camera.view = 0;
    g_SceneryAnimation = {3, 2, 1};
    g_CourseIndex = 2;
    InitTrackScene();
    EXPECT_EQ(g_CameraCarIndex, 0);
    EXPECT_EQ(g_AnimTimer, 0);
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_FrameSyncThreshold, 384);
    EXPECT_EQ(g_Camera.view, 2);
    EXPECT_EQ(g_SceneryAnimation.boardState, 0);
    EXPECT_EQ(g_SceneryAnimation.raceVariant, 0);
    EXPECT_EQ(g_SceneryAnimation.presentationVariant, 0);
    EXPECT_EQ(g_ShuttleScenery[1].pathSet, 2);
    EXPECT_EQ(g_RenderState.modelDepthShift, kModelDepthShiftWorld);
    g_CameraCarIndex = 10;
    InitTrackScene();
    EXPECT_EQ(g_CameraCarIndex, 10);
    g_CameraCarIndex = 0;
}

} // namespace
