// The console's geometry coprocessor in software and the geometry library on
// top of it: 4.12 fixed-point matrices and vectors, perspective projection
// with ordering-table depths, back-face tests, lighting and depth cueing,
// sines, cosines and square roots.
//
// One process-wide register file, zero at start, used by the main thread
// alone. Nothing fails: results saturate and overflows show only in the FLAG
// register and in the flag outputs of the projection calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct PolyGT3Packet;

// 3 × 3 matrix in 4.12 and a translation (or, in the light and colour slots,
// the back and far colours).
struct GteMatrix {
    int16_t m[3][3];
    int32_t t[3];
};

struct GteVector {
    int32_t x, y, z;
    int32_t pad;
};

// Vertices, 4.12 normals and the angles of RotMatrix. Only x, y, z are read
// or written.
struct GteShortVector {
    int16_t x, y, z;
    int16_t pad;
};

// The code byte is the GPU command of the primitive the colour is meant for;
// lighting and depth cueing carry it through.
struct GteColor {
    uint8_t r, g, b, code;
};

// Records the game's data and the frame capture lay out in memory.
static_assert(sizeof(GteMatrix) == 32 && offsetof(GteMatrix, t) == 20);
static_assert(sizeof(GteVector) == 16 && sizeof(GteShortVector) == 8 && sizeof(GteColor) == 4);
static_assert(offsetof(GteColor, code) == 3);

// Data registers, in the order of Tesk_GteDataRead / Tesk_GteDataWrite.
enum {
    kGteDataV0XY = 0,
    kGteDataV0Z = 1,
    kGteDataV1XY = 2,
    kGteDataV1Z = 3,
    kGteDataV2XY = 4,
    kGteDataV2Z = 5,
    kGteDataRGBC = 6,
    kGteDataOTZ = 7,
    kGteDataIR0 = 8,
    kGteDataIR1 = 9,
    kGteDataIR2 = 10,
    kGteDataIR3 = 11,
    kGteDataSXY0 = 12,
    kGteDataSXY1 = 13,
    kGteDataSXY2 = 14,
    kGteDataSXYP = 15,
    kGteDataSZ0 = 16,
    kGteDataSZ1 = 17,
    kGteDataSZ2 = 18,
    kGteDataSZ3 = 19,
    kGteDataRGB0 = 20,
    kGteDataRGB1 = 21,
    kGteDataRGB2 = 22,
    kGteDataRES1 = 23,
    kGteDataMAC0 = 24,
    kGteDataMAC1 = 25,
    kGteDataMAC2 = 26,
    kGteDataMAC3 = 27,
    kGteDataCount = 28,
};

// Control registers, in the order of Tesk_GteCtrlRead / Tesk_GteCtrlWrite.
// Each matrix slot is five words of packed elements (two per word in row
// order, the ninth alone) and three 32-bit words.
enum {
    kGteCtrlRotation = 0,   // 0-4 elements, 5-7 translation
    kGteCtrlTranslation = 5,
    kGteCtrlLight = 8,      // 8-12 light directions, 13-15 back colour
    kGteCtrlBackColor = 13,
    kGteCtrlColor = 16,     // 16-20 light colours, 21-23 far colour
    kGteCtrlFarColor = 21,
    kGteCtrlOFX = 24,       // whole pixels, seen as 16.16
    kGteCtrlOFY = 25,
    kGteCtrlH = 26,
    kGteCtrlDQA = 27,
    kGteCtrlDQB = 28,
    kGteCtrlZSF3 = 29,
    kGteCtrlZSF4 = 30,
    kGteCtrlFLAG = 31,
    kGteCtrlCount = 32,
};

// FLAG bits.
constexpr uint32_t kGteFlagMac1Positive = 1u << 30;
constexpr uint32_t kGteFlagMac2Positive = 1u << 29;
constexpr uint32_t kGteFlagMac3Positive = 1u << 28;
constexpr uint32_t kGteFlagMac1Negative = 1u << 27;
constexpr uint32_t kGteFlagMac2Negative = 1u << 26;
constexpr uint32_t kGteFlagMac3Negative = 1u << 25;
constexpr uint32_t kGteFlagIr1 = 1u << 24;
constexpr uint32_t kGteFlagIr2 = 1u << 23;
constexpr uint32_t kGteFlagIr3 = 1u << 22;
constexpr uint32_t kGteFlagColorR = 1u << 21;
constexpr uint32_t kGteFlagColorG = 1u << 20;
constexpr uint32_t kGteFlagColorB = 1u << 19;
constexpr uint32_t kGteFlagSz3Otz = 1u << 18;
constexpr uint32_t kGteFlagDivide = 1u << 17;
constexpr uint32_t kGteFlagMac0Positive = 1u << 16;
constexpr uint32_t kGteFlagMac0Negative = 1u << 15;
constexpr uint32_t kGteFlagSx2 = 1u << 14;
constexpr uint32_t kGteFlagSy2 = 1u << 13;
constexpr uint32_t kGteFlagIr0 = 1u << 12;
constexpr uint32_t kGteFlagError = 1u << 31;
// The bits that raise the error summary: 30-23 and 18-13.
constexpr uint32_t kGteFlagErrorMask = 0x7F87E000;

