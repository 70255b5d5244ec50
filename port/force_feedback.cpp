/*
 * Drives wheel torque and gamepad rumble from the player car each frame, and keeps the player's
 * force feedback switch and gain. LoadSettings fills s_ffb on the first call of any public
 * function. The tuning comes from the input settings; then either environment variables fix the
 * switch and gain for the process, or a small file in the user configuration folder overrides
 * them. The setters write that file back unless the variables fixed the values.
 * PortUpdateForceFeedback reads the game's state, evaluates it, applies the switch-on pulse and
 * the overlay hold, and sends the result to the devices.
 */
#include "port/force_feedback.h"

#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_points.h"
#include "port/analog_pad.h"
#include "port/base/platform_paths.h"
#include "port/base/runtime_config.h"
#include "port/force_feedback_local.h"
#include "port/graphics_overlay.h"
#include "port/input_settings.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    kPulseFrames = 6,
    kGainStep = 5,
    kPlayerFileLimit = 4096,
    kRacePhaseActiveMax = 3,
};

// The least torque and rumble during the kPulseFrames frames after force feedback is turned on.
static constexpr float kPulseFloor = 0.3f;
static const char kPlayerFileName[] = "force-feedback";
static const char kForceFeedbackVariable[] = "ZORV_PORT_INPUT_FORCE_FEEDBACK";
static const char kGainVariable[] = "ZORV_PORT_INPUT_FFB_GAIN";

struct ForceFeedbackState {
    int32_t ready;
    ForceFeedbackTuning tuning;
    int32_t enabled;
    int32_t percent;
    int32_t locked;
    int32_t pulse;
    uint32_t enginePhase;
    float smoothed;
    float previousAxis;
};

// The fields work as follows. locked means an environment variable set the switch or gain. pulse
// counts the frames left of the switch-on floor. smoothed and previousAxis carry the last frame's
// torque and steering axis into the next evaluation.
static ForceFeedbackState s_ffb;

static int32_t ClampPercent(int32_t percent)
{
    return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

static int32_t PercentOf(float gain)
{
    // Rounds half up: a gain of 0.755 gives 76, while a negative gain gives a value below 0 that
    // is clamped to 0.
    return ClampPercent((int32_t)(gain * 100.0f + 0.5f));
}

static int PlayerFilePath(char *path, size_t size)
{
    return PlatformUserConfigPath(kPlayerFileName, path, size);
}

static void ReadPlayerFile(void)
{
    char path[kPlatformPathSize];
    if (!PlayerFilePath(path, sizeof(path))) {
        return;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info;
    uint8_t buffer[kPlayerFileLimit];
    uint64_t got = 0;
    // At most 4096 bytes are read; a path that is not a regular file is passed on as zero bytes.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (got < sizeof(buffer)) {
            ssize_t n = read(fd, buffer + got, sizeof(buffer) - (size_t)got);
            if (n <= 0) {
                break;
            }
            got += (uint64_t)n;
        }
    }
    close(fd);
    ForceFeedbackParsePlayerFile(buffer, got, &s_ffb.enabled, &s_ffb.percent);
}

static void SavePlayerFile(void)
{
    if (s_ffb.locked) {
        return;
    }
    char directory[kPlatformPathSize];
    char path[kPlatformPathSize];
    if (!PlatformUserConfigDirectory(directory, sizeof(directory)) || !PlatformEnsureDirectory(directory) ||
        !PlayerFilePath(path, sizeof(path))) {
        return;
    }
    char text[64];
    // For example, an enabled switch with a gain of 75 writes enabled=1 and gain=75 on two lines,
    // replacing the whole file.
    int length = snprintf(text, sizeof(text), "enabled=%d\ngain=%d\n", s_ffb.enabled ? 1 : 0, (int)s_ffb.percent);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    ssize_t written = write(fd, text, (size_t)length);
    (void)written;
    close(fd);
}

