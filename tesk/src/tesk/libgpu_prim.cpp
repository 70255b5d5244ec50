// Packet setters and control-packet builders, the GP0 word encoders they
// share, texture-page and CLUT ids and their dumps.
#include "tesk/src/tesk/libgpu_local.h"

// Writes a packet's word count and command code; the caller fills the rest.
static void Gpu_SetPrimitive(void *packet, uint32_t count, uint8_t code)
{
    // The code goes into the first word's top byte, the same byte Gpu_PacketCode reads and the
    // decoder takes with >> 24.
    Gpu_SetTagCount(packet, count);
    ((uint8_t *)packet)[sizeof(PacketTag) + 3] = code;
}

void SetPolyF3(PolyF3Packet *p)
{
    Gpu_SetPrimitive(p, 4, 0x20);
}

void SetPolyFT3(PolyFT3Packet *p)
{
    Gpu_SetPrimitive(p, 7, 0x24);
}

void SetPolyG3(PolyG3Packet *p)
{
    Gpu_SetPrimitive(p, 6, 0x30);
}

void SetPolyGT3(PolyGT3Packet *p)
{
    Gpu_SetPrimitive(p, 9, 0x34);
}

void SetPolyF4(PolyF4Packet *p)
{
    Gpu_SetPrimitive(p, 5, 0x28);
}

void SetPolyFT4(PolyFT4Packet *p)
{
    Gpu_SetPrimitive(p, 9, 0x2C);
}

void SetPolyG4(PolyG4Packet *p)
{
    Gpu_SetPrimitive(p, 8, 0x38);
}

void SetPolyGT4(PolyGT4Packet *p)
{
    Gpu_SetPrimitive(p, 12, 0x3C);
}

void SetSprt(SpritePacket *p)
{
    Gpu_SetPrimitive(p, 4, 0x64);
}

void SetSprt8(Sprite8Packet *p)
{
    Gpu_SetPrimitive(p, 3, 0x74);
}

void SetSprt16(Sprite16Packet *p)
{
    Gpu_SetPrimitive(p, 3, 0x7C);
}

void SetTile(TilePacket *p)
{
    Gpu_SetPrimitive(p, 3, 0x60);
}

void SetTile1(Tile1Packet *p)
{
    Gpu_SetPrimitive(p, 2, 0x68);
}

void SetTile8(Tile8Packet *p)
{
    Gpu_SetPrimitive(p, 2, 0x70);
}

void SetTile16(Tile16Packet *p)
{
    Gpu_SetPrimitive(p, 2, 0x78);
}

void SetLineF2(LineF2Packet *p)
{
    Gpu_SetPrimitive(p, 3, 0x40);
}

void SetLineG2(LineG2Packet *p)
{
    Gpu_SetPrimitive(p, 4, 0x50);
}

void SetLineF3(LineF3Packet *p)
{
    Gpu_SetPrimitive(p, 5, 0x48);
    // A polyline's words end with kGpuPolylineEnd written into pad after its last vertex.
    p->pad = kGpuPolylineEnd;
}

void SetLineG3(LineG3Packet *p)
{
    Gpu_SetPrimitive(p, 7, 0x58);
    p->p2 = 0;
    p->pad = kGpuPolylineEnd;
}

void SetLineF4(LineF4Packet *p)
{
    Gpu_SetPrimitive(p, 6, 0x4C);
    p->pad = kGpuPolylineEnd;
}

void SetLineG4(LineG4Packet *p)
{
    Gpu_SetPrimitive(p, 9, 0x5C);
    p->p2 = 0;
    p->p3 = 0;
    p->pad = kGpuPolylineEnd;
}

static void Gpu_SetCodeBit(void *p, uint8_t bit, int on)
{
    // This is the same code byte Gpu_SetPrimitive writes. The callers use bit 0x02 for
    // semi-transparency and 0x01 for shading off.
    uint8_t *code = (uint8_t *)p + sizeof(PacketTag) + 3;
    *code = on != 0 ? (uint8_t)(*code | bit) : (uint8_t)(*code & ~bit);
}

