// The contenders against the player: ranking by race distance, easing off
// when far ahead, and the voice cues of closing in and falling back.
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/rival/rival_local.h"
#include "game/scene/scene_state.h"

namespace {

// The near bit of contender rank 0..3: 16, 8, 4, 2.
int32_t NearBit(int32_t rank)
{
    return 2 << (3 - rank);
}

int32_t CloseAheadBit(int32_t rank)
{
    return 0x100 >> rank;
}

void ScaleTargetThrust(CarState *car, int32_t percent)
{
    car->rival.targetThrust = (int16_t)(car->rival.targetThrust * percent / 100);
}

// A contender ahead of the player by d (>= 0).
void ContenderAhead(CarState *car, int32_t rank, int64_t d, int64_t far, int64_t near)
{
    int16_t *cooldown = &g_RivalCueCooldowns[rank];
    if (d > far) {
        g_RivalCueFlags &= ~CloseAheadBit(rank);
        if (car->speed > 800) {
            ScaleTargetThrust(car, 90);
        }
    } else if (d > near) {
        if (car->speed > 1000) {
            ScaleTargetThrust(car, 98);
        }
        g_RivalCueFlags |= NearBit(rank);
        if (*cooldown > 300) {
            *cooldown = 0;
        }
    } else if ((g_RivalCueFlags & CloseAheadBit(rank)) == 0) {
        RivalPlayCue(50 + g_SceneTimer % 3);
        g_RivalCueFlags |= CloseAheadBit(rank);
        *cooldown = 0;
    } else {
        *cooldown = IntSat16((int64_t)*cooldown + 1);
    }
}

// Passed: once a cue when just behind (the bit marks it), the bit cleared
// when well behind, and the cue again between when the cooldown ran long.
void ContenderBehind(int32_t rank, int64_t d, int32_t bit)
{
    const int32_t timerBit = g_SceneTimer & 1;
    if (d >= -2047) {
        if ((g_RivalCueFlags & bit) == 0) {
            RivalPlayCue(48 - timerBit);
            g_RivalCueFlags |= bit;
        }
    } else if (d < -4096) {
        g_RivalCueFlags &= ~bit;
    } else if (d != -2048 && g_RivalCueCooldowns[rank] > 300) {
        RivalPlayCue(54 + timerBit);
        g_RivalCueCooldowns[rank] = 0;
    }
}

} // namespace

void RankContenders(void)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kRivalContenderCount; i++) {
        g_RankedCars[i] = nullptr;
    }
    for (int32_t i = 0; i < kRivalContenderCount; i++) {
        CarState *car = &g_Cars[i];
        if (!RivalPresent(car)) {
            continue;
        }
        // Insert after every car at least as far: ties keep the lower number first.
        int32_t at = count;
        while (at > 0 && RivalRaceDistance(g_RankedCars[at - 1]) < RivalRaceDistance(car)) {
            g_RankedCars[at] = g_RankedCars[at - 1];
            at--;
        }
        g_RankedCars[at] = car;
        count++;
    }
}

void UpdateRivalRubberBand(void)
{
    if (g_RacePhase > 3) {
        return;
    }
    const int64_t player = RivalRaceDistance(&g_PlayerCar);
    const int hardCourse = g_CourseIndex < 8 && (g_CourseIndex & 3) == 3;
    const int64_t far = hardCourse ? 5120 : 3584;
    const int64_t near = hardCourse ? 3072 : 1536;
    g_ClosestRivalRank = -1;
    for (int32_t rank = kRivalContenderCount - 1; rank >= 0; rank--) {
        CarState *car = g_RankedCars[rank];
        if (car == nullptr) {
            continue;
        }
        const int64_t d = RivalRaceDistance(car) - player;
        if (d >= 0) {
            ContenderAhead(car, rank, d, far, near);
            g_ClosestRivalRank = rank;
            return;
        }
        if (rank > 0) {
            ContenderBehind(rank, d, NearBit(rank));
            continue;
        }
        // The leader behind the player.
        if (d < -7168 && (g_RivalCueFlags & 1) == 0) {
            if (g_PlayerCar.racePosition == 1) {
                RivalPlayCue(45);
            }
            g_RivalCueFlags = (g_RivalCueFlags | 1) & ~0x10;
        } else {
            ContenderBehind(0, d, 0x10);
        }
    }
}

void SlowRivalAhead(int32_t rank)
{
    if (rank < 1 || rank >= kRivalContenderCount) {
        return;
    }
    CarState *ahead = g_RankedCars[rank - 1];
    CarState *car = g_RankedCars[rank];
    if (ahead == nullptr || car == nullptr) {
        return;
    }
    if (RivalRaceDistance(ahead) - RivalRaceDistance(car) > 10239 && ahead->speed > 900) {
        ScaleTargetThrust(ahead, 85);
    }
}
