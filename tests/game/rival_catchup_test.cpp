// The contenders against the player over scripted distances: which voice
// cues play, the flag bits and cooldowns, easing off when far ahead, and the
// empty ranks of a duel.
#include "game/car/car_state.h"
#include "tests/game/rival_fixture.h"

namespace {

const int32_t kPlayerDistance = 20000;

class RivalCatchUp : public RivalTest {
protected:
    void SetUp() override
    {
        RivalTest::SetUp();
        g_RivalCueFlags = 510; // as the race starts
        g_PlayerCar.lapBase = kPlayerDistance;
        g_PlayerCar.racePosition = 1;
    }
    // Contender n at d ahead of the player (behind when negative).
    void Place(int32_t n, int32_t d, int32_t speed = 0)
    {
        CarState &car = g_Cars[n];
        car.route = 0;
        car.lapBase = kPlayerDistance + d - 7;
        car.segmentTravel = 7;
        car.speed = speed;
    }
    void Frame()
    {
        RankContenders();
        UpdateRivalRubberBand();
    }
};

TEST_F(RivalCatchUp, LeaderPassedAndLeftBehind)
{
    struct Step {
        int32_t d;
        int32_t cues; // cues played by the end of this step
        int32_t lastCue;
        int32_t flags;
        int16_t cooldown;
        int32_t closest;
    };
    // Course 0: far 3584, near 1536; the scene timer stays 0 (cues 50, 48).
    const Step k_Steps[] = {
        {4000, 0, -1, 510 & ~0x100, 0, 0},         // far ahead: the close bit clears
        {2000, 0, -1, 510 & ~0x100, 0, 0},         // between: the near bit (16) was set
        {1000, 1, 50, 510, 0, 0},                  // close: cue and bit
        {500, 1, 50, 510, 1, 0},                   // still close: the cooldown counts
        {-1000, 1, 50, 510, 1, -1},                // just passed: bit 16 already set, no cue
        {-5000, 1, 50, 510 & ~0x10, 1, -1},        // well behind: bit 16 clears
        {-1000, 2, 48, 510, 1, -1},                // just behind again: the cue, once
        {-1500, 2, 48, 510, 1, -1},
        {-3000, 2, 48, 510, 1, -1},                // cooldown not above 300
        {-8000, 3, 45, (510 | 1) & ~0x10, 1, -1},  // far behind, player leads: cue 45
        {-8000, 3, 45, (510 | 1) & ~0x10, 1, -1},  // once
    };
    Place(0, 0);
    for (const Step &s : k_Steps) {
        SCOPED_TRACE(s.d);
        Place(0, s.d);
        Frame();
        ASSERT_EQ(g_SoundCueLog.count, s.cues);
        if (s.cues > 0) {
            EXPECT_EQ(g_SoundCueLog.cues[s.cues - 1], s.lastCue);
        }
        EXPECT_EQ(g_RivalCueFlags, s.flags);
        EXPECT_EQ(g_RivalCueCooldowns[0], s.cooldown);
        EXPECT_EQ(g_ClosestRivalRank, s.closest);
    }
}

TEST_F(RivalCatchUp, ClosedGateKeepsTheBitsMoving)
{
    g_RivalCueEnabled = 0;
    g_RivalCueFlags = 0;
    Place(0, 1000);
    Frame();
    EXPECT_EQ(g_RivalCueFlags, 0x100);
    Place(0, -1000);
    Frame();
    EXPECT_EQ(g_RivalCueFlags, 0x110);
    g_PlayerCar.racePosition = 1;
    Place(0, -9000);
    Frame();
    EXPECT_EQ(g_RivalCueFlags, 0x101);
    EXPECT_EQ(g_SoundCueLog.count, 0);
}

TEST_F(RivalCatchUp, CooldownCuesAfterThreeHundredFrames)
{
    g_SceneTimer = 1; // cues 51 and 55
    g_RivalCueFlags = 0;
    Place(0, 1000);
    for (int32_t frame = 0; frame < 302; frame++) {
        Frame();
    }
    EXPECT_EQ(g_RivalCueCooldowns[0], 301);
    Place(0, -2048); // exactly -2048: nothing
    Frame();
    EXPECT_EQ(g_RivalCueCooldowns[0], 301);
    Place(0, -3000);
    Frame();
    EXPECT_EQ(g_RivalCueCooldowns[0], 0);
    ASSERT_EQ(Cues(), (std::vector<int32_t>{51, 55}));
}

TEST_F(RivalCatchUp, RanksBehindAreWalkedUntilOneIsAhead)
{
    struct Case {
        const char *name;
        int32_t course;
        int32_t d[4]; // contenders 0..3
        int32_t flagsIn;
        int32_t flags;
        int32_t closest;
        std::vector<int32_t> cues;
    };
    const Case k_Cases[] = {
        // Rank 3 (-5000) clears bit 2; rank 2 (-1000) finds bit 4 set; rank 1
        // (+3000, between near and far) sets bit 8 and is the closest ahead.
        {"between", 0, {5000, 3000, -1000, -5000}, 510, 510 & ~2, 1, {}},
        {"rank 2 cue once", 0, {5000, 3000, -1000, -5000}, 510 & ~4, 510 & ~2, 1, {48}},
        // On courses 3 and 7, near 3072: 3000 is close ahead.
        {"course 3 close", 3, {5000, 3000, -1000, -5000}, 0, 0x80 | 4, 1, {48, 50}},
        {"course 7 close", 7, {5000, 3000, -1000, -5000}, 0, 0x80 | 4, 1, {48, 50}},
        {"course 11 is far", 11, {5000, 3000, -1000, -5000}, 0, 4 | 8, 1, {48}},
        {"all behind", 0, {-100, -200, -300, -400}, 0, 2 | 4 | 8 | 16, -1, {48, 48, 48, 48}},
        {"last contender ahead", 0, {900, 800, 700, 600}, 0, 0x20, 3, {50}},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        g_SoundCueLog = SoundCueLog{};
        g_CourseIndex = c.course;
        g_RivalCueFlags = c.flagsIn;
        for (int32_t n = 0; n < 4; n++) {
            Place(n, c.d[n]);
        }
        Frame();
        EXPECT_EQ(g_RivalCueFlags, c.flags);
        EXPECT_EQ(g_ClosestRivalRank, c.closest);
        EXPECT_EQ(Cues(), c.cues);
    }
}

// Ahead of the player: thrust eased off when far, the rank's cooldown reset
// between near and far once it is above 300, counted on while close (the
// close bit is set as the race starts).
TEST_F(RivalCatchUp, FarAheadEasesOff)
{
    struct Case {
        const char *name;
        int32_t d, speed;
        int16_t thrust;
        int16_t cooldownIn, cooldown;
    };
    const Case k_Cases[] = {
        {"far, fast", 4000, 900, 90, 400, 400},
        {"far, slow", 4000, 800, 100, 400, 400},
        {"between, fast", 2000, 1100, 98, 0, 0},
        {"between, slow", 2000, 1000, 100, 0, 0},
        {"between, cooldown 300 stays", 2000, 1000, 100, 300, 300},
        {"between, cooldown 301 resets", 2000, 1000, 100, 301, 0},
        {"close", 1000, 2000, 100, 301, 302},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        Place(0, c.d, c.speed);
        g_Cars[0].rival.targetThrust = 100;
        g_RivalCueCooldowns[0] = c.cooldownIn;
        g_RivalCueFlags = 510;
        Frame();
        EXPECT_EQ(g_Cars[0].rival.targetThrust, c.thrust);
        EXPECT_EQ(g_RivalCueCooldowns[0], c.cooldown);
    }
}

TEST_F(RivalCatchUp, DuelAndFinishedRacesLeaveTheRulesAlone)
{
    // A duel: only rival 4 races, every rank is empty.
    Place(4, 1000);
    Frame();
    EXPECT_EQ(g_ClosestRivalRank, -1);
    EXPECT_EQ(g_RivalCueFlags, 510);
    EXPECT_EQ(g_SoundCueLog.count, 0);
    // After the finish nothing changes.
    Place(0, 1000);
    g_ClosestRivalRank = 2;
    g_RivalCueFlags = 0;
    g_RacePhase = 4;
    Frame();
    EXPECT_EQ(g_ClosestRivalRank, 2);
    EXPECT_EQ(g_RivalCueFlags, 0);
}

TEST_F(RivalCatchUp, SlowRivalAheadOfALaggingContender)
{
    struct Case {
        const char *name;
        int32_t gap, speed;
        int present;
        int16_t thrust;
    };
    const Case k_Cases[] = {
        {"far apart", 10240, 1000, 1, 85},
        {"at the limit", 10239, 1000, 1, 100},
        {"slow leader", 20000, 900, 1, 100},
        {"lagging contender gone", 20000, 1000, 0, 100},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        ResetRivalGlobals();
        Place(0, c.gap, c.speed);
        Place(1, 0);
        g_Cars[1].route = c.present ? 0 : -1;
        g_Cars[0].rival.targetThrust = 100;
        RankContenders();
        SlowRivalAhead(1);
        SlowRivalAhead(0); // no rank ahead of the leader
        EXPECT_EQ(g_Cars[0].rival.targetThrust, c.thrust);
    }
}

} // namespace