void SetSemiTrans(void *p, int on)
{
    Gpu_SetCodeBit(p, 0x02, on);
}

void SetShadeTex(void *p, int on)
{
    Gpu_SetCodeBit(p, 0x01, on);
}

uint32_t get_mode(int dfe, int dtd, int tpage)
{
    // tpage keeps bits 0-8 and bit 11 (mask 0x9FF), dtd goes to bit 9 and dfe to bit 10. For
    // example, tpage 10 with dtd 1 and dfe 1 gives 0xE100060A.
    return kGp0DrawMode | ((uint32_t)tpage & 0x9FF) | (dtd != 0 ? 1u << 9 : 0u) | (dfe != 0 ? 1u << 10 : 0u);
}

// The drawing-area corners are clamped into video memory.
static uint32_t Gpu_AreaWord(uint32_t command, int x, int y)
{
    // Each corner is clamped into video memory, then y is placed at bit 10 and x at bit 0. On a
    // 1024 by 512 memory, (-5, 600) becomes x 0, y 511.
    const uint32_t cx = (uint32_t)Gpu_Clamp(x, 0, Gpu_VramWidth() - 1);
    const uint32_t cy = (uint32_t)Gpu_Clamp(y, 0, Gpu_VramHeight() - 1);
    return command | cy << 10 | cx;
}

uint32_t get_cs(int x, int y)
{
    return Gpu_AreaWord(kGp0AreaStart, x, y);
}

uint32_t get_ce(int x, int y)
{
    return Gpu_AreaWord(kGp0AreaEnd, x, y);
}

uint32_t get_ofs(int x, int y)
{
    // The 11-bit fields wrap negatives in two's complement, so get_ofs(-1, 0) has an x field of
    // 0x7FF.
    return kGp0Offset | ((uint32_t)y & 0x7FF) << 11 | ((uint32_t)x & 0x7FF);
}

// Mask width and height as negatives, offsets in 8-pixel units.
uint32_t get_tw(const RECT *rect)
{
    if (rect == nullptr) {
        return 0;
    }
    // -w >> 3 turns a power-of-two width into the 5-bit mask: w 64 gives -8, and -8 & 0x1F is 24.
    // A null rectangle yields 0, which is the no-op word kGp0Nop.
    return kGp0TextureWindow | ((uint32_t)(-rect->w >> 3) & 0x1F) | ((uint32_t)(-rect->h >> 3) & 0x1F) << 5 |
           ((uint32_t)(rect->x >> 3) & 0x1F) << 10 | ((uint32_t)(rect->y >> 3) & 0x1F) << 15;
}

void SetDrawMode(DrawModePacket *p, int dfe, int dtd, int tpage, const RECT *tw)
{
    Gpu_SetTagCount(p, 2);
    p->code[0] = get_mode(dfe, dtd, tpage);
    p->code[1] = get_tw(tw);
}

void SetDrawArea(DrawAreaPacket *p, const RECT *rect)
{
    Gpu_SetTagCount(p, 2);
    p->code[0] = get_cs(rect->x, rect->y);
    // The end corner is inclusive, so a rect at x 0 with w 320 ends at 319.
    p->code[1] = get_ce(rect->x + rect->w - 1, rect->y + rect->h - 1);
}

void SetDrawOffset(DrawOffsetPacket *p, const int16_t *ofs)
{
    Gpu_SetTagCount(p, 2);
    p->code[0] = get_ofs(ofs[0], ofs[1]);
    p->code[1] = kGp0Nop;
}

void SetTexWindow(TexWindowPacket *p, const RECT *tw)
{
    Gpu_SetTagCount(p, 2);
    p->code[0] = get_tw(tw);
    p->code[1] = kGp0Nop;
}

