// The coprocessor's register file: reads and writes by index with the
// registers' widths, and the console SDK's register moves.
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte_local.h"

#include <string.h>

// The single register file that every routine in these files reads and writes. Its contents
// persist between calls, so matrices, offsets and loaded vectors stay until something overwrites
// them.
GteRegisters g_gte;

void Tesk_GteResetForTests(void)
{
    // Value-initialises every field to zero, which also wipes the matrices and InitGeom's
    // projection parameters.
    g_gte = GteRegisters{};
}

// Data registers: 16-bit values keep the low half of a write; z halves and
// IR sign-extend on read, OTZ and SZ zero-extend.
uint32_t Tesk_GteDataRead(int32_t index)
{
    switch (index) {
    case kGteDataV0XY:
    case kGteDataV1XY:
    case kGteDataV2XY:
        // index / 2 picks the vector only while each vector's XY and Z indices form the adjacent
        // pair 2n, 2n+1 with V0 first. The XY word holds x low and y high.
        return Gte_PackXY(g_gte.v[index / 2][0], g_gte.v[index / 2][1]);
    case kGteDataV0Z:
    case kGteDataV1Z:
    case kGteDataV2Z:
        return (uint32_t)(int32_t)g_gte.v[index / 2][2];
    case kGteDataRGBC:
        return g_gte.rgbc;
    case kGteDataOTZ:
        return g_gte.otz;
    case kGteDataIR0:
    case kGteDataIR1:
    case kGteDataIR2:
    case kGteDataIR3:
        return (uint32_t)(int32_t)g_gte.ir[index - kGteDataIR0];
    case kGteDataSXY0:
    case kGteDataSXY1:
    case kGteDataSXY2:
        return Gte_PackXY(g_gte.sx[index - kGteDataSXY0], g_gte.sy[index - kGteDataSXY0]);
    case kGteDataSXYP:
        return Gte_PackXY(g_gte.sxp, g_gte.syp);
    case kGteDataSZ0:
    case kGteDataSZ1:
    case kGteDataSZ2:
    case kGteDataSZ3:
        return g_gte.sz[index - kGteDataSZ0];
    case kGteDataRGB0:
    case kGteDataRGB1:
    case kGteDataRGB2:
        return g_gte.rgb[index - kGteDataRGB0];
    case kGteDataRES1:
        return g_gte.res1;
    case kGteDataMAC0:
    case kGteDataMAC1:
    case kGteDataMAC2:
    case kGteDataMAC3:
        // MAC registers come back as their raw 32-bit pattern, so a negative MAC0 reads as a value
        // at or above 0x80000000.
        return (uint32_t)g_gte.mac[index - kGteDataMAC0];
    // Any index not listed, whether negative or too large, reads as 0.
    default:
        return 0;
    }
}

void Tesk_GteDataWrite(int32_t index, uint32_t value)
{
    // Both halves are split once, up front. Most cases keep only the low half: writing 0x12345678
    // to OTZ stores 0x5678.
    int16_t low = (int16_t)(value & 0xFFFF);
    int16_t high = (int16_t)(value >> 16);
    switch (index) {
    case kGteDataV0XY:
    case kGteDataV1XY:
    case kGteDataV2XY:
        g_gte.v[index / 2][0] = low;
        g_gte.v[index / 2][1] = high;
        break;
    case kGteDataV0Z:
    case kGteDataV1Z:
    case kGteDataV2Z:
        g_gte.v[index / 2][2] = low;
        break;
    // RGBC, RGB0 to RGB2, RES1 and MAC0 to MAC3 keep the full 32-bit word.
    case kGteDataRGBC:
        g_gte.rgbc = value;
        break;
    case kGteDataOTZ:
        g_gte.otz = (uint16_t)low;
        break;
    case kGteDataIR0:
    case kGteDataIR1:
    case kGteDataIR2:
    case kGteDataIR3:
        g_gte.ir[index - kGteDataIR0] = low;
        break;
    case kGteDataSXY0:
    case kGteDataSXY1:
    case kGteDataSXY2:
        // Writing one SXY index sets that slot alone; nothing shifts between slots, and SXYP is a
        // separate pair.
        g_gte.sx[index - kGteDataSXY0] = low;
        g_gte.sy[index - kGteDataSXY0] = high;
        break;
    case kGteDataSXYP:
        g_gte.sxp = low;
        g_gte.syp = high;
        break;
    case kGteDataSZ0:
    case kGteDataSZ1:
    case kGteDataSZ2:
    case kGteDataSZ3:
        g_gte.sz[index - kGteDataSZ0] = (uint16_t)low;
        break;
    case kGteDataRGB0:
    case kGteDataRGB1:
    case kGteDataRGB2:
        g_gte.rgb[index - kGteDataRGB0] = value;
        break;
    case kGteDataRES1:
        g_gte.res1 = value;
        break;
    case kGteDataMAC0:
    case kGteDataMAC1:
    case kGteDataMAC2:
    case kGteDataMAC3:
        g_gte.mac[index - kGteDataMAC0] = (int32_t)value;
        break;
    // Writes to unlisted indices are dropped.
    default:
        break;
    }
}

