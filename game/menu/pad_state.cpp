#include "game/menu/pad_state.h"

#include "port/base/game_diagnostics.h"
#include "tesk/src/tesk/libapi.h"

#include <stdio.h>
#include <string.h>

enum {
    kPadCentre = 128,
    kPadAnalogFull = 106,
    kPadAnalogPressed = 53, // above it the analog button counts as pressed
    kTwistRightAbove = 162,
    kTwistLeftAtMost = 93,
    kPadCheckFrames = 34,
    kPadStartCheckFrames = 33,
    kPadFailureBit = 0x10,
    kRepeatFirst = 30, // the 31st unchanged frame repeats
    kRepeatLast = 35,  // then every 7 frames
    // Buttons a twist controller does not have, and pairs it cannot press.
    kTorvaneAbsentButtons = kPadSelect | kPadSquare | kPadCross | kPadL1,
};

// Two receive buffers handed to InitPAD; only the first is decoded.
uint8_t g_PadBuffers[kPadBufferCount][kPadBufferSize];

PadState g_PadState;
// Starts usable, with 33 check frames in which twist packets are tested for plausibility.
PadValidation g_PadValidation = {kPadUsable, kPadStartCheckFrames, 0, kPadTypeDigital};
PadButtonMapping g_PadButtonMapping;

uint16_t g_PadHeld;
uint16_t g_PadPressed;
uint16_t g_PadPressedRepeat;
uint8_t g_PadType;
uint16_t g_TorvaneAnalogI;
uint16_t g_TorvaneAnalogII;
uint16_t g_TorvaneAnalogL;
int16_t g_TorvaneSteer;

int16_t g_TorvaneSteerNeutral;
uint16_t g_TorvaneNeutralI;
uint16_t g_TorvaneNeutralII;
uint16_t g_TorvaneNeutralL;
// Index into g_TorvaneSteerDeadZone, so the default dead zone is 6.
uint16_t g_TorvaneSteerPlay = 1;
uint16_t g_TorvaneMaxTwist;
int16_t g_PadMappingIndex;
int16_t g_TorvaneMappingIndex;

// Indexed by g_TorvaneMaxTwist; each value is how far the steer may go either side of zero.
const int16_t g_TorvaneSteerRange[kTorvaneSteerRangeCount] = {25, 38, 75, 113};
// Indexed by g_TorvaneSteerPlay; each value is subtracted from the twist offset before the range
// clamp.
const int32_t g_TorvaneSteerDeadZone[kTorvaneSteerDeadZoneCount] = {0, 6, 10, 14};

// Slots: left, right, accelerate, brake, shift up, shift down, view, spare.
const uint16_t g_PadButtonPresets[kPadPresetCount][kPadMappingSlotCount] = {
    {0x8000, 0x2000, 0x0040, 0x0080, 0x000A, 0x0005, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0040, 0x0080, 0x0008, 0x0002, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0080, 0x0040, 0x000A, 0x0005, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0080, 0x0040, 0x0008, 0x0002, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0020, 0x0040, 0x000A, 0x0005, 0x0010, 0x0080},
    {0x8000, 0x2000, 0x0020, 0x0040, 0x0008, 0x0002, 0x0010, 0x0080},
    {0x8000, 0x2000, 0x0040, 0x0020, 0x000A, 0x0005, 0x0010, 0x0080},
    {0x8000, 0x2000, 0x0040, 0x0020, 0x0008, 0x0002, 0x0010, 0x0080},
};
const uint16_t g_TorvaneButtonPresets[kPadPresetCount][kPadMappingSlotCount] = {
    {0x8000, 0x2000, 0x0040, 0x0080, 0x4000, 0x1000, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0080, 0x0040, 0x4000, 0x1000, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0008, 0x0004, 0x4000, 0x1000, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0080, 0x0004, 0x4000, 0x1000, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0020, 0x0010, 0x4000, 0x1000, 0x0080, 0x0040},
    {0x8000, 0x2000, 0x0040, 0x0080, 0x0008, 0x0004, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0080, 0x0040, 0x0008, 0x0004, 0x0010, 0x0020},
    {0x8000, 0x2000, 0x0010, 0x0020, 0x0008, 0x0004, 0x0080, 0x0040},
};

