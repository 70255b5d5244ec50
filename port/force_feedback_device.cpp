/*
 * Drives two kinds of device from one process-wide state: a racing wheel that SDL's haptic API
 * holds to a single endless constant-force effect, and a gamepad's rumble motors. Binding a
 * joystick releases any earlier wheel, starts the haptic subsystem once, switches autocentre off,
 * then creates and runs an effect at level zero. A joystick that fails any of these steps is
 * remembered as rejected and is not tried again until it is detached. Each frame's torque becomes
 * a level that reaches the effect only when it changes. Rumble goes out as short timed pulses, and
 * a stop is sent once.
 */
#include "port/force_feedback.h"
#include "port/force_feedback_local.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include <stdio.h>

// The autocentre strength is restored when a wheel is released. Each nonzero rumble lasts 80 ms,
// so the motors stop by themselves if no new request arrives.
enum {
    kAutocentreDefault = 50,
    kRumbleMilliseconds = 80,
};

// Only one wheel is bound at a time; effect is -1 and effectReady 0 while no effect exists.
struct WheelBinding {
    SDL_Haptic *haptic;
    int effect;
    int32_t effectReady;
    SDL_Joystick *joystick;
    SDL_Joystick *rejected; // not tried again until it is detached
    int16_t lastLevel;
    int32_t updateFailureNoticed;
    // ReleaseWheel keeps this field, so after a failed start every joystick is rejected without a
    // second attempt.
    int32_t hapticInit; // 0 not tried, 1 running, -1 failed
};

struct GamepadRumble {
    uint16_t low;
    uint16_t high;
    int32_t latched; // a request went out since a gamepad drove the packet
    int32_t failureNoticed;
};

// Spelled out because effect must start at -1, not zero.
static WheelBinding s_wheel = {nullptr, -1, 0, nullptr, nullptr, 0, 0, 0};
static GamepadRumble s_rumble;

static const char *WheelName(SDL_Joystick *joystick)
{
    const char *name = SDL_GetJoystickName(joystick);
    // A fallback for the log lines when SDL gives no name or an empty one.
    return name != nullptr && name[0] != '\0' ? name : "racing wheel";
}

// Puts the autocentre back because binding switched it off. The fields rejected, hapticInit and
// updateFailureNoticed survive a release.
void ForceFeedbackReleaseWheel(void)
{
    if (s_wheel.haptic != nullptr) {
        if (SDL_GetHapticFeatures(s_wheel.haptic) & SDL_HAPTIC_AUTOCENTER) {
            SDL_SetHapticAutocenter(s_wheel.haptic, kAutocentreDefault);
        }
        if (s_wheel.effectReady) {
            SDL_DestroyHapticEffect(s_wheel.haptic, s_wheel.effect);
        }
        SDL_CloseHaptic(s_wheel.haptic);
    }
    s_wheel.haptic = nullptr;
    s_wheel.effect = -1;
    s_wheel.effectReady = 0;
    s_wheel.joystick = nullptr;
    s_wheel.lastLevel = 0;
}

// Only one joystick is remembered, so rejecting a second one lets the first be tried again.
static void Reject(SDL_Joystick *joystick)
{
    s_wheel.rejected = joystick;
}

// The host's haptic subsystem starts once per process.
static int StartHaptics(SDL_Joystick *joystick)
{
    if (s_wheel.hapticInit == 0) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC)) {
            s_wheel.hapticInit = 1;
        } else {
            s_wheel.hapticInit = -1;
            fprintf(stderr, "zorv-port: haptic subsystem unavailable (%s)\n", SDL_GetError());
        }
    }
    if (s_wheel.hapticInit < 0) {
        Reject(joystick);
        return 0;
    }
    return 1;
}

// Endless constant force along the wheel's axis.
static SDL_HapticEffect ConstantForce(int16_t level)
{
    SDL_HapticEffect effect;
    SDL_zero(effect);
    effect.type = SDL_HAPTIC_CONSTANT;
    effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    effect.constant.direction.dir[0] = 1;
    effect.constant.length = SDL_HAPTIC_INFINITY;
    effect.constant.level = level;
    return effect;
}

