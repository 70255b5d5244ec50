/*
 * Runs the environment script frame by frame. When the script clock equals the cursor cue's start,
 * TakeCue begins a blend of every colour slot from its current colour toward the cue's, and later
 * frames raise the blend fraction until the cue's blend length is reached. Each update writes a
 * 16-entry CLUT blended between two palette rows, blends the sky, ground and band slots, loads the
 * far colour and steps the fog's near distance. SeekEnvironmentScript rebuilds this state for any
 * frame and sets the enabled flag, without which UpdateEnvironment does nothing.
 */
#include "game/track/environment.h"

#include "data/le_read.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/track/env_script.h"
#include "game/track/track_world.h"
#include "tesk/src/tesk/libgpu.h"

EnvironmentColors g_EnvironmentColors;
int16_t g_EnvironmentMode;
int16_t g_EnvironmentModePrev;
int16_t g_EnvLerpFrame;
int16_t g_EnvLerpDuration;
int32_t g_IsEnvironmentMode4;
int32_t g_FogNear;
uint16_t g_EnvironmentClut[kEnvClutEntries];

enum {
    kCueColors = 4,      // nine 4-byte target colours
    kCueBlendFrames = 40,
    kCueMode = 44,
    kBlendFramesLongest = 32767,
    kPaletteRowBytes = kEnvClutEntries * 3,
    kComponentMask = 31,
    kFractionShift = 12,
    kFractionOne = 1 << kFractionShift,
    kCourseWithOwnBand = 2,
};

static int32_t CueStart(const uint8_t *cue)
{
    return LeReadS32(cue);
}

// A cue's blend length: 0 means 1, a negative value the longest blend.
static int16_t CueBlendFrames(const uint8_t *cue)
{
    const int16_t frames = LeReadS16(cue + kCueBlendFrames);
    return frames == 0 ? 1 : frames < 0 ? (int16_t)kBlendFramesLongest : frames;
}

static int16_t CueMode(const uint8_t *cue)
{
    return (int16_t)LeRead16(cue + kCueMode);
}

static EnvColor CueColor(const uint8_t *cue, int32_t slot)
{
    // Colour slot s sits at cue + 4 + 4s, so the nine slots end at byte 40, where the blend length
    // begins.
    const uint8_t *c = cue + kCueColors + slot * 4;
    return EnvColor{c[0], c[1], c[2], c[3]};
}

static bool ScriptInstalled(void)
{
    return g_EnvScriptCues != nullptr && g_EnvScriptLength > 0;
}

// The cue after `cue`, or the first when the list ends there.
static const uint8_t *NextCue(const uint8_t *cue)
{
    const uint8_t *next = cue + kEnvScriptCueSize;
    // This relies on the validated terminator: the negative start after the last cue wraps the
    // cursor to the first, so the cues run as a ring like the clock.
    return CueStart(next) < 0 ? g_EnvScriptCues : next;
}

// Starts a blend toward a cue: every slot from its current colour.
static void TakeCue(const uint8_t *cue)
{
    g_EnvironmentColors.active = 1;
    for (int32_t s = 0; s < kEnvColorSlots; s++) {
        EnvColorSlot &slot = g_EnvironmentColors.slot[s];
        slot.from = slot.current;
        slot.to = CueColor(cue, s);
    }
    g_EnvLerpDuration = CueBlendFrames(cue);
    g_EnvironmentMode = CueMode(cue);
    g_IsEnvironmentMode4 = g_EnvironmentMode == 4;
}

static void AdvanceClock(void)
{
    // The clock wraps at the script length: with length 600 it goes 598, 599, 0.
    g_EnvScriptClock = g_EnvScriptClock + 1 >= g_EnvScriptLength ? 0 : g_EnvScriptClock + 1;
}

static int32_t Blend(int32_t from, int32_t to, int32_t f)
{
    // f is a fraction of 4096: from 10 to 30 with f 2048 gives 10 + (20 * 2048 >> 12) = 20.
    return from + ((to - from) * f >> kFractionShift);
}

