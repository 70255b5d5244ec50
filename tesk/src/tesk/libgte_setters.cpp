// The geometry library's set-up: projection parameters, matrices, colours
// and the depth-cue pair.
#include "tesk/src/tesk/libgte_local.h"

// InitGeom's values. Its depth-cue offset is 320, not the 1.0 in 8.24 that
// SetFogNear stores, so until the game sets its fog every projection's
// depth-cue factor is 0.
constexpr int16_t kGteInitZsf3 = 341; // about 4096 / 12: the mean of three depths, / 4
constexpr int16_t kGteInitZsf4 = 256; // 4096 / 16: the mean of four depths, / 4
constexpr uint16_t kGteInitH = 1000;
constexpr int16_t kGteInitDqa = -4194;
constexpr int32_t kGteInitDqb = 320;
constexpr int32_t kGteFogDqb = 0x1400000;
constexpr int64_t kGteFogScale = 320;

void InitGeom(void)
{
    g_gte.zsf3 = kGteInitZsf3;
    g_gte.zsf4 = kGteInitZsf4;
    g_gte.h = kGteInitH;
    g_gte.dqa = kGteInitDqa;
    g_gte.dqb = kGteInitDqb;
    g_gte.ofx = 0;
    g_gte.ofy = 0;
}

void SetGeomOffset(int32_t ofx, int32_t ofy)
{
    g_gte.ofx = (int16_t)(ofx & 0xFFFF);
    g_gte.ofy = (int16_t)(ofy & 0xFFFF);
}

void SetGeomScreen(int32_t h)
{
    g_gte.h = (uint16_t)(h & 0xFFFF);
}

void ReadGeomOffset(int32_t *ofx, int32_t *ofy)
{
    if (ofx != nullptr) {
        *ofx = g_gte.ofx;
    }
    if (ofy != nullptr) {
        *ofy = g_gte.ofy;
    }
}

int32_t ReadGeomScreen(void)
{
    return g_gte.h;
}

static void Gte_CopyElements(GteMatrix *slot, const GteMatrix *m)
{
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            slot->m[row][column] = m->m[row][column];
        }
    }
}

void SetRotMatrix(const GteMatrix *m)
{
    Gte_CopyElements(&g_gte.rotation, m);
}

void SetTransMatrix(const GteMatrix *m)
{
    for (int n = 0; n < 3; n++) {
        g_gte.rotation.t[n] = m->t[n];
    }
}

void SetTransVector(const GteVector *v)
{
    g_gte.rotation.t[0] = v->x;
    g_gte.rotation.t[1] = v->y;
    g_gte.rotation.t[2] = v->z;
}

void SetLightMatrix(const GteMatrix *m)
{
    Gte_CopyElements(&g_gte.light, m);
}

void SetColorMatrix(const GteMatrix *m)
{
    Gte_CopyElements(&g_gte.color, m);
}

// Colours are held as 16 × the 8-bit value (32-bit arithmetic, wrapping).
static void Gte_SetColorTerm(int32_t *term, int32_t r, int32_t g, int32_t b)
{
    term[0] = (int32_t)((uint32_t)r * 16);
    term[1] = (int32_t)((uint32_t)g * 16);
    term[2] = (int32_t)((uint32_t)b * 16);
}

void SetBackColor(int32_t r, int32_t g, int32_t b)
{
    Gte_SetColorTerm(g_gte.light.t, r, g, b);
}

void SetFarColor(int32_t r, int32_t g, int32_t b)
{
    Gte_SetColorTerm(g_gte.color.t, r, g, b);
}

void SetFogNear(int32_t a, int32_t h)
{
    if (h == 0) {
        return;
    }
    int64_t slope = -((int64_t)a * kGteFogScale / h);
    g_gte.dqa = (int16_t)(slope & 0xFFFF);
    g_gte.dqb = kGteFogDqb;
}