// Returns at once for the bound joystick or the rejected one, so repeated calls with the same
// device do no device work.
void ForceFeedbackBindWheel(SDL_Joystick *joystick, float *previousAxis, float axis)
{
    if (joystick == nullptr) {
        ForceFeedbackReleaseWheel();
        return;
    }
    if ((joystick == s_wheel.joystick && s_wheel.haptic != nullptr) || joystick == s_wheel.rejected) {
        return;
    }
    // A different joystick replaces the old binding.
    ForceFeedbackReleaseWheel();
    if (!StartHaptics(joystick)) {
        return;
    }
    const char *name = WheelName(joystick);
    SDL_Haptic *haptic = SDL_OpenHapticFromJoystick(joystick);
    if (haptic == nullptr || !(SDL_GetHapticFeatures(haptic) & SDL_HAPTIC_CONSTANT)) {
        fprintf(stderr, "zorv-port: %s has no constant-force feedback\n", name);
        if (haptic != nullptr) {
            SDL_CloseHaptic(haptic);
        }
        Reject(joystick);
        return;
    }
    // With autocentre off, the device's own spring does not add to the game's torque.
    if (SDL_GetHapticFeatures(haptic) & SDL_HAPTIC_AUTOCENTER) {
        SDL_SetHapticAutocenter(haptic, 0);
    }
    SDL_HapticEffect effect = ConstantForce(0);
    int id = SDL_CreateHapticEffect(haptic, &effect);
    // One iteration of an infinite-length effect runs until the effect is destroyed; later frames
    // change only its level.
    if (id < 0 || !SDL_RunHapticEffect(haptic, id, 1)) {
        fprintf(stderr, "zorv-port: could not start force feedback on %s (%s)\n", name, SDL_GetError());
        if (id >= 0) {
            SDL_DestroyHapticEffect(haptic, id);
        }
        SDL_CloseHaptic(haptic);
        ForceFeedbackReleaseWheel();
        Reject(joystick);
        return;
    }
    s_wheel.haptic = haptic;
    s_wheel.effect = id;
    s_wheel.effectReady = 1;
    s_wheel.joystick = joystick;
    // Setting the damper's previous axis to the current axis gives the first bound frame zero
    // deflection change, so the damper starts with no kick.
    s_wheel.lastLevel = 0;
    *previousAxis = axis;
    fprintf(stderr, "zorv-port: force feedback on %s\n", name);
}

void ForceFeedbackDetachJoystick(SDL_Joystick *joystick)
{
    if (joystick == nullptr) {
        return;
    }
    if (s_wheel.joystick == joystick) {
        ForceFeedbackReleaseWheel();
    }
    if (s_wheel.rejected == joystick) {
        s_wheel.rejected = nullptr;
    }
}

// Torque 0.5 becomes level 16383; a level equal to the last one sent is skipped, so the device
// gets no redundant updates.
void ForceFeedbackSendTorque(float torque)
{
    if (s_wheel.haptic == nullptr || !s_wheel.effectReady) {
        return;
    }
    int16_t level = (int16_t)ForceFeedbackLevel(torque);
    if (level == s_wheel.lastLevel) {
        return;
    }
    SDL_HapticEffect effect = ConstantForce(level);
    if (SDL_UpdateHapticEffect(s_wheel.haptic, s_wheel.effect, &effect)) {
        s_wheel.lastLevel = level;
    } else if (!s_wheel.updateFailureNoticed) {
        // The level stays unsent, so the next change tries again.
        s_wheel.updateFailureNoticed = 1;
        fprintf(stderr, "zorv-port: force feedback update failed (%s)\n", SDL_GetError());
    }
}

// NaN and values of zero or less give 0. For example, 0.5 gives 32767, because 32767.5 is
// truncated.
static uint16_t MotorValue(float rumble)
{
    if (!(rumble > 0.0f)) {
        return 0;
    }
    return rumble > 1.0f ? 65535 : (uint16_t)(rumble * 65535.0f);
}

// A null gamepad clears latched, so the first stop for the next gamepad is sent.
void ForceFeedbackRumble(SDL_Gamepad *gamepad, float low, float high)
{
    if (gamepad == nullptr) {
        s_rumble.latched = 0;
        return;
    }
    uint16_t lowValue = MotorValue(low);
    uint16_t highValue = MotorValue(high);
    int stop = lowValue == 0 && highValue == 0;
    // A stop is skipped only when the previous request sent was also a stop. Stops carry duration
    // 0.
    if (stop && s_rumble.latched && s_rumble.low == 0 && s_rumble.high == 0) {
        return; // the last request already stopped the motors
    }
    int sent = SDL_RumbleGamepad(gamepad, lowValue, highValue, stop ? 0 : kRumbleMilliseconds);
    if (!sent && !s_rumble.failureNoticed) {
        s_rumble.failureNoticed = 1;
        fprintf(stderr, "zorv-port: gamepad rumble unavailable (%s)\n", SDL_GetError());
    }
    s_rumble.low = lowValue;
    s_rumble.high = highValue;
    s_rumble.latched = 1;
}

// Also clears hapticInit and rejected, which a plain release keeps.
void ForceFeedbackDevicesResetForTests(void)
{
    ForceFeedbackReleaseWheel();
    // Tests quit SDL between them, so the subsystem starts again.
    s_wheel = WheelBinding{nullptr, -1, 0, nullptr, nullptr, 0, 0, 0};
    s_rumble = GamepadRumble{};
}