// The 16 environment colours between the previous mode's palette row and
// the current one's, loaded into video memory.
static void BlendEnvironmentClut(int32_t f)
{
    if (g_EnvPaletteTable == nullptr) {
        return;
    }
    // A mode outside the table's five rows falls back to row 0, so the row pointers stay inside
    // the palette table.
    const int32_t previous = g_EnvironmentModePrev >= 0 && g_EnvironmentModePrev < kEnvPaletteModes
                                 ? g_EnvironmentModePrev
                                 : 0;
    const int32_t current = g_EnvironmentMode >= 0 && g_EnvironmentMode < kEnvPaletteModes ? g_EnvironmentMode : 0;
    const uint8_t *p = g_EnvPaletteTable + previous * kPaletteRowBytes;
    const uint8_t *q = g_EnvPaletteTable + current * kPaletteRowBytes;
    for (int32_t i = 0; i < kEnvClutEntries; i++) {
        int32_t c[3];
        for (int32_t k = 0; k < 3; k++) {
            // Each palette byte keeps its low five bits as one component, and the three are packed
            // as c0 | c1 << 5 | c2 << 10.
            c[k] = Blend(p[i * 3 + k] & kComponentMask, q[i * 3 + k] & kComponentMask, f);
        }
        g_EnvironmentClut[i] = (uint16_t)(c[0] | c[1] << 5 | c[2] << 10);
    }
    RECT rect = {kEnvClutX, kEnvClutY, kEnvClutEntries, 1};
    LoadImage(&rect, g_EnvironmentClut);
}

static void BlendSlot(int32_t s, int32_t f)
{
    EnvColorSlot &slot = g_EnvironmentColors.slot[s];
    slot.current.r = (uint8_t)Blend(slot.from.r, slot.to.r, f);
    slot.current.g = (uint8_t)Blend(slot.from.g, slot.to.g, f);
    slot.current.b = (uint8_t)Blend(slot.from.b, slot.to.b, f);
}

static bool FarColorNeutral(void)
{
    const EnvColor &c = g_EnvironmentColors.slot[0].current;
    return c.r == kEnvNeutralColor && c.g == kEnvNeutralColor && c.b == kEnvNeutralColor;
}

static void LoadFarColor(void)
{
    const EnvColor &c = g_EnvironmentColors.slot[0].current;
    SetFarColor(c.r, c.g, c.b);
}

void UpdateEnvironment(void)
{
    if (!g_EnvScriptEnabled || !ScriptInstalled()) {
        return;
    }
    // A zero or negative length would divide by zero in the fraction below.
    if (g_EnvLerpDuration <= 0) {
        g_EnvLerpDuration = 1;
    }
    if (g_EnvScriptCursor == nullptr) {
        g_EnvScriptCursor = g_EnvScriptCues;
    }
    if (g_EnvScriptClock == CueStart(g_EnvScriptCursor)) {
        // The frame is set to 1 rather than 0 after the cue is taken, so the first blended frame
        // already moves one step toward the target.
        g_EnvLerpFrame = 0;
        g_EnvironmentModePrev = g_EnvironmentMode;
        TakeCue(g_EnvScriptCursor);
        g_EnvScriptCursor = NextCue(g_EnvScriptCursor);
        AdvanceClock();
        g_EnvLerpFrame = 1;
    } else {
        AdvanceClock();
        // Once the blend has settled on a neutral far colour (active cleared below), frames
        // between cues only advance the clock.
        if (!g_EnvironmentColors.active) {
            return;
        }
        if (g_EnvLerpFrame < g_EnvLerpDuration) {
            g_EnvLerpFrame++;
        }
    }
    // Frame 10 of a 40-frame blend gives 10 * 4096 / 40 = 1024, a quarter of the way; on the last
    // frame f is exactly 4096.
    const int32_t f = g_EnvLerpFrame * kFractionOne / g_EnvLerpDuration;
    BlendEnvironmentClut(f);
    // Slots 0..4 always blend. Of the two ground band pairs only the course's own blends, 5..6 on
    // course 2 and 7..8 elsewhere, so the other pair keeps its colours.
    for (int32_t s = 0; s <= 4; s++) {
        BlendSlot(s, f);
    }
    const int32_t band = RecordCourseIndex(g_CourseIndex) == kCourseWithOwnBand ? 5 : 7;
    BlendSlot(band, f);
    BlendSlot(band + 1, f);
    LoadFarColor();
    // Blending stops only when the blend is complete and the far colour is the neutral 128 grey;
    // otherwise later frames keep reblending and reloading it.
    if (g_EnvLerpFrame == g_EnvLerpDuration && FarColorNeutral()) {
        g_EnvironmentColors.active = 0;
    }
    if (g_EnvironmentMode == 2) {
        // Mode 2 opens the fog by 250 a frame up to 32767, and other modes close it down to 6000.
        // The bound is tested before stepping, so the value never passes either end.
        g_FogNear = g_FogNear > kFogNearOpen - kFogNearStep ? kFogNearOpen : g_FogNear + kFogNearStep;
    } else {
        g_FogNear = g_FogNear < kFogNearClosed + kFogNearStep ? kFogNearClosed : g_FogNear - kFogNearStep;
    }
    SetFogNear(g_FogNear, kFogFarScale);
}