// The held word of the previous update (0 after a neutral frame) and the
// auto-repeat clock.
static uint16_t s_padPrevHeld;
static uint8_t s_padRepeatTimer;
static int s_traceEnabled = -1; // -1: not read yet

int GameInitPad(void)
{
    return InitPAD(g_PadBuffers[0], kPadBufferSize, g_PadBuffers[1], kPadBufferSize);
}

void ResetPadState(void)
{
    memset(&g_PadState, 0, sizeof(g_PadState));
    g_PadHeld = 0;
    g_PadPressed = 0;
    g_PadPressedRepeat = 0;
    g_PadType = 0;
    g_TorvaneAnalogI = 0;
    g_TorvaneAnalogII = 0;
    g_TorvaneAnalogL = 0;
    g_TorvaneSteer = 0;
    s_padPrevHeld = 0;
    s_padRepeatTimer = 0;
    g_PadMappingIndex = 0;
    g_TorvaneMappingIndex = 0;
    g_TorvaneSteerNeutral = 0;
    g_TorvaneNeutralI = 0;
    g_TorvaneNeutralII = 0;
    g_TorvaneNeutralL = 0;
    g_TorvaneMaxTwist = 0;
    g_TorvaneSteerPlay = 1;
    // Restores the same start values as the initializer, so checking restarts with 33 frames.
    g_PadValidation = PadValidation{kPadUsable, kPadStartCheckFrames, 0, kPadTypeDigital};
    s_traceEnabled = -1;
}

static int32_t ClampPreset(int32_t index)
{
    // An out-of-range preset falls back to the nearest end: -3 becomes 0 and too large an index
    // becomes the last preset.
    return index < 0 ? 0 : index >= kPadPresetCount ? kPadPresetCount - 1 : index;
}

void LoadPadButtonMapping(int32_t padPreset, int32_t torvanePreset)
{
    // Whole preset rows are copied, so the live mapping does not change when the tables are read
    // later.
    memcpy(g_PadButtonMapping.digital, g_PadButtonPresets[ClampPreset(padPreset)],
           sizeof(g_PadButtonMapping.digital));
    memcpy(g_PadButtonMapping.torvane, g_TorvaneButtonPresets[ClampPreset(torvanePreset)],
           sizeof(g_PadButtonMapping.torvane));
}

static uint16_t PacketButtons(const uint8_t *packet)
{
    // Byte 2 is the high byte and byte 3 the low byte; a released button reads 1, so the inversion
    // makes held buttons 1 (0xFF, 0xFF → 0).
    return (uint16_t)~(((uint32_t)packet[2] << 8) | packet[3]);
}

// Settings outside 0..3 use the first entry.
static int32_t SteerRange(void)
{
    int32_t range = g_TorvaneSteerRange[g_TorvaneMaxTwist >= kTorvaneSteerRangeCount ? 0 : g_TorvaneMaxTwist];
    // With the default max twist of 0 the range is 25; a table value below 1 is raised to 1.
    return range < 1 ? 1 : range;
}

static int32_t SteerDeadZone(void)
{
    uint16_t play = g_TorvaneSteerPlay;
    // g_TorvaneSteerPlay is unsigned, so any setting of 4 or more reads entry 0 (no dead zone).
    return (int16_t)g_TorvaneSteerDeadZone[play >= kTorvaneSteerDeadZoneCount ? 0 : play];
}

static int32_t ClampAnalog(int32_t value)
{
    return value < 0 ? 0 : value > kPadAnalogFull ? kPadAnalogFull : value;
}

