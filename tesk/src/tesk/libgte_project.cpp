// Transformation and projection through the coprocessor: view positions,
// screen coordinates, depth-cue factors, ordering-table depths and the
// back-face test. Every call runs with sf = 1 and lm = 0.
#include "tesk/src/tesk/libgte_local.h"

// RTPS and RTPT always run here with the sf bit set.
static constexpr uint32_t kRtps = kGteOpRtps | kGteCmdSf;
static constexpr uint32_t kRtpt = kGteOpRtpt | kGteCmdSf;

// Copies a vector into one of the three input slots; the projection routines below fill slots 0 to
// 2 before RTPT, and only slot 0 before RTPS.
static void Gte_LoadVertex(int slot, const GteShortVector *v)
{
    g_gte.v[slot][0] = v->x;
    g_gte.v[slot][1] = v->y;
    g_gte.v[slot][2] = v->z;
}

// Packs one screen slot into a single word, in the layout NormalClip takes apart: x in the low 16
// bits, y in the high 16.
static int32_t Gte_ScreenWord(int slot)
{
    return (int32_t)Gte_PackXY(g_gte.sx[slot], g_gte.sy[slot]);
}

static void Gte_StoreScreen3(int32_t *sxy0, int32_t *sxy1, int32_t *sxy2)
{
    *sxy0 = Gte_ScreenWord(0);
    *sxy1 = Gte_ScreenWord(1);
    *sxy2 = Gte_ScreenWord(2);
}

// All three vertices are loaded before the single RTPT run, so their screen positions, depths and
// FLAG come from that one command.
static void Gte_ProjectThree(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2)
{
    Gte_LoadVertex(0, v0);
    Gte_LoadVertex(1, v1);
    Gte_LoadVertex(2, v2);
    Gte_Run(kRtpt);
}

// The fourth vertex of a quad: RTPS after RTPT; its FLAG joins *flag.
static void Gte_ProjectFourth(const GteShortVector *v3, int32_t *sxy3, int32_t *p, int32_t *flag)
{
    // Only slot 0 is loaded. This run leaves the fourth vertex's position in slot 2, which is read
    // next, so callers must copy the triangle's screen words out before calling this.
    Gte_LoadVertex(0, v3);
    Gte_Run(kRtps);
    *sxy3 = Gte_ScreenWord(2);
    *p = g_gte.ir[0];
    *flag = (int32_t)((uint32_t)*flag | g_gte.flag);
}

void RotTrans(const GteShortVector *v, GteVector *out, int32_t *flag)
{
    Gte_LoadVertex(0, v);
    // Rotation matrix times V0, plus the translation vector. The 32-bit MAC1 to MAC3 are returned
    // rather than the 16-bit IR copies, so out keeps values too large for IR.
    Gte_Run(Tesk_GteMvmvaWord(kGteMxRotation, kGteVecV0, kGteCvTranslation) | kGteCmdSf);
    out->x = g_gte.mac[1];
    out->y = g_gte.mac[2];
    out->z = g_gte.mac[3];
    *flag = (int32_t)g_gte.flag;
}

int32_t RotTransPers(const GteShortVector *v, int32_t *sxy, int32_t *p, int32_t *flag)
{
    Gte_LoadVertex(0, v);
    Gte_Run(kRtps);
    *sxy = (int32_t)Gte_PackXY(g_gte.sxp, g_gte.syp);
    *p = g_gte.ir[0];
    *flag = (int32_t)g_gte.flag;
    // The ordering-table depth is the newest depth divided by 4: an SZ3 of 1000 gives 250.
    return g_gte.sz[3] >> 2;
}

int32_t RotTransPers3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2, int32_t *sxy0,
                      int32_t *sxy1, int32_t *sxy2, int32_t *p, int32_t *flag)
{
    Gte_ProjectThree(v0, v1, v2);
    Gte_StoreScreen3(sxy0, sxy1, sxy2);
    *p = g_gte.ir[0];
    *flag = (int32_t)g_gte.flag;
    return g_gte.sz[3] >> 2;
}

int32_t RotTransPers4(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                      const GteShortVector *v3, int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *sxy3,
                      int32_t *p, int32_t *flag)
{
    Gte_ProjectThree(v0, v1, v2);
    Gte_StoreScreen3(sxy0, sxy1, sxy2);
    *flag = (int32_t)g_gte.flag;
    Gte_ProjectFourth(v3, sxy3, p, flag);
    // The returned depth belongs to the fourth vertex, the last one projected.
    return g_gte.sz[3] >> 2;
}

