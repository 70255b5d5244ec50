// The game's pad layer: the receive buffers the SDK fills at VSync, the
// per-frame pad state every scene reads (held, pressed and repeated
// buttons, the twist controller's analog values and a steering value), the
// controller validity tracker, the twist-controller calibration and the
// button mapping the race code looks its controls up in.
#pragma once

#include <stdint.h>

enum {
    kPadBufferCount = 2,
    kPadBufferSize = 40,
    kPadPacketSize = 8, // the bytes of the first buffer this layer reads
    kTorvaneSteerRangeCount = 4,
    kTorvaneSteerDeadZoneCount = 4,
    kPadPresetCount = 8,
    kPadMappingSlotCount = 8,
};

// Game button word: 16 bits, 1 = pressed.
enum {
    kPadLeft = 0x8000,
    kPadDown = 0x4000,
    kPadRight = 0x2000,
    kPadUp = 0x1000,
    kPadStart = 0x0800,
    kPadR3 = 0x0400,
    kPadL3 = 0x0200,
    kPadSelect = 0x0100,
    kPadSquare = 0x0080,
    kPadCross = 0x0040,
    kPadCircle = 0x0020,
    kPadTriangle = 0x0010,
    kPadR1 = 0x0008,
    kPadL1 = 0x0004,
    kPadR2 = 0x0002,
    kPadL2 = 0x0001,
};

// Controller types (packet byte 1) and validity states.
enum {
    kPadTypeDigital = 0x41,
    kPadTypeTorvane = 0x23,
    kPadUsable = 0,
    kPadMissing = 1,  // "INSERT CONTROLLER"
    kPadUnusable = 2, // "CONTROLLER ERROR"
};

// Slots of each half of the button mapping.
enum {
    kPadSlotSteerLeft = 0,
    kPadSlotSteerRight = 1,
    kPadSlotAccelerate = 2,
    kPadSlotBrake = 3,
    kPadSlotShiftUp = 4,
    kPadSlotShiftDown = 5,
    kPadSlotView = 6,
};

struct PadState {
    uint16_t raw;          // packet bytes 0 (low) and 1 (high); 1 while neutral
    uint16_t held;         // with the twist controller's synthesised buttons
    uint16_t previousHeld; // kept through neutral frames
    uint16_t pressed;
    uint16_t pressedRepeat;
    uint16_t twist; // 0..255, 128 = centre
    uint16_t analogI;
    uint16_t analogII;
    uint16_t analogL;  // 0..106 after calibration
    uint8_t unused[4]; // not written by the pad layer
    int16_t steer;
};

struct PadValidation {
    int32_t state;         // kPadUsable, kPadMissing or kPadUnusable
    int32_t framesLeft;    // frames in which a twist controller is still tested
    int32_t history;       // failure bits, shifted out one per frame
    uint8_t lastShownType; // the pad-type hint's last controller type
};

struct PadButtonMapping {
    uint16_t digital[kPadMappingSlotCount];
    uint16_t torvane[kPadMappingSlotCount];
};

// Filled by VSync(0) once registered with GameInitPad. The first eight bytes
// of the first buffer are the controller packet: status (0 = present), type,
// two active-low button bytes (high byte first), twist, analog I, II and L.
// The port's analog mapper overwrites them with a twist-controller packet.
extern uint8_t g_PadBuffers[kPadBufferCount][kPadBufferSize];

extern PadState g_PadState;
extern PadValidation g_PadValidation;
extern PadButtonMapping g_PadButtonMapping;

// Mirrors of this frame's pad state.
extern uint16_t g_PadHeld;
extern uint16_t g_PadPressed;
extern uint16_t g_PadPressedRepeat;
extern uint8_t g_PadType; // packet byte 1
extern uint16_t g_TorvaneAnalogI;
extern uint16_t g_TorvaneAnalogII;
extern uint16_t g_TorvaneAnalogL;
extern int16_t g_TorvaneSteer;

// The twist controller's calibration and the mapping presets (saved).
extern int16_t g_TorvaneSteerNeutral; // centre offset
extern uint16_t g_TorvaneNeutralI;    // rest values of the analog buttons
extern uint16_t g_TorvaneNeutralII;
extern uint16_t g_TorvaneNeutralL;
extern uint16_t g_TorvaneSteerPlay; // 0..3: the dead zone
extern uint16_t g_TorvaneMaxTwist;  // 0..3: the steering range
extern int16_t g_PadMappingIndex;
extern int16_t g_TorvaneMappingIndex;

extern const int16_t g_TorvaneSteerRange[kTorvaneSteerRangeCount];
extern const int32_t g_TorvaneSteerDeadZone[kTorvaneSteerDeadZoneCount];
extern const uint16_t g_PadButtonPresets[kPadPresetCount][kPadMappingSlotCount];
extern const uint16_t g_TorvaneButtonPresets[kPadPresetCount][kPadMappingSlotCount];

// Registers the two buffers with the SDK's pad reader, which clears them;
// returns its result (1).
int GameInitPad(void);

// The pad layer's start values: state, mirrors and calibration cleared,
// steer play 1, the tracker testing the next 33 frames. The diagnostics
// switch of the pad trace is read again at the next update.
void ResetPadState(void);

// Loads digital-pad preset and twist-controller preset (each clamped to
// 0..7) into the two halves of the mapping.
void LoadPadButtonMapping(int32_t padPreset, int32_t torvanePreset);

// Once per logic frame, after the port has written the first buffer.
void UpdatePadState(void);
