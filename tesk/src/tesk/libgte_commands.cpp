// The coprocessor's command set: the command table, the lighting stages, the
// depth-cue interpolation, the colour FIFO, MVMVA, NCLIP and the Z means.
#include "tesk/src/tesk/libgte_local.h"
#include "tesk/src/tesk/tesk_log.h"

static const char kTeskModule[] = "tesk/src/tesk/libgte";

static constexpr uint32_t kColorBits[3] = {kGteFlagColorR, kGteFlagColorG, kGteFlagColorB};
// A MAC turns into a colour byte from 0..4095 (MAC >> 4).
enum { kGteColorMacMax = 4095 };

static uint32_t Gte_ColorByte(GteStep &step, int n, int32_t mac)
{
    if ((uint32_t)mac > kGteColorMacMax) {
        step.flag |= kColorBits[n];
    }
    if (mac < 0) {
        return 0;
    }
    return mac > kGteColorMacMax ? 255 : (uint32_t)mac >> 4;
}

// MAC1-MAC3 and IR1-IR3 while a colour command works on them, kept out of
// the register file until its stages are done (only the last stage's values
// are seen).
struct GteTriple {
    int32_t mac[3];
    int32_t ir[3];
};

static GteTriple Gte_CurrentTriple(void)
{
    GteTriple v;
    for (int n = 0; n < 3; n++) {
        v.mac[n] = g_gte.mac[n + 1];
        v.ir[n] = g_gte.ir[n + 1];
    }
    return v;
}

static void Gte_SetMac(GteStep &step, GteTriple &v, int n, int32_t mac)
{
    v.mac[n] = mac;
    v.ir[n] = Gte_SaturateIr(step, n, mac);
}

static void Gte_StoreTriple(const GteTriple &v)
{
    for (int n = 0; n < 3; n++) {
        g_gte.mac[n + 1] = v.mac[n];
        g_gte.ir[n + 1] = (int16_t)v.ir[n];
    }
}

// Pushes MAC1-MAC3 as a colour with RGBC's code byte.
static void Gte_PushColor(GteStep &step, const GteTriple &v)
{
    uint32_t r = Gte_ColorByte(step, 0, v.mac[0]);
    uint32_t g = Gte_ColorByte(step, 1, v.mac[1]);
    uint32_t b = Gte_ColorByte(step, 2, v.mac[2]);
    g_gte.rgb[0] = g_gte.rgb[1];
    g_gte.rgb[1] = g_gte.rgb[2];
    g_gte.rgb[2] = r | g << 8 | b << 16 | (g_gte.rgbc & 0xFF000000);
}

static int32_t Gte_ColorComponent(uint32_t word, int n)
{
    return (int32_t)((word >> (8 * n)) & 0xFF);
}

// Stage 1: IR = light matrix · normal, plain arithmetic.
static void Gte_LightDirections(GteStep &step, GteTriple &v, const int16_t normal[3])
{
    const GteMatrix &l = g_gte.light;
    for (int n = 0; n < 3; n++) {
        int64_t sum = (int64_t)(l.m[n][0] * normal[0]) + (int64_t)(l.m[n][1] * normal[1]) +
                      (int64_t)(l.m[n][2] * normal[2]);
        Gte_SetMac(step, v, n, (int32_t)(sum >> step.shift));
    }
}

// Stage 2: IR = back colour + light-colour matrix · IR, a checked sum.
static void Gte_LightColors(GteStep &step, GteTriple &v)
{
    const GteMatrix &c = g_gte.color;
    const int32_t *back = g_gte.light.t;
    const int32_t ir[3] = {v.ir[0], v.ir[1], v.ir[2]};
    for (int n = 0; n < 3; n++) {
        int64_t sum = (int64_t)back[n] * 4096 + (int64_t)(c.m[n][0] * ir[0]) + (int64_t)(c.m[n][1] * ir[1]) +
                      (int64_t)(c.m[n][2] * ir[2]);
        Gte_SetMac(step, v, n, Gte_MacFromSum(step, n, sum));
    }
}

// The light scaled by RGBC's colour: (R·16·IR1, G·16·IR2, B·16·IR3).
static void Gte_ColoredLight(const GteTriple &v, int64_t out[3])
{
    for (int n = 0; n < 3; n++) {
        out[n] = (int64_t)Gte_ColorComponent(g_gte.rgbc, n) * 16 * v.ir[n];
    }
}

