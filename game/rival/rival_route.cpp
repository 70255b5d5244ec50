// What a rival wants along the lap: its target speed from the speed keys
// (with the computer chase), and the racing-line hints that shift its lane.
#include "game/car/car_mechanics.h"
#include "game/math/int_wrap.h"
#include "game/race/race_state.h"
#include "game/rival/rival_local.h"

namespace {

// Rival i's speed in km/h at key record k: its own column for contenders,
// else a share of the fourth contender's falling with the rival's number.
int64_t KeySpeed(const RivalSpeedKey &key, int32_t i)
{
    if (i < kRivalContenderCount) {
        return key.speed[i];
    }
    return (int64_t)key.speed[kRivalContenderCount - 1] * (85 - i) / 100;
}

// The computer chase's percentage for rival i, 100 when it does not chase.
int64_t ChasePercent(const CarState *car, int32_t i)
{
    const int64_t m = g_CpuChaseSpeedPercent;
    if (g_CpuChaseMode == 0 || m <= 100 || !(g_CpuChaseMode == 2 || (g_CpuChaseMode == 1 && i == g_CpuChaseRivalCar))) {
        return 100;
    }
    const int64_t gap = RivalRaceDistance(&g_PlayerCar) - RivalRaceDistance(car);
    const int64_t near = (int64_t)g_CpuChaseNearDistance * 32;
    int64_t far = (int64_t)g_CpuChaseFarDistance * 32;
    if (far <= near) {
        far = near + 1;
    }
    if (gap <= near) {
        return 100;
    }
    return gap < far ? (m - 100) * (gap - near) / (far - near) + 100 : m;
}

} // namespace

void UpdateCarAiTargetSpeed(CarState *car, int32_t i)
{
    CarRivalBlock *r = &car->rival;
    const int32_t k = r->speedKey < 0 || r->speedKey >= kRivalSpeedKeyCount - 1 ? 0 : r->speedKey;
    if (car->lapPosition < 512) {
        r->speedKey = 0;
    }
    const RivalSpeedKey at = RivalReadKey(k);
    const RivalSpeedKey next = RivalReadKey(k + 1);
    const int32_t a = at.key;
    const int32_t b = next.key;
    const int32_t p = car->lapPosition / 16;
    if (p < a || p > b) {
        r->slideFlag = 1;
        if (car->lapPosition >= 512) {
            r->speedKey = (int16_t)IntClamp(k + (p > b ? 1 : -1), 0, kRivalSpeedKeyCount - 1);
        }
        UpdateCarSlideAngle(car, 0);
        return;
    }
    const int64_t vk = KeySpeed(at, i);
    const int64_t vn = KeySpeed(next, i);
    int64_t v = vk + (int64_t)(p - a) * (vn - vk) / (b > a ? b - a : 1);
    v = v * ChasePercent(car, i) / 100;
    r->targetThrust = IntSat16(v * 1168 / 160 * 6 / 100);
    if (r->slideFlag != 0) {
        UpdateCarSlideAngle(car, at.slide);
    }
}

void ApplyCarRacingLineHint(CarState *car, int32_t i)
{
    CarRivalBlock *r = &car->rival;
    int32_t h = r->hintIndex < 0 || r->hintIndex >= kRivalHintCount ? 0 : r->hintIndex;
    int32_t p = car->lapPosition / 16;
    if (p < 32) {
        h = 0;
        p = 0;
        if (RivalReadHint(0).end < 0) {
            h = 1;
            if (RivalReadHint(1).start == -1) {
                h = 0;
            }
        }
    } else if (p > RivalReadHint(h).end) {
        h++;
        if (h >= kRivalHintCount || RivalReadHint(h).start == -1) {
            h = 0;
        }
        r->hintIndex = h;
        return;
    }
    r->hintIndex = h;
    const RivalHint hint = RivalReadHint(h);
    if (hint.start <= p && i < kRivalContenderCount && r->carsAhead == 0 && hint.minimum < r->targetLateral &&
        r->targetLateral < hint.maximum) {
        r->targetLateral = IntSat16((int64_t)r->targetLateral + hint.shift);
    }
}
