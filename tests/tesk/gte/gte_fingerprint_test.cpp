// A regression guard for speed work on the coprocessor: every command run on
// many random register files (full-range values that saturate, and modest
// ones that do not), with random sf, lm and MVMVA fields, and the library's
// projection and lighting calls on random inputs. Each result fingerprints
// all data registers and FLAG.
//
// The expected values are what the commands produced before their code was
// rewritten for speed; the rewrite must not change a single bit. The golden
// rows in gte_commands_test.cpp say why the values are right; this says
// they stayed the same.
#include "tesk/src/tesk/libgte.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

class GteFingerprintTest : public zvtest::SdkTest {};

struct Fnv {
    uint64_t hash = 0xCBF29CE484222325ull;
    void Add(uint32_t value)
    {
        for (int i = 0; i < 4; i++) {
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }
};

struct Lcg {
    uint64_t state;
    uint32_t Next(void)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(state >> 32);
    }
    // Full range, or small enough that fewer and fewer sums saturate.
    uint32_t Value(int mode)
    {
        uint32_t r = Next();
        switch (mode) {
        case 0:
            return r;
        case 1:
            // About ±2048 in each half.
            return ((uint32_t)((int32_t)(r << 20) >> 20) & 0xFFFF) | (uint32_t)((int32_t)r >> 20) << 16;
        case 2:
            return r & 0x0FFF0FFF; // both halves small and positive
        default:
            return r & 0x00FF00FF; // tiny: lighting without saturation
        }
    }
};

// Each op and the fingerprint it left before the speed work.
struct OpPrint {
    uint32_t op;
    uint64_t expected;
};
constexpr OpPrint kOps[] = {
    {kGteOpRtps, 0x43bec6683f0837d9ull},
    {kGteOpNclip, 0x7e3cbb22493d143full},
    {kGteOpOp, 0x7fa625b9af52cd8cull},
    {kGteOpDpcs, 0xf6da08cc86bf25b3ull},
    {kGteOpIntpl, 0xbd1fb4add71f6319ull},
    {kGteOpMvmva, 0x72497e0fb2e26476ull},
    {kGteOpNcds, 0x2af714beca758191ull},
    {kGteOpCdp, 0x73577de6118ff1ccull},
    {kGteOpNcdt, 0x4ffdb0621e4ca5d6ull},
    {kGteOpNccs, 0xa215297cefc3410bull},
    {kGteOpCc, 0x2dc02f2b70389781ull},
    {kGteOpNcs, 0x8d3d38b588b520b0ull},
    {kGteOpNct, 0x7b1a54fa695d3730ull},
    {kGteOpSqr, 0x8008d14640a54761ull},
    {kGteOpDcpl, 0x45fbe97ac1d190d9ull},
    {kGteOpDpct, 0x171205e520a79d34ull},
    {kGteOpAvsz3, 0xa6fba17cdb0a9d27ull},
    {kGteOpAvsz4, 0x07aaab334cc562dcull},
    {kGteOpRtpt, 0xea4160d00cdc4a13ull},
    {kGteOpGpf, 0x67dbe25df3727b6aull},
    {kGteOpGpl, 0x4d47d1764612a502ull},
    {kGteOpNcct, 0x0162e91c86c358c3ull},
};
constexpr int kOpCount = sizeof(kOps) / sizeof(kOps[0]);

void AddRegisters(Fnv &fnv)
{
    for (int32_t i = 0; i < 32; i++) {
        fnv.Add(Tesk_GteDataRead(i));
    }
    fnv.Add((uint32_t)Tesk_GteCtrlRead(31));
}

// Register files at random; each op with every one of them.
TEST_F(GteFingerprintTest, EveryCommandOnRandomRegisters)
{
    tesk_logLevel = kTeskLogError + 1;
    Lcg rng = {2024};
    uint64_t got[kOpCount];
    Fnv fnv[kOpCount];
    for (int trial = 0; trial < 3000; trial++) {
        int mode = trial % 4;
        uint32_t control[32];
        uint32_t data[32];
        for (int i = 0; i < 32; i++) {
            control[i] = rng.Value(mode);
            data[i] = rng.Value(mode);
        }
        control[26] &= 0xFFFF; // H: a divisor scale
        if (mode == 3) {
            for (int i : {5, 6, 7, 13, 14, 15, 21, 22, 23}) {
                control[i] &= 0xFF; // translation, back and far colour: whole 32-bit words
            }
        }
        uint32_t fields = rng.Next();
        if (mode == 3) {
            fields |= kGteCmdSf; // tiny values without the shift would saturate all the same
        }
        for (int k = 0; k < kOpCount; k++) {
            for (int32_t i = 0; i < 32; i++) {
                Tesk_GteCtrlWrite(i, (int32_t)control[i]);
            }
            // Data registers 15 (a FIFO push) and 28..31 (packed views and
            // read-only ones) are left to their owners.
            for (int32_t i = 0; i < 28; i++) {
                if (i != 15) {
                    Tesk_GteDataWrite(i, data[i]);
                }
            }
            uint32_t word = kOps[k].op | (fields & (kGteCmdSf | kGteCmdLm | 0x7E000));
            Tesk_GteCommand(word);
            AddRegisters(fnv[k]);
        }
    }
    for (int k = 0; k < kOpCount; k++) {
        got[k] = fnv[k].hash;
    }
    for (int k = 0; k < kOpCount; k++) {
        EXPECT_EQ(got[k], kOps[k].expected) << "op 0x" << std::hex << kOps[k].op << " now 0x" << got[k];
    }
}