void SetDrawTPage(DrawTPagePacket *p, int dfe, int dtd, int tpage)
{
    Gpu_SetTagCount(p, 1);
    p->code[0] = get_mode(dfe, dtd, tpage);
}

void SetPriority(DrawPriorityPacket *p, int check, int set)
{
    Gpu_SetTagCount(p, 2);
    p->code[0] = kGp0Mask | (check != 0 ? 2u : 0u) | (set != 0 ? 1u : 0u);
    p->code[1] = kGp0Nop;
}

void SetDrawMove(DrawMovePacket *p, const RECT *rect, int x, int y)
{
    // An empty rectangle sets the count to 0, so the packet carries no words even though its codes
    // are still written. Otherwise the five words are a clear-cache word followed by the four-word
    // copy.
    Gpu_SetTagCount(p, rect->w == 0 || rect->h == 0 ? 0 : 5);
    p->code[0] = kGp0ClearCache;
    p->code[1] = kGp0Copy;
    p->code[2] = Gpu_RectXY(rect);
    p->code[3] = (uint32_t)y << 16 | ((uint32_t)x & 0xFFFF);
    p->code[4] = Gpu_RectWH(rect);
}

void SetDrawLoad(DrawLoadPacket *p, const RECT *rect)
{
    // Pixels pack two to a word, rounded up. The tag counts the three header words, the payload
    // and a closing clear-cache word at p[words], hence words + 4. A 3 by 3 load gives 5 words and
    // a count of 9, and a negative or oversized count leaves the count at 0.
    const int words = (rect->w * rect->h + 1) / 2;
    p->code[0] = kGp0Load;
    p->code[1] = Gpu_RectXY(rect);
    p->code[2] = Gpu_RectWH(rect);
    if (words < 0 || words > kGpuDrawLoadMaxWords) {
        Gpu_SetTagCount(p, 0);
        return;
    }
    Gpu_SetTagCount(p, (uint64_t)words + 4);
    p->p[words] = kGp0ClearCache;
}

// The clear's size word: height and width clamped into video memory.
static uint32_t Gpu_ClearSizeWord(const RECT *clip)
{
    // Width and height are clamped to 0 through the video-memory size minus one, then packed with
    // height in the high half and width in the low half.
    const uint32_t w = (uint32_t)Gpu_Clamp(clip->w, 0, Gpu_VramWidth() - 1);
    const uint32_t h = (uint32_t)Gpu_Clamp(clip->h, 0, Gpu_VramHeight() - 1);
    return h << 16 | w;
}

// The six state slots both encoders share; returns the next free slot.
static int Gpu_EncodeDrawEnvState(DrawEnvPacket *p, const DrawEnv *env)
{
    const RECT *clip = &env->clip;
    p->code[0] = get_cs(clip->x, clip->y);
    // The end corner is cast to int16_t before get_ce, so a sum past 32767 wraps before it is
    // clamped.
    p->code[1] = get_ce((int16_t)(clip->x + clip->w - 1), (int16_t)(clip->y + clip->h - 1));
    p->code[2] = get_ofs(env->ofs[0], env->ofs[1]);
    p->code[3] = get_mode(env->dfe, env->dtd, env->tpage);
    p->code[4] = get_tw(&env->tw);
    p->code[5] = kGp0Mask;
    // A background clear appends three more words, so a packet holds either 6 or 9 words.
    return 6;
}

static uint32_t Gpu_ColourWord(uint32_t command, const DrawEnv *env)
{
    return command | (uint32_t)env->b0 << 16 | (uint32_t)env->g0 << 8 | env->r0;
}

