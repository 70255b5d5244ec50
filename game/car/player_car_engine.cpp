// The player's engine as shown and heard: the tachometer's rpm with its
// limiter shake and shift light, the engine voices' load, and the
// tachometer lamps that follow the environment script's clock.
#include "game/car/player_car.h"

#include "game/car/car_drivetrain.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/math/int_wrap.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/sound/effect_voices.h"
#include "game/track/env_script.h"

namespace {

// Lamp clocks are compared with g_EnvScriptClock. kIdleShakeLoad is set against the idle sine
// sample, which is scaled by 150.
enum {
    kLampsOnClock = 4436, // the clock at which the lamps start coming on
    kLampsOnSpan = 17227, // from coming on to the end of going off
    kLampsLitClock = 4564,
    kLampsOffClock = 21536,
    kLampModeLit = 0,
    kLampModeGoingOff = 1,
    kLampModeDark = 2,
    kLampModeComingOn = 3,
    kTachoModeNoLamps = 3,
    kIdleShakeLoad = 151552, // below: the idle shake is heard as loaded
};

} // namespace

// The shown rpm moves a half (while shifting) or a quarter of the way to the engine's rpm each
// call. From 3000 towards 5000 without shifting, it shows 3500. The rev limit is applied first and
// the floor second, so the floor wins if the limit is below it.
void UpdatePlayerEnginePresentation(CarState *car)
{
    CarPlayerBlock *b = &car->player;
    const int32_t revLimit = g_CarSpec != nullptr ? CarSpecI16(g_CarSpec, kCarSpecRevLimit) : 0;
    const int32_t redline = g_CarSpec != nullptr ? CarSpecI16(g_CarSpec, kCarSpecRedline) : 0;
    const int32_t shifting = b->shiftFrames > 0;

    int64_t shown = g_EngineRpm + ((int64_t)b->engineRpm - g_EngineRpm) / (shifting ? 2 : 4);
    if (shown > revLimit) {
        shown = revLimit;
    }
    if (shown < kPlayerEngineRpmFloor) {
        shown = kPlayerEngineRpmFloor;
    }
    g_EngineRpm = (int32_t)shown;

    int32_t loaded = 0;
    // At the rev limit with throttle above 128, the shift light toggles every two animation frames
    // and jitter runs 0..74. At zero engine rpm, a random sine shake is drawn on the 8 of every 16
    // frames with bit 8 set.
    if (g_EngineRpm >= revLimit - 100 && b->throttle > 128) {
        g_TachoShiftLightOn = (g_AnimTimer >> 1) & 1;
        g_EngineRpmJitter = (Random15() % 150) / 2;
    } else if (b->engineRpm == 0) {
        g_EngineRpmJitter = 0;
        if (g_AnimTimer & 8) {
            const int32_t e = rsin(Random15() & kAngleMask) * 150;
            g_EngineRpmJitter = e >= 4096 ? e >> 12 : 0;
            loaded = e < kIdleShakeLoad ? 1 : 0;
        }
    } else {
        g_TachoShiftLightOn = 0;
        g_EngineRpmJitter = 0;
    }
    g_EngineRpmSnapshot = g_EngineRpm;

    // A running engine sounds loaded in first gear or past the redline, at random within 2000 of
    // it, else not. This replaces any idle value.
    if (b->engineRpm != 0) {
        if (b->gear == 1 || g_EngineRpm >= redline) {
            loaded = 1;
        } else if (g_EngineRpm >= redline - 2000) {
            loaded = Random15() & 1;
        } else {
            loaded = 0;
        }
        if (g_RacePhase > 3) {
            SetIndexedEffectVoice(-1, 0, 0);
        }
    }

    // Load is heard only with throttle on and, unless transmission is 0, not while shifting.
    const int32_t heard = loaded != 0 && b->throttle > 0 && (b->transmission == 0 || !shifting);
    UpdateLoadedAudioVoices(IntWrap32((int64_t)g_EngineRpm + g_EngineRpmJitter), heard ? 1 : 0);
    b->lastGear = b->gear;
}

void DrawPlayerTachometer(int32_t mode)
{
    const int32_t k = g_EnvScriptClock;
    const int64_t sinceOn = (int64_t)k - kLampsOnClock;
    int32_t lampMode = kLampModeDark;
    int32_t level = 0;
    // Lamps follow the clock only from kLampsOnClock through the span. At clock 4500 they are
    // coming on with level 64. Past kLampsOffClock the level counts up from 0 while they go off.
    if (mode != kTachoModeNoLamps && sinceOn >= 0 && sinceOn <= kLampsOnSpan) {
        if (k < kLampsLitClock) {
            lampMode = kLampModeComingOn;
            level = k - kLampsOnClock;
        } else if (k < kLampsOffClock) {
            lampMode = kLampModeLit;
        } else {
            lampMode = kLampModeGoingOff;
            level = k - kLampsOffClock;
        }
    }
    DrawTachometer(IntWrap32((int64_t)g_EngineRpmJitter + g_EngineRpm), g_TachoShiftLightOn, lampMode, level);
}