// Command word fields.
constexpr uint32_t kGteCmdSf = 1u << 19; // sums shifted right by 12
constexpr uint32_t kGteCmdLm = 1u << 10; // IR results saturate at 0
enum {
    kGteOpRtps = 0x01,
    kGteOpNclip = 0x06,
    kGteOpOp = 0x0C,
    kGteOpDpcs = 0x10,
    kGteOpIntpl = 0x11,
    kGteOpMvmva = 0x12,
    kGteOpNcds = 0x13,
    kGteOpCdp = 0x14,
    kGteOpNcdt = 0x16,
    kGteOpNccs = 0x1B,
    kGteOpCc = 0x1C,
    kGteOpNcs = 0x1E,
    kGteOpNct = 0x20,
    kGteOpSqr = 0x28,
    kGteOpDcpl = 0x29,
    kGteOpDpct = 0x2A,
    kGteOpAvsz3 = 0x2D,
    kGteOpAvsz4 = 0x2E,
    kGteOpRtpt = 0x30,
    kGteOpGpf = 0x3D,
    kGteOpGpl = 0x3E,
    kGteOpNcct = 0x3F,
};
// MVMVA's choices: matrix (mx), vector (v) and translation (cv).
enum { kGteMxRotation = 0, kGteMxLight = 1, kGteMxColor = 2, kGteMxComposite = 3 };
enum { kGteVecV0 = 0, kGteVecV1 = 1, kGteVecV2 = 2, kGteVecIr = 3 };
enum { kGteCvTranslation = 0, kGteCvBackColor = 1, kGteCvFarColor = 2, kGteCvNone = 3 };

constexpr uint32_t Tesk_GteMvmvaWord(uint32_t mx, uint32_t v, uint32_t cv)
{
    return kGteOpMvmva | (mx & 3) << 17 | (v & 3) << 15 | (cv & 3) << 13;
}

// ---- The coprocessor, register level ----

// Runs one command; an unknown operation is logged and changes nothing.
void Tesk_GteCommand(uint32_t word);
uint32_t Tesk_GteDataRead(int32_t index);
void Tesk_GteDataWrite(int32_t index, uint32_t value);
int32_t Tesk_GteCtrlRead(int32_t index);
void Tesk_GteCtrlWrite(int32_t index, int32_t value);

// The console SDK's register moves. Word pointers need not be aligned.
void Tesk_GteLdv0(const GteShortVector *v);
void Tesk_GteLdv3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2);
void Tesk_GteLdv01c(const GteShortVector *v); // two consecutive vectors
void Tesk_GteLdv3c(const GteShortVector *v);  // three consecutive vectors
void Tesk_GteLdRgb(const void *word);
void Tesk_GteStRgb(void *word); // RGB2
void Tesk_GteLdClmv(const int16_t *column); // IR1-IR3 = p[0], p[3], p[6]
void Tesk_GteStClmv(int16_t *column);
void Tesk_GteLdTr(int32_t x, int32_t y, int32_t z);
void Tesk_GteLdTx(int32_t x);
void Tesk_GteLdTy(int32_t y);
void Tesk_GteLdTz(int32_t z);
void Tesk_GteStsxy(void *word); // the newest screen coordinate
void Tesk_GteStsxy3(void *word0, void *word1, void *word2);
void Tesk_GteStsxy01c(void *words); // screen coordinates 0 and 1 to two words
void Tesk_GteStsxy3Gt3(PolyGT3Packet *poly);
void Tesk_GteStszotz(void *word); // SZ3 >> 2
void Tesk_GteStotz(void *word);
void Tesk_GteStopz(void *word); // MAC0
void Tesk_GteRtps(void);
void Tesk_GteRtpt(void);
void Tesk_GteNclip(void);
void Tesk_GteAvsz3(void);
void Tesk_GteAvsz4(void);
void Tesk_GteDpcs(void);
void Tesk_GteLcir(void); // light-colour matrix × IR

// Test-only: the register file back to zero.
void Tesk_GteResetForTests(void);

// ---- The geometry library ----

