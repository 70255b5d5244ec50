// Force feedback: the player car's state turned into a steering torque for
// a racing wheel or into the rumble motors of a gamepad, with the player's
// switch and strength.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct SDL_Joystick;

struct ForceFeedbackTuning {
    float gain; // at evaluation the strength percent / 100
    float center;
    float slide;
    float collision;
    float road;
    float damper;
    float minForce;
    float softLock;
    float engine;
    int32_t invert;
    int32_t enabled;
};

struct ForceFeedbackInputs {
    int32_t steer;          // 4096 = full lock
    int32_t speed;          // 800 = full
    int32_t slip;           // magnitude 1024 = full
    int32_t gripLossTimer;  // above 0 while grip is lost
    int32_t impact;         // 64 = full
    int32_t surface;        // 128 = full
    int32_t grade;          // 64 = full
    float engineWave;       // -1..1
    float axisNow;          // this frame's steering deflection
    float axisPrevious;
    float previousOutput;   // the smoothed torque of the previous frame
    uint32_t active;        // the fields come from a running race
};

struct ForceFeedbackOutput {
    float torque;  // -1..1, smoothed
    float lowRumble;
    float highRumble;
};

void PortUpdateForceFeedback(void);
int32_t PortForceFeedbackEnabled(void);
void PortSetForceFeedbackEnabled(int32_t enabled);
int32_t PortForceFeedbackGainPercent(void);
void PortSetForceFeedbackGainPercent(int32_t percent);
void PortToggleForceFeedback(void);
int32_t PortAdjustForceFeedbackGain(int32_t direction);
void PortForceFeedbackLabel(char *text, size_t size);
// Releases the effect bound to joystick and forgets it as rejected.
void ForceFeedbackDetachJoystick(SDL_Joystick *joystick);

void ForceFeedbackDefaultTuning(ForceFeedbackTuning *tuning);
ForceFeedbackOutput ForceFeedbackEvaluate(const ForceFeedbackTuning *tuning, const ForceFeedbackInputs *inputs);

// The player file's lines over its bytes: enabled and percent change only
// for lines that set them.
void ForceFeedbackParsePlayerFile(const uint8_t *data, uint64_t size, int32_t *enabled, int32_t *percent);
// The constant-force level for a torque: -32767..32767.
int32_t ForceFeedbackLevel(float torque);

// Test-only: forgets the settings and releases every device.
void ForceFeedbackResetForTests(void);