void SetDrawEnv2(DrawEnvPacket *p, const DrawEnv *env)
{
    int slot = Gpu_EncodeDrawEnvState(p, env);
    if (env->isbg != 0) {
        // The fill command takes the clip's own x and y unchanged, with no offset arithmetic as
        // SetDrawEnv needs.
        p->code[slot++] = Gpu_ColourWord(kGp0Fill, env);
        p->code[slot++] = Gpu_RectXY(&env->clip);
        p->code[slot++] = Gpu_ClearSizeWord(&env->clip);
    }
    Gpu_SetTagCount(p, (uint64_t)slot);
}

// Clears with a flat tile placed so that the drawing offset lands it on the
// clip area.
void SetDrawEnv(DrawEnvPacket *p, const DrawEnv *env)
{
    int slot = Gpu_EncodeDrawEnvState(p, env);
    if (env->isbg != 0) {
        // For example, clip x 0 with offset 160 gives a tile x of -160 (0xFF60), and the drawing
        // offset moves it back to 0.
        const uint32_t x = (uint32_t)(env->clip.x - env->ofs[0]) & 0xFFFF;
        const uint32_t y = (uint32_t)(env->clip.y - env->ofs[1]) & 0xFFFF;
        p->code[slot++] = Gpu_ColourWord(kGp0FlatTile, env);
        p->code[slot++] = y << 16 | x;
        p->code[slot++] = Gpu_ClearSizeWord(&env->clip);
    }
    Gpu_SetTagCount(p, (uint64_t)slot);
}

uint16_t GetTPage(int tp, int abr, int x, int y)
{
    // The fields are: x in 64-pixel units in bits 0-3, y's bit 8 at bit 4, abr in bits 5-6, tp in
    // bits 7-8 and y's bit 9 at bit 11. GetTPage(0, 0, 640, 0) gives 10, which is
    // kGpuDefaultTPage.
    return (uint16_t)((tp & 3) << 7 | (abr & 3) << 5 | (y & 0x100) >> 4 | ((x >> 6) & 0xF) | (y & 0x200) << 2);
}

uint16_t GetClut(int x, int y)
{
    // x goes in 16-pixel units into bits 0-5 and y from bit 6 up. GetClut(32, 480) is 2 | 480 <<
    // 6, which is 30722.
    return (uint16_t)(((x >> 4) & 0x3F) | y << 6);
}

void DumpTPage(uint16_t id)
{
    // The y expression moves bit 4 back to bit 8 and bit 11 back to bit 9, reversing GetTPage's
    // packing of y.
    GPU_printf("tpage: (%d,%d,%d,%d)\n", (id >> 7) & 3, (id >> 5) & 3, (id & 0x1F) * 64,
               ((id << 4) & 0x100) | ((id >> 2) & 0x200));
}

void DumpClut(uint16_t id)
{
    // This reverses GetClut, so id 30722 prints (32, 480).
    GPU_printf("clut: (%d,%d)\n", (id & 0x3F) * 16, id >> 6);
}

void DumpDrawEnv(const DrawEnv *env)
{
    GPU_printf("clip (%3d,%3d)-(%d,%d)\n", env->clip.x, env->clip.y, env->clip.w, env->clip.h);
    GPU_printf("ofs  (%3d,%3d)\n", env->ofs[0], env->ofs[1]);
    GPU_printf("tw   (%d,%d)-(%d,%d)\n", env->tw.x, env->tw.y, env->tw.w, env->tw.h);
    GPU_printf("dtd   %d\n", env->dtd);
    GPU_printf("dfe   %d\n", env->dfe);
    DumpTPage(env->tpage);
}

void DumpDispEnv(const DispEnv *env)
{
    GPU_printf("disp   (%3d,%3d)-(%d,%d)\n", env->disp.x, env->disp.y, env->disp.w, env->disp.h);
    GPU_printf("screen (%3d,%3d)-(%d,%d)\n", env->screen.x, env->screen.y, env->screen.w, env->screen.h);
    GPU_printf("isinter %d\n", env->isinter);
    GPU_printf("isrgb24 %d\n", env->isrgb24);
}