void InitGeom(void);
void SetGeomOffset(int32_t ofx, int32_t ofy);
void SetGeomScreen(int32_t h);
void ReadGeomOffset(int32_t *ofx, int32_t *ofy); // a null pointer is skipped
int32_t ReadGeomScreen(void);
void SetRotMatrix(const GteMatrix *m);
void SetTransMatrix(const GteMatrix *m);
void SetTransVector(const GteVector *v);
void SetLightMatrix(const GteMatrix *m);
void SetColorMatrix(const GteMatrix *m);
void SetBackColor(int32_t r, int32_t g, int32_t b);
void SetFarColor(int32_t r, int32_t g, int32_t b);
void SetFogNear(int32_t a, int32_t h);

// 4096 to a turn, results -4096..4096.
int32_t rsin(int32_t a);
int32_t rcos(int32_t a);
int32_t sin_1(int32_t a); // quarter-wave look-up for 0..4096 only
// x is meaningful in 0..0x7FFFFFFF; negative x is logged and still answered.
int32_t SquareRoot0(int64_t x);
int32_t SquareRoot12(int64_t x);

GteMatrix *RotMatrix(const GteShortVector *r, GteMatrix *m);
GteMatrix *RotMatrixX(int32_t angle, GteMatrix *m);
GteMatrix *RotMatrixY(int32_t angle, GteMatrix *m);
GteMatrix *RotMatrixZ(int32_t angle, GteMatrix *m);
GteMatrix *RotMatrixYXZ(const GteShortVector *r, GteMatrix *m);
GteMatrix *TransMatrix(GteMatrix *m, const GteVector *v);
GteMatrix *ScaleMatrix(GteMatrix *m, const GteVector *v);
GteMatrix *TransposeMatrix(const GteMatrix *m, GteMatrix *out);
GteMatrix *MulMatrix(GteMatrix *m0, const GteMatrix *m1);
GteMatrix *MulMatrix0(const GteMatrix *m0, const GteMatrix *m1, GteMatrix *out);
void ApplyMatrix(const GteMatrix *m, const GteShortVector *v, GteVector *out);
void ApplyRotMatrix(const GteShortVector *v, GteVector *out);

void RotTrans(const GteShortVector *v, GteVector *out, int32_t *flag);
int32_t RotTransPers(const GteShortVector *v, int32_t *sxy, int32_t *p, int32_t *flag);
int32_t RotTransPers3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2, int32_t *sxy0,
                      int32_t *sxy1, int32_t *sxy2, int32_t *p, int32_t *flag);
int32_t RotTransPers4(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                      const GteShortVector *v3, int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *sxy3,
                      int32_t *p, int32_t *flag);
int32_t RotAverage3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2, int32_t *sxy0,
                    int32_t *sxy1, int32_t *sxy2, int32_t *p, int32_t *flag);
int32_t RotAverage4(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                    const GteShortVector *v3, int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *sxy3,
                    int32_t *p, int32_t *flag);
int32_t RotAverageNclip3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                         int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *p, int32_t *otz, int32_t *flag);
int32_t RotAverageNclip4(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                         const GteShortVector *v3, int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *sxy3,
                         int32_t *p, int32_t *otz, int32_t *flag);
int32_t NormalClip(int32_t sxy0, int32_t sxy1, int32_t sxy2);
int32_t AverageZ3(int32_t sz0, int32_t sz1, int32_t sz2);
int32_t AverageZ4(int32_t sz0, int32_t sz1, int32_t sz2, int32_t sz3);

void NormalColor(const GteShortVector *n, GteColor *out);
void NormalColor3(const GteShortVector *n0, const GteShortVector *n1, const GteShortVector *n2, GteColor *out0,
                  GteColor *out1, GteColor *out2);
// The game's call forms pass a colour that lighting without an input colour
// never reads.
void NormalColor(const GteShortVector *n, const GteColor *unused, GteColor *out);
void NormalColor3(const GteShortVector *n0, const GteShortVector *n1, const GteShortVector *n2,
                  const GteColor *unused, GteColor *out0, GteColor *out1, GteColor *out2);
void NormalColorCol(const GteShortVector *n, const GteColor *in, GteColor *out);
void NormalColorCol3(const GteShortVector *n0, const GteShortVector *n1, const GteShortVector *n2,
                     const GteColor *in, GteColor *out0, GteColor *out1, GteColor *out2);
void NormalColorDpq(const GteShortVector *n, const GteColor *in, int32_t p, GteColor *out);
void DpqColor(const GteColor *in, int32_t p, GteColor *out);

// Not implemented: a once-only notice, 0, the output left as it was.
int32_t VectorNormal(const GteVector *v, GteVector *out);
int32_t VectorNormalS(const GteVector *v, GteShortVector *out);
int32_t VectorNormalSS(const GteShortVector *v, GteShortVector *out);
