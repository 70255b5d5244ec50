// Matrix building and products: rotation matrices from angles, scaling,
// transposition, products with and without the coprocessor, and vector
// transformation in plain integer arithmetic.
#include "tesk/src/tesk/libgte_local.h"

// Matrix elements keep the low 16 bits of their 64-bit computation.
static int16_t Gte_Low16(int64_t value)
{
    // Wraps rather than saturates, so a value of 0x18000 comes out as -32768.
    return (int16_t)(uint16_t)(uint64_t)value;
}

// Cosine and sine of a 16-bit angle from the packed quarter table, whose
// cosine half runs one step ahead of rcos.
static void Gte_QuarterCosSin(int16_t angle, int64_t *c, int64_t *s)
{
    // Works on the magnitude. The cosine is even and the sine is odd, so the sign is put back only
    // on the sine at the end.
    int32_t k = angle < 0 ? -(int32_t)angle : angle;
    uint32_t entry = kGteRcossinQuarter[k & 0x3FF];
    int64_t lo = (int16_t)(entry & 0xFFFF);
    int64_t hi = (int16_t)(entry >> 16);
    // The low ten bits pick the table entry and the next two bits pick the quadrant. For example,
    // angle 1024 gives entry 0 and quadrant 1, so c = -sin 0 = 0 and s = the high half, the
    // table's sin 1023.
    switch ((k >> 10) & 3) {
    case 0:
        *c = hi;
        *s = lo;
        break;
    case 1:
        *c = -lo;
        *s = hi;
        break;
    case 2:
        *c = -hi;
        *s = -lo;
        break;
    default:
        *c = lo;
        *s = -hi;
        break;
    }
    if (angle < 0) {
        *s = -*s;
    }
}

GteMatrix *RotMatrix(const GteShortVector *r, GteMatrix *m)
{
    int64_t cx, sx, cy, sy, cz, sz;
    Gte_QuarterCosSin(r->x, &cx, &sx);
    Gte_QuarterCosSin(r->y, &cy, &sy);
    Gte_QuarterCosSin(r->z, &cz, &sz);
    // X · Y · Z. Three-factor terms are shifted once by 24; a negated
    // product is shifted as it is, rounding towards minus infinity.
    m->m[0][0] = Gte_Low16((cy * cz) >> 12);
    m->m[0][1] = Gte_Low16((-cy * sz) >> 12);
    // The two-factor and single-factor terms need no rounding step here, but every element, sy
    // included, still goes through Gte_Low16's wrap.
    m->m[0][2] = Gte_Low16(sy);
    m->m[1][0] = Gte_Low16((sx * sy * cz + cx * sz * 4096) >> 24);
    m->m[1][1] = Gte_Low16((cx * cz * 4096 - sx * sy * sz) >> 24);
    m->m[1][2] = Gte_Low16((-sx * cy) >> 12);
    m->m[2][0] = Gte_Low16((sx * sz * 4096 - cx * sy * cz) >> 24);
    m->m[2][1] = Gte_Low16((sx * cz * 4096 + cx * sy * sz) >> 24);
    m->m[2][2] = Gte_Low16((cx * cy) >> 12);
    return m;
}

GteMatrix *RotMatrixYXZ(const GteShortVector *r, GteMatrix *m)
{
    int64_t cx = rcos(r->x), sx = rsin(r->x);
    int64_t cy = rcos(r->y), sy = rsin(r->y);
    int64_t cz = rcos(r->z), sz = rsin(r->z);
    // The translation is not read. Unlike RotMatrix, this clears the translation as well as the
    // rotation part.
    m->m[0][0] = Gte_Low16((sx * sy * sz + cy * cz * 4096) >> 24);
    m->m[0][1] = Gte_Low16((sx * sy * cz - cy * sz * 4096) >> 24);
    m->m[0][2] = Gte_Low16((cx * sy) >> 12);
    m->m[1][0] = Gte_Low16((cx * sz) >> 12);
    m->m[1][1] = Gte_Low16((cx * cz) >> 12);
    m->m[1][2] = Gte_Low16(-sx);
    m->m[2][0] = Gte_Low16((sx * cy * sz - sy * cz * 4096) >> 24);
    m->m[2][1] = Gte_Low16((sx * cy * cz + sy * sz * 4096) >> 24);
    m->m[2][2] = Gte_Low16((cx * cy) >> 12);
    m->t[0] = 0;
    m->t[1] = 0;
    m->t[2] = 0;
    return m;
}

