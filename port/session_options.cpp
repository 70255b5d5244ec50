// The session options the settings overlay shows, read from and applied
// back to the modules that own them.
#include "port/overlay_model.h"

#include "game/sound/sound_settings.h"
#include "port/analog_pad.h"
#include "port/chase_camera.h"
#include "port/force_feedback.h"
#include "port/hud_config.h"

// The game's volume settings run from 0 to 15.
enum { kVolumeMax = 15 };

static int32_t ClampVolume(int32_t v)
{
    // For example, 20 becomes 15 and -3 becomes 0.
    return v < 0 ? 0 : (v > kVolumeMax ? kVolumeMax : v);
}

void PortSessionOptionsRead(PortSessionOptions *out)
{
    // A null destination leaves everything unread.
    if (out == nullptr) {
        return;
    }
    out->analogSteering = PortAnalogEnabled();
    out->racingWheel = PortWheelEnabled();
    out->steeringLinearity = PortSteeringLinearity();
    out->forceFeedback = PortForceFeedbackEnabled();
    out->feedbackStrength = PortForceFeedbackGainPercent();
    // Volumes are clamped on the way out, so the overlay never shows a value outside 0..15 even if
    // a global holds one.
    out->musicVolume = ClampVolume(g_BgmVolumeSetting);
    out->effectsVolume = ClampVolume(g_SfxVolumeSetting);
    out->hudEdges = HudAnchorEdges();
    out->hudLapTimes = HudShowLapTimes();
    out->hudTimeLimit = HudShowTimeLimit();
    out->chaseDistance = ChaseCameraDistanceScale();
    out->chaseHeight = ChaseCameraHeightScale();
    out->chaseLookahead = ChaseCameraLookahead();
}

void PortSessionOptionsApply(const PortSessionOptions *options)
{
    // A null options pointer applies nothing.
    if (options == nullptr) {
        return;
    }
    PortSetAnalogEnabled(options->analogSteering);
    PortSetWheelEnabled(options->racingWheel);
    PortSetSteeringLinearity(options->steeringLinearity);
    PortSetForceFeedbackEnabled(options->forceFeedback);
    PortSetForceFeedbackGainPercent(options->feedbackStrength);
    // The game saves its volumes; they are written, and the mix set again,
    // only when one of them really changed.
    const int32_t music = ClampVolume(options->musicVolume);
    const int32_t effects = ClampVolume(options->effectsVolume);
    // The comparison is made after clamping, so asking for 20 while 15 is stored counts as no
    // change and the mix is not set again.
    if (music != g_BgmVolumeSetting || effects != g_SfxVolumeSetting) {
        g_BgmVolumeSetting = music;
        g_SfxVolumeSetting = effects;
        ApplyAudioSettings();
    }
    // The HUD and chase camera options are applied every time, changed or not.
    HudSetAnchorEdges(options->hudEdges);
    HudSetShowLapTimes(options->hudLapTimes);
    HudSetShowTimeLimit(options->hudTimeLimit);
    ChaseCameraSetDistanceScale(options->chaseDistance);
    ChaseCameraSetHeightScale(options->chaseHeight);
    ChaseCameraSetLookahead(options->chaseLookahead);
}