// The library's per-face calls on random vertices, normals and colours
// under random matrices, as the game makes them.
TEST_F(GteFingerprintTest, ProjectionAndLightingCalls)
{
    Lcg rng = {99};
    Fnv project;
    Fnv light;
    for (int trial = 0; trial < 2000; trial++) {
        int mode = trial % 3;
        InitGeom();
        // Each call's values drawn last argument first, in statements of
        // their own: drawn inside one call, their order was the compiler's
        // choice, and another compiler drew other inputs.
        const int32_t offsetY = (int32_t)(rng.Next() % 480) - 120;
        const int32_t offsetX = (int32_t)(rng.Next() % 640) - 160;
        SetGeomOffset(offsetX, offsetY);
        SetGeomScreen((int32_t)(rng.Next() % 2048) + 1);
        const int32_t fogScale = (int32_t)(rng.Next() % 2048) + 1;
        const int32_t fogNear = (int32_t)(rng.Next() % 4000) + 1;
        SetFogNear(fogNear, fogScale);
        int32_t rgb[3];
        for (int i = 2; i >= 0; i--) {
            rgb[i] = (int32_t)(rng.Next() % 256);
        }
        SetFarColor(rgb[0], rgb[1], rgb[2]);
        for (int i = 2; i >= 0; i--) {
            rgb[i] = (int32_t)(rng.Next() % 256);
        }
        SetBackColor(rgb[0], rgb[1], rgb[2]);
        GteMatrix m[3];
        for (GteMatrix &mat : m) {
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    mat.m[r][c] = (int16_t)rng.Value(mode == 0 ? 0 : 1);
                }
                mat.t[r] = mode == 0 ? (int32_t)rng.Next() : (int32_t)(rng.Next() % 8000) - 2000;
            }
        }
        SetRotMatrix(&m[0]);
        SetTransMatrix(&m[0]);
        SetLightMatrix(&m[1]);
        SetColorMatrix(&m[2]);
        GteShortVector v[4];
        for (GteShortVector &x : v) {
            x.x = (int16_t)rng.Value(mode == 0 ? 0 : 1);
            x.y = (int16_t)rng.Value(mode == 0 ? 0 : 1);
            x.z = (int16_t)rng.Value(mode == 0 ? 0 : 1);
            x.pad = 0;
        }
        int32_t sxy[4] = {}, p = 0, otz = 0, flag = 0;
        project.Add((uint32_t)RotAverageNclip4(&v[0], &v[1], &v[2], &v[3], &sxy[0], &sxy[1], &sxy[2], &sxy[3], &p,
                                               &otz, &flag));
        for (int32_t s : sxy) {
            project.Add((uint32_t)s);
        }
        project.Add((uint32_t)p);
        project.Add((uint32_t)otz);
        project.Add((uint32_t)flag);
        project.Add((uint32_t)RotTransPers(&v[3], &sxy[0], &p, &flag));
        project.Add((uint32_t)sxy[0]);
        project.Add((uint32_t)flag);

        uint32_t word = rng.Next();
        GteColor in;
        memcpy(&in, &word, sizeof(in));
        GteColor out[3];
        NormalColorCol3(&v[0], &v[1], &v[2], &in, &out[0], &out[1], &out[2]);
        NormalColor3(&v[1], &v[2], &v[3], &out[0], &out[1], &out[2]);
        NormalColorCol(&v[3], &in, &out[1]);
        NormalColor(&v[2], &out[2]);
        NormalColorDpq(&v[0], &in, (int32_t)(rng.Next() % 5000), &out[0]);
        DpqColor(&in, (int32_t)(rng.Next() % 5000), &out[1]);
        for (const GteColor &c : out) {
            uint32_t w;
            memcpy(&w, &c, sizeof(w));
            light.Add(w);
        }
        AddRegisters(light);
    }
    EXPECT_EQ(project.hash, 0x525e17eef94f7854ull) << std::hex << project.hash;
    EXPECT_EQ(light.hash, 0x2fddea481af2d023ull) << std::hex << light.hash;
}

} // namespace