void SeekEnvironmentScript(int32_t frame)
{
    if (!ScriptInstalled()) {
        g_EnvScriptClock = 0;
        g_EnvScriptEnabled = 0;
        return;
    }
    // The frame is brought into 0..length-1 even when negative: with length 600, frame -1 gives
    // clock 599.
    int32_t clock = frame % g_EnvScriptLength;
    g_EnvScriptClock = clock < 0 ? clock + g_EnvScriptLength : clock;
    // The cue in effect and the one before it, the list taken as a ring.
    const uint8_t *effect = g_EnvScriptCues;
    const uint8_t *last = g_EnvScriptCues;
    // The walk stops at the terminator, leaving effect as the last cue whose start is at or before
    // the clock.
    for (const uint8_t *cue = g_EnvScriptCues; CueStart(cue) >= 0; cue += kEnvScriptCueSize) {
        if (CueStart(cue) <= g_EnvScriptClock) {
            effect = cue;
        }
        last = cue;
    }
    // The cue before the first is the last one, so a blend toward the first cue starts from the
    // last cue's colours.
    const uint8_t *before = effect == g_EnvScriptCues ? last : effect - kEnvScriptCueSize;
    for (int32_t s = 0; s < kEnvColorSlots; s++) {
        g_EnvironmentColors.slot[s].current = CueColor(before, s);
    }
    g_EnvironmentModePrev = CueMode(before);
    TakeCue(effect);
    // Frames since the effect cue started, capped at its blend length, let a seek land partway
    // through a blend: clock 130, a cue at 100 and length 40 give frame 30.
    int32_t since = g_EnvScriptClock - CueStart(effect);
    if (since < 0) {
        since += g_EnvScriptLength;
    }
    g_EnvLerpFrame = (int16_t)(since < g_EnvLerpDuration ? since : g_EnvLerpDuration);
    g_EnvScriptCursor = NextCue(effect);
    g_EnvScriptEnabled = 1;
    // One update here applies the colours, CLUT and fog at once; it also advances the clock and
    // lerp frame by one.
    UpdateEnvironment();
    // From class 5 up, the script stops after this single update, so the look stays fixed.
    if (g_GrandPrixClass > 4) {
        g_EnvScriptEnabled = 0;
    }
    // After a seek, active follows only the far colour, and the fog jumps straight to its end
    // value instead of stepping.
    g_EnvironmentColors.active = FarColorNeutral() ? 0 : 1;
    LoadFarColor();
    g_FogNear = g_EnvironmentMode == 2 ? kFogNearOpen : kFogNearClosed;
    SetFogNear(g_FogNear, kFogFarScale);
}
