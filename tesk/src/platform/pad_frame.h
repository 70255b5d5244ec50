// The console's controller response: one 34-byte frame per port, which
// VSync copies into the game's receive buffers.
#pragma once

#include <stdint.h>

enum {
    kPadFrameSize = 34,
    kPadPortCount = 2,
    kPadStatusAnswered = 0x00,
};

// Controller kinds (frame byte 1); kPadKindNone is also the fill of a port
// with nothing connected.
enum {
    kPadKindDigital = 0x41,
    kPadKindAnalog = 0x73,
    kPadKindJoystick = 0x53,
    kPadKindMouse = 0x12,
    kPadKindKeyboard = 0x96,
    kPadKindNone = 0xFF,
};

// The game's button word: 1 = pressed. Frame bytes 2 and 3 hold its
// complement, high byte first.
enum {
    kPadButtonL2 = 0x0001,
    kPadButtonR2 = 0x0002,
    kPadButtonL1 = 0x0004,
    kPadButtonR1 = 0x0008,
    kPadButtonTriangle = 0x0010,
    kPadButtonCircle = 0x0020,
    kPadButtonCross = 0x0040,
    kPadButtonSquare = 0x0080,
    kPadButtonSelect = 0x0100,
    kPadButtonL3 = 0x0200,
    kPadButtonR3 = 0x0400,
    kPadButtonStart = 0x0800,
    kPadButtonUp = 0x1000,
    kPadButtonRight = 0x2000,
    kPadButtonDown = 0x4000,
    kPadButtonLeft = 0x8000,
};

struct PadFrame {
    uint8_t status;
    uint8_t kind;
    uint8_t buttons[2]; // active low, high byte of the word first
    uint8_t analog[4];  // right X, right Y, left X, left Y (0x80 centre)
    uint8_t reserved[26];
};

static_assert(sizeof(PadFrame) == kPadFrameSize, "a pad frame is the console's 34-byte response");
