// The game's integer maths: the arctangent, the axis rotations and matrix
// products it builds its views from, the pseudo-random generator, angle
// differences and blends, the installed track's centre line between points
// and race time in milliseconds.
//
// Conventions: 4096 is 1.0 (4.12) in sines, cosines and matrix elements;
// angles are 12-bit, 4096 to a turn; world positions are 32-bit. Division
// rounds toward zero everywhere. Every result is bit-exact: replays, rivals
// and camera paths depend on it. Main thread only.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

struct RenderState;
struct GameCamera;

enum {
    kAngleTurn = 4096,
    kAngleHalfTurn = 2048,
    kAngleMask = 0xFFF,
    kAtanTableSize = 1025,
};

// round(atan(i / 1024) × 2048 / pi) for i = 0..1024: 0 .. 512.
extern const int16_t g_AtanTable[kAtanTableSize];

// The angle of the vector (x, y), x along angle 0 and y along angle 1024,
// in -1024..3072 (not masked).
int32_t Atan2(int32_t x, int32_t y);

// The 3 × 3 part of m becomes a rotation by a about one axis (rsin, rcos);
// the translation is left alone.
void BuildRotMatrixX(GteMatrix *m, int32_t a);
void BuildRotMatrixY(GteMatrix *m, int32_t a);
void BuildRotMatrixZ(GteMatrix *m, int32_t a);

// m1 = m0 × m1 on the 3 × 3 part: 64-bit sums >> 12, low 16 bits kept.
void MulMatrix2(const GteMatrix *m0, GteMatrix *m1);
// out = (m × v) >> 12 per row, in 64 bits, truncated to the output width.
GteShortVector *ApplyMatrixSV(const GteMatrix *m, const GteShortVector *v, GteShortVector *out);
GteVector *ApplyMatrixLV(const GteMatrix *m, const GteVector *v, GteVector *out);

// Builds the camera matrix Z(roll) × X(pitch) × Y(yaw) and the look-behind
// matrix of the render state, hands the camera to the render world and
// loads the camera matrix into the geometry unit.
void SetCameraRotMatrix(RenderState *state, const GameCamera *camera);

// seed = seed × 1103515245 + 12345; 0 at start and never reseeded.
extern uint32_t g_RandomSeed;
int32_t Random15(void);                      // 0..32767
int32_t RandomIndex(int32_t n);              // 0..n-1 (12 bits); 0 without a draw for n <= 0
int32_t RandomRange(int32_t a, int32_t b);   // a..b (12 bits); a without a draw for b < a

int32_t GetAngleDelta(int32_t a, int32_t b);    // shortest turn from a to b, -2048..2048
int32_t GetAngleDistance(int32_t a, int32_t b); // its size, 0..2048
int32_t BlendAngle(int32_t a, int32_t b, int32_t f); // f of 1024 along the shorter arc, 0..4095

// The installed centre line between point i and the next (indices wrap,
// negative ones too), at f of 1024.
int32_t InterpolateTrackAngle(int32_t i, int32_t f);
int32_t SmoothTrackAngle(int32_t i, int32_t f);
// out.y is half the blended road height.
void InterpolateTrackPoint(int32_t i, GteVector *out, int32_t f);

// Race milliseconds of a frame count at 25 frames a second plus extra,
// saturated to 32 bits.
int32_t FramesToMilliseconds(int32_t frames, int32_t extra);