static int TorvanePacketImplausible(uint16_t buttons)
{
    // UP with DOWN or LEFT with RIGHT held together, or any button the twist controller lacks,
    // marks the packet implausible.
    return ((buttons & kPadUp) && (buttons & kPadDown)) || ((buttons & kPadLeft) && (buttons & kPadRight)) ||
           (buttons & kTorvaneAbsentButtons) != 0;
}

// Presence and sanity of the packet; 1 when this frame is read, 0 when the
// output is held neutral.
static int ValidatePacket(const uint8_t *packet)
{
    PadValidation *v = &g_PadValidation;
    int32_t history = v->history;
    // A nonzero status byte means no controller answered: the pad is marked missing, the 34 check
    // frames restart and a failure bit goes into the history.
    if (packet[0] != 0) {
        v->state = kPadMissing;
        v->framesLeft = kPadCheckFrames;
        history |= kPadFailureBit;
    } else if (v->framesLeft != 0) {
        v->framesLeft--;
        // Only during check frames is a twist packet tested for impossible button combinations.
        if (packet[1] == kPadTypeTorvane && TorvanePacketImplausible(PacketButtons(packet))) {
            v->state = kPadUnusable;
            v->framesLeft = kPadCheckFrames;
            history |= kPadFailureBit;
        }
    }
    // The history shifts down once a frame, so a failure at 0x10 becomes 0x08, 0x04, 0x02, 0x01:
    // output stays neutral for the failing frame and the next three, and any new failure starts
    // the count again.
    v->history = history >> 1;
    if (v->history != 0) {
        // Only a usable pad is demoted here; a missing one stays missing until the history clears.
        if (v->state == kPadUsable) {
            v->state = kPadUnusable;
        }
        return 0;
    }
    v->state = kPadUsable;
    // A controller of any other type answers but is never read.
    if (packet[1] != kPadTypeDigital && packet[1] != kPadTypeTorvane) {
        v->state = kPadUnusable;
        return 0;
    }
    return 1;
}

static void ReadDigitalPad(const uint8_t *packet, PadState *pad)
{
    uint16_t held = PacketButtons(packet);
    int32_t range = SteerRange();
    // The d-pad stands in for the twist: with max twist 2 (range 75), RIGHT gives 128 + 75 = 203,
    // and LEFT with RIGHT together cancel back to 128.
    int32_t twist = kPadCentre;
    twist += (held & kPadRight) ? range : 0;
    twist -= (held & kPadLeft) ? range : 0;
    pad->held = held;
    pad->twist = (uint16_t)twist;
    // Each analog travel is either 0 or full (106), depending on its button.
    pad->analogI = (held & kPadCross) ? kPadAnalogFull : 0;
    pad->analogII = (held & kPadSquare) ? kPadAnalogFull : 0;
    pad->analogL = (held & kPadL1) ? kPadAnalogFull : 0;
}

// The twist and the analog travel also press the buttons the digital pad
// would use for them, so menus work with either controller.
static void ReadTorvane(const uint8_t *packet, PadState *pad)
{
    uint16_t held = PacketButtons(packet);
    int32_t twist = packet[4];
    // Each travel is measured from its calibrated neutral and clamped to 0..106, so a reading
    // below neutral counts as 0.
    int32_t analogI = ClampAnalog((int32_t)packet[5] - (int32_t)g_TorvaneNeutralI);
    int32_t analogII = ClampAnalog((int32_t)packet[6] - (int32_t)g_TorvaneNeutralII);
    int32_t analogL = ClampAnalog((int32_t)packet[7] - (int32_t)g_TorvaneNeutralL);
    // Twist above 162 also holds RIGHT and twist at or below 93 holds LEFT; between them neither
    // is held.
    if (twist > kTwistRightAbove) {
        held |= kPadRight;
    } else if (twist <= kTwistLeftAtMost) {
        held |= kPadLeft;
    }
    held |= analogI > kPadAnalogPressed ? kPadCross : 0;
    held |= analogII > kPadAnalogPressed ? kPadSquare : 0;
    held |= analogL > kPadAnalogPressed ? kPadL1 : 0;
    pad->held = held;
    pad->twist = (uint16_t)twist;
    pad->analogI = (uint16_t)analogI;
    pad->analogII = (uint16_t)analogII;
    pad->analogL = (uint16_t)analogL;
}