static void Gte_ModulateColor(GteStep &step, GteTriple &v)
{
    int64_t products[3];
    Gte_ColoredLight(v, products);
    for (int n = 0; n < 3; n++) {
        Gte_SetMac(step, v, n, (int32_t)(products[n] >> step.shift));
    }
}

// The depth-cue step: from A towards the far colour by IR0.
static void Gte_Interpolate(GteStep &step, GteTriple &v, const int64_t a[3])
{
    for (int n = 0; n < 3; n++) {
        int64_t t = ((int64_t)g_gte.color.t[n] * 4096 - a[n]) >> step.shift;
        t = t < -0x8000 ? -0x8000 : (t > 0x7FFF ? 0x7FFF : t);
        Gte_SetMac(step, v, n, (int32_t)((a[n] + t * g_gte.ir[0]) >> step.shift));
    }
}

static void Gte_InterpolateColorWord(GteStep &step, GteTriple &v, uint32_t word)
{
    int64_t a[3];
    for (int n = 0; n < 3; n++) {
        a[n] = (int64_t)Gte_ColorComponent(word, n) << 16;
    }
    Gte_Interpolate(step, v, a);
}

static void Gte_InterpolateColoredLight(GteStep &step, GteTriple &v)
{
    int64_t a[3];
    Gte_ColoredLight(v, a);
    Gte_Interpolate(step, v, a);
}

// What a normal's light becomes after the two lighting stages.
enum GteNormalFinish {
    kGteFinishPlain,    // NCS: the light itself
    kGteFinishModulate, // NCCS, CC: times RGBC's colour
    kGteFinishDepth,    // NCDS, CDP: times RGBC's colour, cued towards the far colour
};

// Stage 2 on the light in v, the finish, then the colour push.
static void Gte_FinishLight(GteStep &step, GteTriple &v, GteNormalFinish finish)
{
    Gte_LightColors(step, v);
    if (finish == kGteFinishModulate) {
        Gte_ModulateColor(step, v);
    } else if (finish == kGteFinishDepth) {
        Gte_InterpolateColoredLight(step, v);
    }
    Gte_PushColor(step, v);
    Gte_StoreTriple(v);
}

// NCS, NCCS or NCDS on the normal in V0, V1 or V2.
static void Gte_NormalColor(GteStep &step, int slot, GteNormalFinish finish)
{
    GteTriple v;
    Gte_LightDirections(step, v, g_gte.v[slot]);
    Gte_FinishLight(step, v, finish);
}

static void Gte_Mvmva(GteStep &step, uint32_t word)
{
    uint32_t mx = (word >> 17) & 3;
    uint32_t choice = (word >> 15) & 3;
    uint32_t cv = (word >> 13) & 3;

    int32_t matrix[3][3];
    if (mx == kGteMxComposite) {
        // Rows (-16·R, 16·R, IR0), (m02 × 3), (m11 × 3) of the rotation matrix.
        int32_t r16 = 16 * Gte_ColorComponent(g_gte.rgbc, 0);
        const int32_t rows[3][3] = {{-r16, r16, g_gte.ir[0]},
                                    {g_gte.rotation.m[0][2], g_gte.rotation.m[0][2], g_gte.rotation.m[0][2]},
                                    {g_gte.rotation.m[1][1], g_gte.rotation.m[1][1], g_gte.rotation.m[1][1]}};
        for (int n = 0; n < 3; n++) {
            for (int k = 0; k < 3; k++) {
                matrix[n][k] = rows[n][k];
            }
        }
    } else {
        const GteMatrix *source = mx == kGteMxRotation ? &g_gte.rotation
                                  : mx == kGteMxLight  ? &g_gte.light
                                                       : &g_gte.color;
        for (int n = 0; n < 3; n++) {
            for (int k = 0; k < 3; k++) {
                matrix[n][k] = source->m[n][k];
            }
        }
    }

    int32_t vector[3];
    for (int k = 0; k < 3; k++) {
        vector[k] = choice == kGteVecIr ? g_gte.ir[k + 1] : g_gte.v[choice][k];
    }

    static const int32_t kNoTranslation[3] = {0, 0, 0};
    const int32_t *translation = cv == kGteCvTranslation  ? g_gte.rotation.t
                                 : cv == kGteCvBackColor  ? g_gte.light.t
                                 : cv == kGteCvFarColor   ? g_gte.color.t
                                                          : kNoTranslation;

    int32_t mac[3];
    for (int n = 0; n < 3; n++) {
        int64_t first = (int64_t)translation[n] * 4096 + (int64_t)matrix[n][0] * vector[0];
        int64_t rest = (int64_t)matrix[n][1] * vector[1] + (int64_t)matrix[n][2] * vector[2];
        if (cv == kGteCvFarColor) {
            // The far-colour form checks the translation and the first
            // product but keeps only the other two products.
            Gte_CheckSum(step, n, first);
            mac[n] = (int32_t)(rest >> step.shift);
        } else {
            mac[n] = Gte_MacFromSum(step, n, first + rest);
        }
    }
    for (int n = 0; n < 3; n++) {
        Gte_SetMacIr(step, n, mac[n]);
    }
}