// The slot of a matrix register index and the word within it (0-7).
static GteMatrix *Gte_MatrixSlot(int32_t index, int32_t *word)
{
    // There are eight control indices per matrix: index / 8 picks rotation, light or colour, and
    // index % 8 picks the word. For example, index 13 is the light matrix's word 5, light.t[0],
    // the red back-colour term that SetBackColor stores. Callers pass only indices below
    // kGteCtrlOFX, and kSlots has three entries, so that bound must be at most 24.
    static GteMatrix *const kSlots[3] = {&g_gte.rotation, &g_gte.light, &g_gte.color};
    *word = index % 8;
    return kSlots[index / 8];
}

int32_t Tesk_GteCtrlRead(int32_t index)
{
    if (index >= 0 && index < kGteCtrlOFX) {
        int32_t word = 0;
        const GteMatrix *m = Gte_MatrixSlot(index, &word);
        // Words 0 to 3 pack elements 2w and 2w+1 as the low and high halves. Word 4 holds element
        // 8 alone, and words 5 to 7 are the full 32-bit t[0] to t[2].
        if (word < 4) {
            return (int32_t)Gte_PackXY(Gte_Element(*m, 2 * word), Gte_Element(*m, 2 * word + 1));
        }
        if (word == 4) {
            return Gte_Element(*m, 8);
        }
        return m->t[word - 5];
    }
    switch (index) {
    case kGteCtrlOFX:
        // OFX and OFY are kept as whole numbers and read back as 16.16 values with a zero
        // fraction.
        return (int32_t)((uint32_t)g_gte.ofx << 16);
    case kGteCtrlOFY:
        return (int32_t)((uint32_t)g_gte.ofy << 16);
    case kGteCtrlH:
        return g_gte.h;
    case kGteCtrlDQA:
        return g_gte.dqa;
    case kGteCtrlDQB:
        return g_gte.dqb;
    case kGteCtrlZSF3:
        return g_gte.zsf3;
    case kGteCtrlZSF4:
        return g_gte.zsf4;
    case kGteCtrlFLAG:
        return (int32_t)g_gte.flag;
    default:
        return 0;
    }
}

void Tesk_GteCtrlWrite(int32_t index, int32_t value)
{
    int16_t low = (int16_t)(value & 0xFFFF);
    if (index >= 0 && index < kGteCtrlOFX) {
        int32_t word = 0;
        GteMatrix *m = Gte_MatrixSlot(index, &word);
        if (word < 4) {
            Gte_SetElement(*m, 2 * word, low);
            Gte_SetElement(*m, 2 * word + 1, (int16_t)((uint32_t)value >> 16));
        } else if (word == 4) {
            Gte_SetElement(*m, 8, low);
        } else {
            m->t[word - 5] = value;
        }
        return;
    }
    switch (index) {
    case kGteCtrlOFX:
        // The arithmetic shift keeps only the integer part: writing 0x00A08000 stores 160 and
        // reads back as 0x00A00000, while 0xFFF00000 stores -16.
        g_gte.ofx = value >> 16;
        break;
    case kGteCtrlOFY:
        g_gte.ofy = value >> 16;
        break;
    case kGteCtrlH:
        // H stores the low half as unsigned, 0 to 65535. DQB and FLAG keep the full word; DQA and
        // the two ZSF values keep only the signed low half.
        g_gte.h = (uint16_t)low;
        break;
    case kGteCtrlDQA:
        g_gte.dqa = low;
        break;
    case kGteCtrlDQB:
        g_gte.dqb = value;
        break;
    case kGteCtrlZSF3:
        g_gte.zsf3 = low;
        break;
    case kGteCtrlZSF4:
        g_gte.zsf4 = low;
        break;
    case kGteCtrlFLAG:
        g_gte.flag = (uint32_t)value;
        break;
    default:
        break;
    }
}

static void Gte_LoadVector(int slot, const GteShortVector *v)
{
    g_gte.v[slot][0] = v->x;
    g_gte.v[slot][1] = v->y;
    g_gte.v[slot][2] = v->z;
}

static void Gte_StoreWord(void *word, uint32_t value)
{
    // memcpy lets the destination be any byte address, not just a 4-byte-aligned one; the bytes go
    // out in host order.
    memcpy(word, &value, sizeof(value));
}

void Tesk_GteLdv0(const GteShortVector *v)
{
    Gte_LoadVector(0, v);
}

void Tesk_GteLdv3(const GteShortVector *v0, const GteShortVector *v1, const GteShortVector *v2)
{
    Gte_LoadVector(0, v0);
    Gte_LoadVector(1, v1);
    Gte_LoadVector(2, v2);
}

