// The controller pages: the preset browser (page 6) and the twist
// controller's calibration (pages 7..10: keep the old calibration, rest
// position, steer play, maximum twist). Leaving the calibration by back, or
// by the twist controller going away, puts the kept calibration back.
#include "game/data/option_data.h"
#include "game/math/int_wrap.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/option_local.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/sound/sound_cues.h"

enum {
    kModelTurnStep = 2048,
    kTwistCentre = 128,
    kCentreOffsetLimit = 127, // what a save keeps
    kSteerPlayTilt = -896,
};

struct TorvaneCalibrationBackup {
    int16_t steerNeutral;
    uint16_t neutralI, neutralII, neutralL;
    uint16_t steerPlay, maxTwist;
};

static TorvaneCalibrationBackup s_calibrationBackup;

static int32_t Pressed(uint16_t buttons)
{
    return (g_PadPressed & buttons) != 0;
}

static int32_t TorvaneConnected(void)
{
    return g_PadType == kPadTypeTorvane;
}

void BeginControllerConfig(ControllerSetupState *setup)
{
    g_PadMappingIndex = (int16_t)IntClamp(g_PadMappingIndex, 0, kOptionPresetMax);
    g_TorvaneMappingIndex = (int16_t)IntClamp(g_TorvaneMappingIndex, 0, kOptionPresetMax);
    setup->digitalPreset = g_PadMappingIndex;
    setup->twistPreset = g_TorvaneMappingIndex;
    setup->modelTilt = 0;
    setup->modelTurn = 0;
}

void UpdateControllerConfigScreen(void)
{
    ControllerSetupState *setup = MenuControllerSetup();
    g_AnimTimer++;
    setup->pulsePhase += kMenuPulseStep;
    if (Pressed(kOptionBack)) {
        PlaySoundCue(kOptionCueBack);
        g_PadMappingIndex = setup->digitalPreset;
        g_TorvaneMappingIndex = setup->twistPreset;
        g_GameMode = kOptionPageRoot;
    } else if (Pressed(kOptionConfirm)) {
        PlaySoundCue(kOptionCueAccept);
        // The twist controller's START leads on to the calibration; the
        // presets shown are in force either way.
        LoadPadButtonMapping(g_PadMappingIndex, g_TorvaneMappingIndex);
        g_GameMode = Pressed(kPadStart) && TorvaneConnected() ? kOptionPageCalibrationBegin : kOptionPageRoot;
    } else {
        int16_t *preset = TorvaneConnected() ? &g_TorvaneMappingIndex : &g_PadMappingIndex;
        if (Pressed(kPadLeft) && *preset > 0) {
            (*preset)--;
            PlaySoundCue(kOptionCueBrowse);
            setup->modelTurn += kModelTurnStep;
        }
        if (Pressed(kPadRight) && *preset < kOptionPresetMax) {
            (*preset)++;
            PlaySoundCue(kOptionCueBrowse);
            setup->modelTurn -= kModelTurnStep;
        }
    }
    setup->modelTurn = setup->modelTurn * 15 / 16;
    DrawControllerConfigScreen(setup);
}

void BeginTorvaneCalibration(void)
{
    s_calibrationBackup = {g_TorvaneSteerNeutral, g_TorvaneNeutralI,  g_TorvaneNeutralII,
                           g_TorvaneNeutralL,     g_TorvaneSteerPlay, g_TorvaneMaxTwist};
    // The pad state shows raw values from now on.
    g_TorvaneSteerNeutral = 0;
    g_TorvaneNeutralI = 0;
    g_TorvaneNeutralII = 0;
    g_TorvaneNeutralL = 0;
    ControllerSetupState *setup = MenuControllerSetup();
    setup->modelTilt = 0;
    setup->modelTurn = 0;
    g_GameMode = kOptionPageNeutral;
}

void RestoreTorvaneCalibrationSettings(void)
{
    g_TorvaneSteerNeutral = s_calibrationBackup.steerNeutral;
    g_TorvaneNeutralI = s_calibrationBackup.neutralI;
    g_TorvaneNeutralII = s_calibrationBackup.neutralII;
    g_TorvaneNeutralL = s_calibrationBackup.neutralL;
    g_TorvaneSteerPlay = s_calibrationBackup.steerPlay;
    g_TorvaneMaxTwist = s_calibrationBackup.maxTwist;
}

// Back, or the twist controller gone: the old calibration and the root
// menu. 1 when the page was left.
static int32_t LeaveCalibration(void)
{
    if (!TorvaneConnected()) {
        RestoreTorvaneCalibrationSettings();
        g_GameMode = kOptionPageRoot;
        return 1;
    }
    if (Pressed(kOptionBack)) {
        PlaySoundCue(kOptionCueBack);
        RestoreTorvaneCalibrationSettings();
        g_GameMode = kOptionPageRoot;
        return 1;
    }
    return 0;
}

void UpdateTorvaneNeutralScreen(void)
{
    if (LeaveCalibration() == 0 && Pressed(kPadStart)) {
        PlaySoundCue(kOptionCueAccept);
        // A save keeps -127..127 only; an untwisted reading of 0 would come
        // back as 0.
        g_TorvaneSteerNeutral =
            (int16_t)IntClamp((int32_t)g_PadState.twist - kTwistCentre, -kCentreOffsetLimit, kCentreOffsetLimit);
        g_TorvaneNeutralI = g_PadState.analogI;
        g_TorvaneNeutralII = g_PadState.analogII;
        g_TorvaneNeutralL = g_PadState.analogL;
        g_GameMode = kOptionPageSteerPlay;
    }
    DrawTorvaneNeutralScreen();
    DrawControllerSetupScene(MenuControllerSetup(), 0);
}

// LEFT and RIGHT over a 0..3 setting.
static void StepSetting(uint16_t *setting)
{
    if (Pressed(kPadLeft) && *setting > 0) {
        (*setting)--;
        PlaySoundCue(kOptionCueBrowse);
    }
    if (Pressed(kPadRight) && *setting < kOptionSettingMax) {
        (*setting)++;
        PlaySoundCue(kOptionCueBrowse);
    }
}

// Pages 9 and 10; an out-of-range setting becomes 0. 1 when confirm was
// pressed.
static int32_t UpdateSettingPage(uint16_t *setting)
{
    ControllerSetupState *setup = MenuControllerSetup();
    setup->modelTilt = kSteerPlayTilt;
    if (*setting > kOptionSettingMax) {
        *setting = 0;
    }
    if (LeaveCalibration() != 0) {
        return 0;
    }
    if (Pressed(kOptionConfirm)) {
        PlaySoundCue(kOptionCueAccept);
        return 1;
    }
    StepSetting(setting);
    return 0;
}

void UpdateTorvaneSteerPlayScreen(void)
{
    ControllerSetupState *setup = MenuControllerSetup();
    setup->pulsePhase += kMenuPulseStep;
    if (UpdateSettingPage(&g_TorvaneSteerPlay) != 0) {
        g_GameMode = kOptionPageMaxTwist;
    }
    DrawTorvaneSteerPlayScreen(setup->pulsePhase);
    DrawControllerSetupScene(setup, 1);
}

void UpdateTorvaneMaxTwistScreen(void)
{
    ControllerSetupState *setup = MenuControllerSetup();
    // The arrows keep the phase page 9 reached.
    if (UpdateSettingPage(&g_TorvaneMaxTwist) != 0) {
        g_GameMode = kOptionPageRoot;
    }
    DrawTorvaneMaxTwistScreen(setup->pulsePhase);
    DrawControllerSetupScene(setup, 1);
}