// Rows a and b of m become (c·a − s·b, s·a + c·b): a rotation about the
// third axis, applied on the left.
static GteMatrix *Gte_RotateRows(GteMatrix *m, int32_t angle, int a, int b)
{
    int64_t c = rcos(angle);
    int64_t s = rsin(angle);
    for (int column = 0; column < 3; column++) {
        // Both old elements are read before either is written, so row b is computed from row a's
        // old value rather than its new one.
        int64_t ea = m->m[a][column];
        int64_t eb = m->m[b][column];
        m->m[a][column] = Gte_Low16((c * ea - s * eb) >> 12);
        m->m[b][column] = Gte_Low16((s * ea + c * eb) >> 12);
    }
    return m;
}

GteMatrix *RotMatrixX(int32_t angle, GteMatrix *m)
{
    return Gte_RotateRows(m, angle, 1, 2);
}

GteMatrix *RotMatrixY(int32_t angle, GteMatrix *m)
{
    // Row 0 = c·row0 + s·row2, row 2 = c·row2 − s·row0.
    return Gte_RotateRows(m, angle, 2, 0);
}

GteMatrix *RotMatrixZ(int32_t angle, GteMatrix *m)
{
    return Gte_RotateRows(m, angle, 0, 1);
}

// Only the translation is set. The rotation part is left as it was.
GteMatrix *TransMatrix(GteMatrix *m, const GteVector *v)
{
    m->t[0] = v->x;
    m->t[1] = v->y;
    m->t[2] = v->z;
    return m;
}

GteMatrix *ScaleMatrix(GteMatrix *m, const GteVector *v)
{
    const int32_t factors[3] = {v->x, v->y, v->z};
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            // Scales column j by factor j, with 4096 as 1.0: a factor of 2048 halves that column.
            m->m[row][column] = Gte_Low16(((int64_t)m->m[row][column] * factors[column]) >> 12);
        }
    }
    return m;
}

GteMatrix *TransposeMatrix(const GteMatrix *m, GteMatrix *out)
{
    // The result goes through a local copy, so out may be the same matrix as m. The translation of
    // out is not touched.
    int16_t elements[3][3];
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            elements[column][row] = m->m[row][column];
        }
    }
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            out->m[row][column] = elements[row][column];
        }
    }
    return out;
}

GteMatrix *MulMatrix0(const GteMatrix *m0, const GteMatrix *m1, GteMatrix *out)
{
    // The local copy lets out alias m0 or m1. Elements wrap through Gte_Low16 instead of
    // saturating, and the translation is left alone.
    int16_t elements[3][3];
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            int64_t sum = 0;
            for (int k = 0; k < 3; k++) {
                sum += (int64_t)m0->m[row][k] * m1->m[k][column];
            }
            elements[row][column] = Gte_Low16(sum >> 12);
        }
    }
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            out->m[row][column] = elements[row][column];
        }
    }
    return out;
}

// Column by column through MVMVA, so every element saturates to 16 bits.
GteMatrix *MulMatrix(GteMatrix *m0, const GteMatrix *m1)
{
    // Only the rotation register is restored. V0, MAC1-MAC3, IR1-IR3 and FLAG keep the last
    // column's values after the call.
    GteMatrix saved = g_gte.rotation;
    g_gte.rotation = *m0;
    int16_t elements[3][3];
    for (int column = 0; column < 3; column++) {
        for (int k = 0; k < 3; k++) {
            // Column j of m1 goes into V0, so IR1-IR3 come back as column j of m0 · m1. Because
            // the word sets sf without lm, Gte_Run uses a shift of 12 and a lower bound of
            // -0x8000.
            g_gte.v[0][k] = m1->m[k][column];
        }
        Gte_Run(Tesk_GteMvmvaWord(kGteMxRotation, kGteVecV0, kGteCvNone) | kGteCmdSf);
        for (int row = 0; row < 3; row++) {
            elements[row][column] = g_gte.ir[row + 1];
        }
    }
    g_gte.rotation = saved;
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            m0->m[row][column] = elements[row][column];
        }
    }
    return m0;
}

static void Gte_Apply(const GteMatrix *m, const GteShortVector *v, GteVector *out)
{
    int32_t result[3];
    for (int row = 0; row < 3; row++) {
        // Plain integer arithmetic with 1.0 as 4096: no registers, flags or saturation are
        // involved, and the shifted sum is simply truncated to 32 bits.
        int64_t sum = (int64_t)m->m[row][0] * v->x + (int64_t)m->m[row][1] * v->y + (int64_t)m->m[row][2] * v->z;
        result[row] = (int32_t)(sum >> 12);
    }
    out->x = result[0];
    out->y = result[1];
    out->z = result[2];
}

void ApplyMatrix(const GteMatrix *m, const GteShortVector *v, GteVector *out)
{
    Gte_Apply(m, v, out);
}

void ApplyRotMatrix(const GteShortVector *v, GteVector *out)
{
    // Uses only the rotation part of the rotation register; its translation is not added.
    Gte_Apply(&g_gte.rotation, v, out);
}
