// The replay's small rules: timers, the read cursor, when the exit fade and
// the series-cleared wash start, the badge's blink and the result cue.
#include "game/replay/replay.h"

enum {
    kReplayShortestWithExit = 67, // a replay this short loops until confirm
    kWashFull = 255,
    kSpinRotationMask = 0x0FFF,
    kSpinFastBit = 0x1000,
    kSpinHalfTurn = 2048,
};

int32_t NextReplaySceneTimer(int32_t t, int32_t length)
{
    if (t < 0 || length <= 0) {
        return 0;
    }
    // The timer stops at length: with length 100, t 99 becomes 100 and stays there.
    return (int64_t)t + 1 < length ? t + 1 : length;
}

int32_t NextReplayReadCursor(int32_t cursor, int32_t length)
{
    if (length < 1 || cursor < 0) {
        return 0;
    }
    // With length 3 the cursor runs 0, 1, 2, 0.
    return (int64_t)cursor < (int64_t)length - 1 ? cursor + 1 : 0;
}

int32_t ShouldStartReplayExitFade(int32_t t, int32_t length)
{
    // The fade fires only on the single frame where t equals length - 68; replays of 67 frames or
    // fewer never fade out by themselves.
    return length > kReplayShortestWithExit && (int64_t)t == (int64_t)length - kReplayExitFadeLead;
}

int32_t ReplayEndingWashActive(int32_t t, int32_t length)
{
    return length >= kReplayWashFrames && (int64_t)t > (int64_t)length - kReplayWashFrames;
}

int32_t ReplayEndingWashLevel(int32_t t, int32_t length)
{
    if (!ReplayEndingWashActive(t, length)) {
        return 0;
    }
    const int64_t since = (int64_t)t - length;
    // With length 1,000 the wash is active from t 401 (since -599, level 1), rises by one each
    // frame and holds 255 from t 656 (since -344).
    return since < -kReplayWashRampEnd ? (int32_t)(since + kReplayWashFrames) : kWashFull;
}

int32_t ReplayBadgeVisible(int32_t t, int32_t cleared)
{
    // The badge shows for 16 frames and hides for 16.
    return cleared == 0 && (t & kReplayBadgeBit) != 0;
}

int32_t ReplayResultCue(int32_t t, int32_t rivalsRace, int32_t cleared, int32_t playerPosition)
{
    if (t != kReplayResultCueFrame || rivalsRace == 0 || cleared != 0) {
        return -1;
    }
    return playerPosition == 1 ? kReplayCueWon : kReplayCueRaced;
}

int32_t ReplayWheelSpinMidpoint(int32_t current, int32_t stored)
{
    const int32_t a = current & kSpinRotationMask;
    const int32_t b = stored & kSpinRotationMask;
    const int32_t way = ((b - a + kSpinHalfTurn) & kSpinRotationMask) - kSpinHalfTurn;
    // a is 4,000 and b is 100: way is 196 (the short way, through 0), and the result is 4,098
    // masked to 2, with the stored fast bit added; a plain average would give 2,050.
    return ((a + way / 2) & kSpinRotationMask) | (stored & kSpinFastBit);
}