int32_t RotAverage3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2, int32_t *sxy0,
                    int32_t *sxy1, int32_t *sxy2, int32_t *p, int32_t *flag)
{
    Gte_ProjectThree(v0, v1, v2);
    Gte_StoreScreen3(sxy0, sxy1, sxy2);
    *p = g_gte.ir[0];
    *flag = (int32_t)g_gte.flag;
    // AVSZ3 runs after RTPT, so it averages the three depths RTPT left in SZ1 to SZ3 (the slots
    // AverageZ3 fills) into OTZ.
    Gte_Run(kGteOpAvsz3);
    return g_gte.otz;
}

int32_t RotAverage4(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                    const GteShortVector *v3, int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *sxy3,
                    int32_t *p, int32_t *flag)
{
    // RotTransPers4's return value is dropped. Its RTPT and then RTPS leave the four depths in SZ0
    // to SZ3, which is what AVSZ4 reads.
    RotTransPers4(v0, v1, v2, v3, sxy0, sxy1, sxy2, sxy3, p, flag);
    Gte_Run(kGteOpAvsz4);
    return g_gte.otz;
}

// A triangle facing away (NCLIP ≤ 0) returns NCLIP's value at once: only
// *flag has been written.
int32_t RotAverageNclip3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                         int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *p, int32_t *otz, int32_t *flag)
{
    Gte_ProjectThree(v0, v1, v2);
    *flag = (int32_t)g_gte.flag;
    // NCLIP runs on the freshly projected slots before anything is stored, so a back face costs no
    // stores and no AVSZ3.
    Gte_Run(kGteOpNclip);
    if (g_gte.mac[0] <= 0) {
        return g_gte.mac[0];
    }
    Gte_StoreScreen3(sxy0, sxy1, sxy2);
    *p = g_gte.ir[0];
    Gte_Run(kGteOpAvsz3);
    *otz = g_gte.otz;
    return g_gte.mac[0];
}

int32_t RotAverageNclip4(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2,
                         const GteShortVector *v3, int32_t *sxy0, int32_t *sxy1, int32_t *sxy2, int32_t *sxy3,
                         int32_t *p, int32_t *otz, int32_t *flag)
{
    Gte_ProjectThree(v0, v1, v2);
    *flag = (int32_t)g_gte.flag;
    // Only the first three vertices decide facing. The test must run before the fourth RTPS, which
    // replaces slot 2; a result of 0 or less returns with only *flag written.
    Gte_Run(kGteOpNclip);
    if (g_gte.mac[0] <= 0) {
        return g_gte.mac[0];
    }
    Gte_StoreScreen3(sxy0, sxy1, sxy2);
    // The screen words are stored before RTPS changes slot 2; *p and the OR-ed *flag then come
    // from Gte_ProjectFourth.
    Gte_ProjectFourth(v3, sxy3, p, flag);
    Gte_Run(kGteOpAvsz4);
    *otz = g_gte.otz;
    return g_gte.mac[0];
}

int32_t NormalClip(int32_t sxy0, int32_t sxy1, int32_t sxy2)
{
    const uint32_t words[3] = {(uint32_t)sxy0, (uint32_t)sxy1, (uint32_t)sxy2};
    for (int slot = 0; slot < 3; slot++) {
        // Each word splits into signed 16-bit halves, x low and y high: 0x00200010 gives x 16, y
        // 32, and 0xFFFF0005 gives x 5, y -1.
        g_gte.sx[slot] = (int16_t)(words[slot] & 0xFFFF);
        g_gte.sy[slot] = (int16_t)(words[slot] >> 16);
    }
    Gte_Run(kGteOpNclip);
    // MAC0 is returned whole; the callers above treat a value of 0 or less as facing away.
    return g_gte.mac[0];
}

// The means' unsaturated results: MAC0 >> 12, while OTZ holds the limited one.
int32_t AverageZ3(int32_t sz0, int32_t sz1, int32_t sz2)
{
    // Each depth keeps only its low 16 bits, unsigned, so 70000 is averaged as 4464. SZ0 is left
    // as it was.
    g_gte.sz[1] = (uint16_t)sz0;
    g_gte.sz[2] = (uint16_t)sz1;
    g_gte.sz[3] = (uint16_t)sz2;
    Gte_Run(kGteOpAvsz3);
    return g_gte.mac[0] >> 12;
}

int32_t AverageZ4(int32_t sz0, int32_t sz1, int32_t sz2, int32_t sz3)
{
    // AVSZ4 reads all four depth slots, so unlike in AverageZ3, SZ0 is written too.
    g_gte.sz[0] = (uint16_t)sz0;
    g_gte.sz[1] = (uint16_t)sz1;
    g_gte.sz[2] = (uint16_t)sz2;
    g_gte.sz[3] = (uint16_t)sz3;
    Gte_Run(kGteOpAvsz4);
    return g_gte.mac[0] >> 12;
}