void Tesk_GteLdv01c(const GteShortVector *v)
{
    // v must point at two consecutive vectors here, and at three for Ldv3c.
    Gte_LoadVector(0, &v[0]);
    Gte_LoadVector(1, &v[1]);
}

void Tesk_GteLdv3c(const GteShortVector *v)
{
    Tesk_GteLdv3(&v[0], &v[1], &v[2]);
}

void Tesk_GteLdRgb(const void *word)
{
    memcpy(&g_gte.rgbc, word, sizeof(g_gte.rgbc));
}

void Tesk_GteStRgb(void *word)
{
    // Only the third colour register is stored.
    Gte_StoreWord(word, g_gte.rgb[2]);
}

void Tesk_GteLdClmv(const int16_t *column)
{
    // The stride of 3 reads one column of a row-major 3 × 3 int16 matrix, so pass &m[0][c]. StClmv
    // writes the column back the same way.
    g_gte.ir[1] = column[0];
    g_gte.ir[2] = column[3];
    g_gte.ir[3] = column[6];
}

void Tesk_GteStClmv(int16_t *column)
{
    column[0] = g_gte.ir[1];
    column[3] = g_gte.ir[2];
    column[6] = g_gte.ir[3];
}

void Tesk_GteLdTr(int32_t x, int32_t y, int32_t z)
{
    g_gte.rotation.t[0] = x;
    g_gte.rotation.t[1] = y;
    g_gte.rotation.t[2] = z;
}

void Tesk_GteLdTx(int32_t x)
{
    // Each single-axis load leaves the other two translation terms as they were.
    g_gte.rotation.t[0] = x;
}

void Tesk_GteLdTy(int32_t y)
{
    g_gte.rotation.t[1] = y;
}

void Tesk_GteLdTz(int32_t z)
{
    g_gte.rotation.t[2] = z;
}

void Tesk_GteStsxy(void *word)
{
    Gte_StoreWord(word, Gte_PackXY(g_gte.sxp, g_gte.syp));
}

void Tesk_GteStsxy3(void *word0, void *word1, void *word2)
{
    Gte_StoreWord(word0, Gte_PackXY(g_gte.sx[0], g_gte.sy[0]));
    Gte_StoreWord(word1, Gte_PackXY(g_gte.sx[1], g_gte.sy[1]));
    Gte_StoreWord(word2, Gte_PackXY(g_gte.sx[2], g_gte.sy[2]));
}

void Tesk_GteStsxy01c(void *words)
{
    uint8_t *bytes = (uint8_t *)words;
    Gte_StoreWord(bytes, Gte_PackXY(g_gte.sx[0], g_gte.sy[0]));
    // The two words go 4 bytes apart, so the destination needs 8 bytes.
    Gte_StoreWord(bytes + 4, Gte_PackXY(g_gte.sx[1], g_gte.sy[1]));
}

void Tesk_GteStsxy3Gt3(PolyGT3Packet *poly)
{
    // Writes the halves straight into the packet's coordinate fields, so their layout in memory
    // does not matter.
    poly->x0 = g_gte.sx[0];
    poly->y0 = g_gte.sy[0];
    poly->x1 = g_gte.sx[1];
    poly->y1 = g_gte.sy[1];
    poly->x2 = g_gte.sx[2];
    poly->y2 = g_gte.sy[2];
}

void Tesk_GteStszotz(void *word)
{
    // The same depth / 4 that RotTransPers returns.
    Gte_StoreWord(word, (uint32_t)(g_gte.sz[3] >> 2));
}

void Tesk_GteStotz(void *word)
{
    Gte_StoreWord(word, g_gte.otz);
}

void Tesk_GteStopz(void *word)
{
    // MAC0 goes out as its raw bits, the value NCLIP leaves there.
    Gte_StoreWord(word, (uint32_t)g_gte.mac[0]);
}

// Each command call runs on whatever the load calls above have put in the register file, so loads
// come first and stores after. RTPS, RTPT, DPCS and LCIR run with sf set; NCLIP and the two AVSZ
// commands run without it.
void Tesk_GteRtps(void)
{
    Gte_Run(kGteOpRtps | kGteCmdSf);
}

void Tesk_GteRtpt(void)
{
    Gte_Run(kGteOpRtpt | kGteCmdSf);
}

void Tesk_GteNclip(void)
{
    Gte_Run(kGteOpNclip);
}

void Tesk_GteAvsz3(void)
{
    Gte_Run(kGteOpAvsz3);
}

void Tesk_GteAvsz4(void)
{
    Gte_Run(kGteOpAvsz4);
}

void Tesk_GteDpcs(void)
{
    Gte_Run(kGteOpDpcs | kGteCmdSf);
}

void Tesk_GteLcir(void)
{
    // Colour matrix times the IR vector, with no constant vector added.
    Gte_Run(Tesk_GteMvmvaWord(kGteMxColor, kGteVecIr, kGteCvNone) | kGteCmdSf);
}