static const char *Variable(const char *name)
{
    const char *value = getenv(name);
    // An empty variable counts as unset, so it does not lock the settings.
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

static void LoadSettings(void)
{
    if (s_ffb.ready) {
        return;
    }
    s_ffb.ready = 1;
    ForceFeedbackTuning &t = s_ffb.tuning;
    ForceFeedbackDefaultTuning(&t);
    t.enabled = InputSettingSwitchDefaultOn("input.force_feedback");
    t.gain = InputSettingUnit("input.ffb_gain", t.gain);
    t.center = InputSettingUnit("input.ffb_center", t.center);
    t.slide = InputSettingUnit("input.ffb_slide", t.slide);
    t.collision = InputSettingUnit("input.ffb_collision", t.collision);
    t.road = InputSettingUnit("input.ffb_road", t.road);
    t.damper = InputSettingUnit("input.ffb_damper", t.damper);
    t.minForce = InputSettingUnit("input.ffb_min_force", t.minForce);
    t.softLock = InputSettingUnit("input.ffb_soft_lock", t.softLock);
    t.engine = InputSettingUnit("input.ffb_engine", t.engine);
    t.invert = RuntimeConfigEnabled("input.ffb_invert");
    s_ffb.enabled = t.enabled;
    s_ffb.percent = PercentOf(t.gain);

    const char *switchText = Variable(kForceFeedbackVariable);
    const char *gainText = Variable(kGainVariable);
    s_ffb.locked = switchText != nullptr || gainText != nullptr;
    // Without either variable, the player file may change the switch and gain taken from the
    // settings.
    if (!s_ffb.locked) {
        ReadPlayerFile();
        return;
    }
    if (switchText != nullptr) {
        // Only these exact words turn it off; any other text, such as 1 or yes, turns it on.
        static const char *const kOffWords[] = {"0", "false", "off", "no"};
        s_ffb.enabled = 1;
        for (const char *word : kOffWords) {
            if (strcmp(switchText, word) == 0) {
                s_ffb.enabled = 0;
            }
        }
    }
    if (gainText != nullptr) {
        s_ffb.percent = PercentOf(InputSettingUnitValue("input.ffb_gain", gainText, (float)s_ffb.percent / 100.0f));
    }
}

int32_t PortForceFeedbackEnabled(void)
{
    LoadSettings();
    return s_ffb.enabled;
}

static void Announce(void)
{
    fprintf(stderr, "zorv-port: force feedback %s\n", s_ffb.enabled ? "on" : "off");
}

void PortSetForceFeedbackEnabled(int32_t enabled)
{
    LoadSettings();
    enabled = enabled != 0;
    // A locked setting ignores changes. Turning on starts the pulse that the next frames of
    // PortUpdateForceFeedback apply.
    if (s_ffb.locked || enabled == s_ffb.enabled) {
        return;
    }
    s_ffb.enabled = enabled;
    if (enabled) {
        s_ffb.pulse = kPulseFrames;
    }
    SavePlayerFile();
    Announce();
}

int32_t PortForceFeedbackGainPercent(void)
{
    LoadSettings();
    return s_ffb.percent;
}

void PortSetForceFeedbackGainPercent(int32_t percent)
{
    LoadSettings();
    percent = ClampPercent(percent);
    if (s_ffb.locked || percent == s_ffb.percent) {
        return;
    }
    s_ffb.percent = percent;
    SavePlayerFile();
}

void PortToggleForceFeedback(void)
{
    LoadSettings();
    // Unlike the setter, this does not check the lock: the switch changes for this process, while
    // SavePlayerFile writes nothing.
    s_ffb.enabled = !s_ffb.enabled;
    if (s_ffb.enabled) {
        s_ffb.pulse = kPulseFrames;
    }
    SavePlayerFile();
    Announce();
}

int32_t PortAdjustForceFeedbackGain(int32_t direction)
{
    LoadSettings();
    if (!s_ffb.enabled || direction == 0) {
        return 0;
    }
    // Moves in steps of 5, held inside 0..100. At 100 a step up leaves the value unchanged and
    // returns 0, so 1 means the gain changed.
    int32_t percent = ClampPercent(s_ffb.percent + (direction > 0 ? kGainStep : -kGainStep));
    if (percent == s_ffb.percent) {
        return 0;
    }
    s_ffb.percent = percent;
    SavePlayerFile();
    return 1;
}

void PortForceFeedbackLabel(char *text, size_t size)
{
    LoadSettings();
    if (text == nullptr || size == 0) {
        return;
    }
    if (s_ffb.enabled) {
        snprintf(text, size, "FFB %3d", (int)s_ffb.percent);
    } else {
        snprintf(text, size, "FFB OFF");
    }
}

// The one place that maps the game's fields to the evaluation's inputs.
static void ReadGameInputs(ForceFeedbackInputs *in)
{
    const CarState &car = g_PlayerCar;
    // Outside a running, unpaused race with an active car, only active is cleared; the other
    // inputs keep the zeros the caller gave them.
    if (g_SceneId != kSceneRace || g_RacePaused != 0 || g_RacePhase > kRacePhaseActiveMax || car.active == 0) {
        in->active = 0;
        return;
    }
    in->steer = car.player.steer;
    in->speed = car.speed;
    in->slip = car.player.slipAngle;
    in->gripLossTimer = g_GripLossTimer;
    in->impact = car.contact != 0 ? car.kickAmplitude : 0;
    in->surface = car.tilt;
    if (g_TrackPointCount > 0 && g_TrackPoints != nullptr) {
        // A negative point wraps into range: point -1 of 100 points reads point 99.
        int32_t index = car.trackPoint % g_TrackPointCount;
        if (index < 0) {
            index += g_TrackPointCount;
        }
        in->grade = TrackPointAt(index).grade;
    }
    s_ffb.enginePhase += car.player.engineRpm > 0 ? (uint32_t)car.player.engineRpm : 0u;
    // A triangle wave from -1 to 1 and back every 16,384 phase units.
    float p = (float)((s_ffb.enginePhase >> 6) & 0xFF);
    // The eight bits above the lowest six run 0..255 as the phase runs 0..16383. For example,
    // phase 4096 gives p 64 and a wave of 0, phase 8192 gives p 128 and 1, and phase 12288 gives p
    // 192 and 0. The phase rises by the engine rpm each frame and wraps as unsigned.
    in->engineWave = (s_ffb.enginePhase & 0x2000) ? (192.0f - p) / 64.0f : p / 64.0f - 1.0f;
    in->active = 1;
}

void PortUpdateForceFeedback(void)
{
    float axis = AnalogSteeringDeflection();
    LoadSettings();
    int held = PortGraphicsOverlayActive();
    int inRace = g_SceneId == kSceneRace;
    // A joystick is passed only in the race scene while a wheel is the active device.
    ForceFeedbackBindWheel(inRace && AnalogWheelActive() ? AnalogWheelJoystick() : nullptr, &s_ffb.previousAxis,
                           axis);

    ForceFeedbackInputs in = {};
    in.axisNow = axis;
    in.axisPrevious = s_ffb.previousAxis;
    in.previousOutput = s_ffb.smoothed;
    ReadGameInputs(&in);
    ForceFeedbackTuning tuning = s_ffb.tuning;
    // The player's gain and switch replace the tuning's own, so a change takes effect on the next
    // frame.
    tuning.gain = (float)s_ffb.percent / 100.0f;
    tuning.enabled = s_ffb.enabled;
    ForceFeedbackOutput out = ForceFeedbackEvaluate(&tuning, &in);
    if (s_ffb.pulse > 0) {
        s_ffb.pulse--;
        out.torque = out.torque < kPulseFloor ? kPulseFloor : out.torque;
        out.lowRumble = out.lowRumble < kPulseFloor ? kPulseFloor : out.lowRumble;
        out.highRumble = out.highRumble < kPulseFloor ? kPulseFloor : out.highRumble;
    }
    // The hold comes after the pulse and so overrides it, though the pulse still counts down.
    if (held) {
        // The settings overlay holds the game from the next frame on: no
        // wheel may keep pushing with its last torque meanwhile.
        out = ForceFeedbackOutput{0.0f, 0.0f, 0.0f};
    }
    s_ffb.smoothed = out.torque;
    s_ffb.previousAxis = axis;
    ForceFeedbackSendTorque(out.torque);
    // No gamepad is passed while a wheel is active.
    SDL_Gamepad *gamepad = AnalogWheelActive() ? nullptr : AnalogActiveGamepad();
    ForceFeedbackRumble(gamepad, out.lowRumble, out.highRumble);
}

void ForceFeedbackResetForTests(void)
{
    ForceFeedbackDevicesResetForTests();
    // Clearing ready makes the next call read the settings, the variables and the player file
    // again.
    s_ffb = ForceFeedbackState{};
}