static int Gte_Int32Overflow(int64_t value)
{
    if (value > INT32_MAX) {
        return 1;
    }
    return value < INT32_MIN ? -1 : 0;
}

static void Gte_Nclip(GteStep &step)
{
    int64_t x0 = g_gte.sx[0], x1 = g_gte.sx[1], x2 = g_gte.sx[2];
    int64_t y0 = g_gte.sy[0], y1 = g_gte.sy[1], y2 = g_gte.sy[2];
    int64_t firstTwo = x0 * (y1 - y2) + x1 * (y2 - y0);
    int64_t sum = firstTwo + x2 * (y0 - y1);
    g_gte.mac[0] = (int32_t)sum;
    // The first two terms are tested alone first.
    int overflow = Gte_Int32Overflow(firstTwo);
    if (overflow == 0) {
        overflow = Gte_Int32Overflow(sum);
    }
    if (overflow > 0) {
        step.flag = kGteFlagMac0Positive;
    } else if (overflow < 0) {
        step.flag = kGteFlagMac0Negative;
    }
}

static void Gte_AverageZ(GteStep &step, int16_t factor, uint32_t depthSum)
{
    // The product is a 32-bit value; it reaches about 6.4e9 before wrapping.
    int32_t mac0 = (int32_t)(uint32_t)((int64_t)factor * depthSum);
    g_gte.mac[0] = mac0;
    if ((uint32_t)mac0 > 0x0FFFFFFF) {
        step.flag = kGteFlagSz3Otz; // the summary follows at the end
        g_gte.otz = mac0 >= 0 ? 0xFFFF : 0;
    } else {
        g_gte.otz = (uint16_t)(mac0 >> 12);
    }
}

// NCLIP and the Z means read neither sf nor lm; after the projections they
// are the library's most frequent commands, so they skip the large switch.
static int Gte_RunScreenOp(uint32_t op)
{
    GteStep step = {0, 0, 0};
    if (op == kGteOpNclip) {
        Gte_Nclip(step);
    } else if (op == kGteOpAvsz3) {
        Gte_AverageZ(step, g_gte.zsf3, (uint32_t)g_gte.sz[1] + g_gte.sz[2] + g_gte.sz[3]);
    } else {
        Gte_AverageZ(step, g_gte.zsf4, (uint32_t)g_gte.sz[0] + g_gte.sz[1] + g_gte.sz[2] + g_gte.sz[3]);
    }
    Gte_EndCommand(step);
    return 1;
}