static void UpdateRepeat(PadState *pad)
{
    uint16_t held = pad->held;
    // Starts as the buttons newly down this frame; the clock below may widen it to every held
    // button.
    pad->pressedRepeat = held & (uint16_t)~s_padPrevHeld;
    // The clock restarts whenever the held set changes, even when a second button joins, and
    // whenever nothing is held.
    if (held != s_padPrevHeld || held == 0) {
        s_padRepeatTimer = 0;
    } else if (s_padRepeatTimer == kRepeatFirst) {
        pad->pressedRepeat = held;
        s_padRepeatTimer = kRepeatFirst + 1;
    } else if (s_padRepeatTimer > kRepeatLast) {
        s_padRepeatTimer = kRepeatFirst;
    } else {
        s_padRepeatTimer++;
    }
}

static int16_t SteerValue(int32_t offset)
{
    // Measured from the calibrated neutral. With dead zone 6 and range 25, an offset of 20 gives
    // 14 and an offset of 40 gives 34, clamped to 25; negative offsets mirror this.
    int32_t d = offset - g_TorvaneSteerNeutral;
    int32_t zone = SteerDeadZone();
    int32_t range = SteerRange();
    int32_t steer;
    if (d > 0) {
        steer = d - zone < 0 ? 0 : d - zone;
        steer = steer > range ? range : steer;
    } else {
        steer = d + zone > 0 ? 0 : d + zone;
        steer = steer < -range ? -range : steer;
    }
    return (int16_t)steer;
}

void UpdatePadState(void)
{
    const uint8_t *packet = g_PadBuffers[0];
    PadState *pad = &g_PadState;
    // The controller type byte sits in the high half and the status byte in the low half.
    pad->raw = (uint16_t)(packet[0] | packet[1] << 8);
    g_PadType = packet[1];
    int32_t offset = 0;
    if (ValidatePacket(packet)) {
        if (packet[1] == kPadTypeDigital) {
            ReadDigitalPad(packet, pad);
        } else {
            ReadTorvane(packet, pad);
        }
        pad->previousHeld = s_padPrevHeld;
        pad->pressed = pad->held & (uint16_t)~s_padPrevHeld;
        UpdateRepeat(pad);
        offset = pad->twist - kPadCentre;
    } else {
        pad->raw = 1;
        pad->held = 0;
        pad->pressed = 0;
        pad->pressedRepeat = 0;
        pad->twist = kPadCentre;
        pad->analogI = 0;
        pad->analogII = 0;
        pad->analogL = 0;
        s_padRepeatTimer = 0;
    }
    // Stored after either branch, so after a neutral frame a button still held counts as a fresh
    // press.
    s_padPrevHeld = pad->held;
    pad->steer = SteerValue(offset);
    g_TorvaneSteer = pad->steer;
    g_PadHeld = pad->held;
    g_PadPressed = pad->pressed;
    g_PadPressedRepeat = pad->pressedRepeat;
    g_TorvaneAnalogI = pad->analogI;
    g_TorvaneAnalogII = pad->analogII;
    g_TorvaneAnalogL = pad->analogL;

    // The diagnostics switch is read on the first update and again after ResetPadState sets it
    // back to -1.
    if (s_traceEnabled < 0) {
        s_traceEnabled = DiagnosticsEnabled("input.debug");
    }
    // Only frames with a button held or pressed are traced, so an idle pad prints nothing.
    if (s_traceEnabled && (pad->held != 0 || pad->pressed != 0)) {
        printf("pad input: raw=%02x,%02x,%02x,%02x type=%02x held=%04x pressed=%04x\n", packet[0], packet[1],
               packet[2], packet[3], g_PadType, pad->held, pad->pressed);
    }
}
