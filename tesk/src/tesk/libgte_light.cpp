// Lighting and depth cueing through the coprocessor: normals lit by the
// light and light-colour matrices over the back colour, optionally modulated
// by an input colour or cued towards the far colour.
#include "tesk/src/tesk/libgte_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/libgte";

// Lighting saturates at 0: a normal facing away gets the back colour alone.
static constexpr uint32_t kLit = kGteCmdSf | kGteCmdLm;

static void Gte_LoadNormal(int slot, const GteShortVector *n)
{
    g_gte.v[slot][0] = n->x;
    g_gte.v[slot][1] = n->y;
    g_gte.v[slot][2] = n->z;
}

static void Gte_LoadColor(const GteColor *in)
{
    memcpy(&g_gte.rgbc, in, sizeof(g_gte.rgbc));
}

static void Gte_StoreColor(int slot, GteColor *out)
{
    memcpy(out, &g_gte.rgb[slot], sizeof(*out));
}

void NormalColor(const GteShortVector *n, GteColor *out)
{
    Gte_LoadNormal(0, n);
    Gte_Run(kGteOpNcs | kLit);
    Gte_StoreColor(2, out);
}

void NormalColor(const GteShortVector *n, const GteColor *unused, GteColor *out)
{
    (void)unused;
    NormalColor(n, out);
}

void NormalColor3(const GteShortVector *n0, const GteShortVector *n1, const GteShortVector *n2, GteColor *out0,
                  GteColor *out1, GteColor *out2)
{
    Gte_LoadNormal(0, n0);
    Gte_LoadNormal(1, n1);
    Gte_LoadNormal(2, n2);
    Gte_Run(kGteOpNct | kLit);
    Gte_StoreColor(0, out0);
    Gte_StoreColor(1, out1);
    Gte_StoreColor(2, out2);
}

void NormalColor3(const GteShortVector *n0, const GteShortVector *n1, const GteShortVector *n2,
                  const GteColor *unused, GteColor *out0, GteColor *out1, GteColor *out2)
{
    (void)unused;
    NormalColor3(n0, n1, n2, out0, out1, out2);
}

void NormalColorCol(const GteShortVector *n, const GteColor *in, GteColor *out)
{
    Gte_LoadNormal(0, n);
    Gte_LoadColor(in);
    Gte_Run(kGteOpNccs | kLit);
    Gte_StoreColor(2, out);
}

void NormalColorCol3(const GteShortVector *n0, const GteShortVector *n1, const GteShortVector *n2,
                     const GteColor *in, GteColor *out0, GteColor *out1, GteColor *out2)
{
    Gte_LoadNormal(0, n0);
    Gte_LoadNormal(1, n1);
    Gte_LoadNormal(2, n2);
    Gte_LoadColor(in);
    Gte_Run(kGteOpNcct | kLit);
    Gte_StoreColor(0, out0);
    Gte_StoreColor(1, out1);
    Gte_StoreColor(2, out2);
}

void NormalColorDpq(const GteShortVector *n, const GteColor *in, int32_t p, GteColor *out)
{
    g_gte.ir[0] = (int16_t)(p & 0xFFFF);
    Gte_LoadNormal(0, n);
    Gte_LoadColor(in);
    Gte_Run(kGteOpNcds | kLit);
    Gte_StoreColor(2, out);
}

// p = 0 gives the input colour, p = 4096 the far colour; the code byte
// comes from the input.
void DpqColor(const GteColor *in, int32_t p, GteColor *out)
{
    g_gte.ir[0] = (int16_t)(p & 0xFFFF);
    Gte_LoadColor(in);
    Gte_Run(kGteOpDpcs | kGteCmdSf);
    Gte_StoreColor(2, out);
}

int32_t VectorNormal(const GteVector *v, GteVector *out)
{
    (void)v;
    (void)out;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t VectorNormalS(const GteVector *v, GteShortVector *out)
{
    (void)v;
    (void)out;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t VectorNormalSS(const GteShortVector *v, GteShortVector *out)
{
    (void)v;
    (void)out;
    TESK_NOT_IMPLEMENTED();
    return 0;
}