// Every other command, with the step's shift and lower bound given.
static int Gte_Execute(GteStep &step, uint32_t word)
{
    uint32_t op = word & 0x3F;
    switch (op) {
    case kGteOpOp: {
        int64_t d0 = g_gte.rotation.m[0][0], d1 = g_gte.rotation.m[1][1], d2 = g_gte.rotation.m[2][2];
        int64_t ir1 = g_gte.ir[1], ir2 = g_gte.ir[2], ir3 = g_gte.ir[3];
        Gte_SetMacIr(step, 0, (int32_t)((d1 * ir3 - d2 * ir2) >> step.shift));
        Gte_SetMacIr(step, 1, (int32_t)((d2 * ir1 - d0 * ir3) >> step.shift));
        Gte_SetMacIr(step, 2, (int32_t)((d0 * ir2 - d1 * ir1) >> step.shift));
        break;
    }
    case kGteOpDpcs: {
        GteTriple v;
        Gte_InterpolateColorWord(step, v, g_gte.rgbc);
        Gte_PushColor(step, v);
        Gte_StoreTriple(v);
        break;
    }
    case kGteOpIntpl: {
        GteTriple v = Gte_CurrentTriple();
        const int64_t a[3] = {(int64_t)v.ir[0] * 4096, (int64_t)v.ir[1] * 4096, (int64_t)v.ir[2] * 4096};
        Gte_Interpolate(step, v, a);
        Gte_PushColor(step, v);
        Gte_StoreTriple(v);
        break;
    }
    case kGteOpMvmva:
        Gte_Mvmva(step, word);
        break;
    case kGteOpNcds:
        Gte_NormalColor(step, 0, kGteFinishDepth);
        break;
    case kGteOpCdp: {
        GteTriple v = Gte_CurrentTriple();
        Gte_FinishLight(step, v, kGteFinishDepth);
        break;
    }
    case kGteOpNcdt:
        for (int slot = 0; slot < 3; slot++) {
            Gte_NormalColor(step, slot, kGteFinishDepth);
        }
        break;
    case kGteOpNccs:
        Gte_NormalColor(step, 0, kGteFinishModulate);
        break;
    case kGteOpCc: {
        GteTriple v = Gte_CurrentTriple();
        Gte_FinishLight(step, v, kGteFinishModulate);
        break;
    }
    case kGteOpNcs:
        Gte_NormalColor(step, 0, kGteFinishPlain);
        break;
    case kGteOpNct:
        for (int slot = 0; slot < 3; slot++) {
            Gte_NormalColor(step, slot, kGteFinishPlain);
        }
        break;
    case kGteOpSqr:
        for (int n = 0; n < 3; n++) {
            int32_t ir = g_gte.ir[n + 1];
            Gte_SetMacIr(step, n, (ir * ir) >> step.shift);
        }
        break;
    case kGteOpDcpl: {
        GteTriple v = Gte_CurrentTriple();
        Gte_InterpolateColoredLight(step, v);
        Gte_PushColor(step, v);
        Gte_StoreTriple(v);
        break;
    }
    case kGteOpDpct: {
        // Each pass takes the oldest FIFO entry, so three passes process the
        // three entries oldest first.
        GteTriple v;
        for (int pass = 0; pass < 3; pass++) {
            Gte_InterpolateColorWord(step, v, g_gte.rgb[0]);
            Gte_PushColor(step, v);
        }
        Gte_StoreTriple(v);
        break;
    }
    case kGteOpGpf: {
        GteTriple v = Gte_CurrentTriple();
        for (int n = 0; n < 3; n++) {
            Gte_SetMac(step, v, n, (g_gte.ir[0] * v.ir[n]) >> step.shift);
        }
        Gte_PushColor(step, v);
        Gte_StoreTriple(v);
        break;
    }
    case kGteOpGpl: {
        GteTriple v = Gte_CurrentTriple();
        for (int n = 0; n < 3; n++) {
            int64_t sum = (int64_t)v.mac[n] * (INT64_C(1) << step.shift) + g_gte.ir[0] * v.ir[n];
            Gte_SetMac(step, v, n, Gte_MacFromSum(step, n, sum));
        }
        Gte_PushColor(step, v);
        Gte_StoreTriple(v);
        break;
    }
    case kGteOpNcct:
        for (int slot = 0; slot < 3; slot++) {
            Gte_NormalColor(step, slot, kGteFinishModulate);
        }
        break;
    default:
        return 0;
    }
    Gte_EndCommand(step);
    return 1;
}

// The library runs every lighting command with sf and lm: that case is
// compiled with the shift and the bound as constants. Same steps, folded.
[[gnu::flatten]] static int Gte_RunLighting(uint32_t word)
{
    GteStep step = {12, 0, 0};
    return Gte_Execute(step, word);
}

int Gte_Run(uint32_t word)
{
    uint32_t op = word & 0x3F;
    if (op == kGteOpNclip || op == kGteOpAvsz3 || op == kGteOpAvsz4) {
        return Gte_RunScreenOp(op);
    }
    if (op == kGteOpRtps || op == kGteOpRtpt) {
        return Gte_RunPerspective(word);
    }
    if ((word & (kGteCmdSf | kGteCmdLm)) == (kGteCmdSf | kGteCmdLm)) {
        return Gte_RunLighting(word);
    }
    GteStep step = {(word & kGteCmdSf) != 0 ? 12 : 0, (word & kGteCmdLm) != 0 ? 0 : -0x8000, 0};
    return Gte_Execute(step, word);
}

void Tesk_GteCommand(uint32_t word)
{
    if (!Gte_Run(word)) {
        TESK_LOG(kTeskLogWarning, "unhandled GTE op:%02X", word & 0x3F);
    }
}
