// The console GPU library as the game sees it: the packet records the game
// fills with the setters, the ordering tables it links them into, the drawing
// and display environments, the image calls and the library's reset and
// debug calls. Nothing here draws: every call that reaches the GPU goes
// through the call table _gpucb, whose slots ResetGraph fills with the
// emulated GPU (the GP0 queue and its decoders).
//
// Packets live in game memory and are read byte-wise, so their layout is
// fixed: a 16-byte PacketTag, then the GP0 words. Drawing primitives (codes
// 0x20..0x7F) pack their 32-bit words from byte 16; every other packet keeps
// one word in the low half of each 64-bit slot from byte 16.
#pragma once

#include "tesk/src/platform/gpu_rect.h"

#include <bit>
#include <stddef.h>
#include <stdint.h>

static_assert(std::endian::native == std::endian::little, "packets are read byte-wise in little-endian order");

// The link value that ends a packet chain.
constexpr uint64_t kGpuChainEnd = 0xFFFFFF;
// The last counted word of every polyline.
constexpr uint32_t kGpuPolylineEnd = 0x55555555;

struct PacketTag {
    uint64_t next;  // host address of the next packet, or kGpuChainEnd
    uint64_t count; // GP0 words that follow; only the low byte is read
};

// Drawing primitives. Each setter writes only the count and the code; the
// caller fills the rest.
struct PolyF3Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    int16_t x1, y1;
    int16_t x2, y2;
};

struct PolyFT3Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t u0, v0;
    uint16_t clut;
    int16_t x1, y1;
    uint8_t u1, v1;
    uint16_t tpage;
    int16_t x2, y2;
    uint8_t u2, v2;
    uint16_t pad1;
};

struct PolyG3Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t r1, g1, b1, pad1;
    int16_t x1, y1;
    uint8_t r2, g2, b2, pad2;
    int16_t x2, y2;
};

struct PolyGT3Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t u0, v0;
    uint16_t clut;
    uint8_t r1, g1, b1, pad1;
    int16_t x1, y1;
    uint8_t u1, v1;
    uint16_t tpage;
    uint8_t r2, g2, b2, pad2;
    int16_t x2, y2;
    uint8_t u2, v2;
    uint16_t pad3;
};

struct PolyF4Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    int16_t x1, y1;
    int16_t x2, y2;
    int16_t x3, y3;
};

struct PolyFT4Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t u0, v0;
    uint16_t clut;
    int16_t x1, y1;
    uint8_t u1, v1;
    uint16_t tpage;
    int16_t x2, y2;
    uint8_t u2, v2;
    uint16_t pad1;
    int16_t x3, y3;
    uint8_t u3, v3;
    uint16_t pad2;
};

struct PolyG4Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t r1, g1, b1, pad1;
    int16_t x1, y1;
    uint8_t r2, g2, b2, pad2;
    int16_t x2, y2;
    uint8_t r3, g3, b3, pad3;
    int16_t x3, y3;
};

struct PolyGT4Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t u0, v0;
    uint16_t clut;
    uint8_t r1, g1, b1, pad1;
    int16_t x1, y1;
    uint8_t u1, v1;
    uint16_t tpage;
    uint8_t r2, g2, b2, pad2;
    int16_t x2, y2;
    uint8_t u2, v2;
    uint16_t pad3;
    uint8_t r3, g3, b3, pad4;
    int16_t x3, y3;
    uint8_t u3, v3;
    uint16_t pad5;
};

struct SpritePacket {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t u0, v0;
    uint16_t clut;
    int16_t w, h;
};

// 8 x 8 and 16 x 16 sprites.
struct Sprite8Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t u0, v0;
    uint16_t clut;
};
typedef Sprite8Packet Sprite16Packet;

struct TilePacket {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    int16_t w, h;
};

// 1 x 1, 8 x 8 and 16 x 16 tiles.
struct Tile1Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
};
typedef Tile1Packet Tile8Packet;
typedef Tile1Packet Tile16Packet;

struct LineF2Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    int16_t x1, y1;
};

struct LineG2Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t r1, g1, b1, p1;
    int16_t x1, y1;
};

struct LineF3Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    int16_t x1, y1;
    int16_t x2, y2;
    uint32_t pad; // kGpuPolylineEnd
};

struct LineG3Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t r1, g1, b1, p1;
    int16_t x1, y1;
    uint8_t r2, g2, b2, p2;
    int16_t x2, y2;
    uint32_t pad; // kGpuPolylineEnd
};

struct LineF4Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    int16_t x1, y1;
    int16_t x2, y2;
    int16_t x3, y3;
    uint32_t pad; // kGpuPolylineEnd
};

struct LineG4Packet {
    PacketTag tag;
    uint8_t r0, g0, b0, code;
    int16_t x0, y0;
    uint8_t r1, g1, b1, p1;
    int16_t x1, y1;
    uint8_t r2, g2, b2, p2;
    int16_t x2, y2;
    uint8_t r3, g3, b3, p3;
    int16_t x3, y3;
    uint32_t pad; // kGpuPolylineEnd
};

// Control packets: one GP0 word in the low half of each 64-bit slot.
struct DrawModePacket {
    PacketTag tag;
    uint64_t code[2];
};

struct DrawAreaPacket {
    PacketTag tag;
    uint64_t code[2];
};

struct DrawOffsetPacket {
    PacketTag tag;
    uint64_t code[2];
};

struct TexWindowPacket {
    PacketTag tag;
    uint64_t code[2];
};

struct DrawTPagePacket {
    PacketTag tag;
    uint64_t code[1];
};

struct DrawPriorityPacket {
    PacketTag tag;
    uint64_t code[2];
};

struct DrawMovePacket {
    PacketTag tag;
    uint64_t code[5];
};

// Loads up to 24 pixels: three header slots, up to 12 pixel slots filled by
// the caller (two pixels each) and the closing word after them.
enum { kGpuDrawLoadMaxWords = 12 };
struct DrawLoadPacket {
    PacketTag tag;
    uint64_t code[3];
    uint64_t p[kGpuDrawLoadMaxWords + 1];
};

enum { kGpuDrawEnvSlots = 15 };
struct DrawEnvPacket {
    PacketTag tag;
    uint64_t code[kGpuDrawEnvSlots];
};

// Four words: the end packet of every ordering table, the clear packet and
// the copy packet of MoveImage.
struct Control4Packet {
    PacketTag tag;
    uint64_t code[4];
};

// The drawing environment.
struct DrawEnv {
    RECT clip;        // drawing area
    int16_t ofs[2];   // drawing offset x, y
    RECT tw;          // texture window (all zero: none)
    uint16_t tpage;   // texture-page id
    uint8_t dtd;      // dither on
    uint8_t dfe;      // drawing to the displayed area allowed
    uint8_t isbg;     // clear the drawing area when put
    uint8_t r0, g0, b0; // clear colour
    DrawEnvPacket dr_env; // the packet PutDrawEnv fills and queues
};

// The display environment.
struct DispEnv {
    RECT disp;   // displayed video-memory area
    RECT screen; // display position and size adjustment (0: default)
    uint8_t isinter;
    uint8_t isrgb24;
    uint8_t pad0; // PutDispEnv writes the video mode here (0 NTSC, 1 PAL)
    uint8_t pad1;
};

// Record sizes the game's primitive buffers and the frame capture count on.
static_assert(sizeof(PacketTag) == 16 && offsetof(PacketTag, count) == 8);
static_assert(offsetof(PolyF3Packet, code) == 19, "the command code is byte 19");
static_assert(sizeof(PolyF3Packet) == 32 && sizeof(PolyFT3Packet) == 48 && sizeof(PolyG3Packet) == 40 &&
              sizeof(PolyGT3Packet) == 56);
static_assert(sizeof(PolyF4Packet) == 40 && sizeof(PolyG4Packet) == 48 && sizeof(PolyGT4Packet) == 64);
static_assert(sizeof(PolyFT4Packet) == 56, "a textured quad is 56 bytes");
static_assert(sizeof(SpritePacket) == 32 && sizeof(Sprite8Packet) == 32 && sizeof(TilePacket) == 32 &&
              sizeof(Tile1Packet) == 24);
static_assert(sizeof(LineF2Packet) == 32 && sizeof(LineG2Packet) == 32 && sizeof(LineF3Packet) == 40 &&
              sizeof(LineG3Packet) == 48 && sizeof(LineF4Packet) == 40 && sizeof(LineG4Packet) == 56);
static_assert(sizeof(DrawEnvPacket) == 136, "PutDrawEnv queues 136 bytes");
static_assert(sizeof(Control4Packet) == 48, "MoveImage queues a 48-byte packet");
static_assert(sizeof(DrawMovePacket) == 56 && sizeof(DrawLoadPacket) == 144 && sizeof(DrawTPagePacket) == 24);
static_assert(2 * sizeof(TexWindowPacket) + sizeof(PolyFT4Packet) == 120,
              "a textured quad between a set and a reset texture window is 120 bytes");
static_assert(sizeof(DispEnv) == 20 && offsetof(DrawEnv, dr_env) == 32 && sizeof(DrawEnv) == 168);

// The call table. Every slot has the same signature: up to four arguments,
// pointers and integers alike carried as 64-bit values, and a 64-bit result.
typedef int64_t (*GpuSlotFn)(uint64_t a, uint64_t b, uint64_t c, uint64_t d);

struct GpuCallTable {
    const char *name;
    GpuSlotFn addque;  // (fn, data, arg): runs fn (data, arg)
    GpuSlotFn addque2; // (fn, data, size, arg): runs fn (data, arg)
    GpuSlotFn clr;     // (rect, rgb)
    GpuSlotFn ctl;     // (GP1 word)
    GpuSlotFn cwb;     // (words, count)
    GpuSlotFn cwc;     // (packet chain, mask)
    GpuSlotFn drs;     // (rect, pixels)
    GpuSlotFn dws;     // (rect, pixels)
    GpuSlotFn exeque;  // ()
    GpuSlotFn getctl;  // (index)
    GpuSlotFn otc;     // (ot, n)
    GpuSlotFn param;   // (n)
    GpuSlotFn reset;   // (level)
    GpuSlotFn status;  // ()
    GpuSlotFn sync;    // (mode)
};

extern GpuCallTable _gpucb;

// The library's diagnostics go through this printf-like function (the
// standard printf unless replaced).
extern int (*GPU_printf)(const char *format, ...);

typedef void (*DrawSyncCallbackFn)(void);

// Reset, debug and synchronisation.
int ResetGraph(int level);
int SetGraphDebug(int level);
int GetGraphDebug(void);
int GetGraphType(void);
int SetGraphQueue(int mode);
int SetGraphReverse(int on);
DrawSyncCallbackFn DrawSyncCallback(DrawSyncCallbackFn fn);
int DrawSync(int mode);
void SetDispMask(int on);
int GetODE(void);

// Image calls. Each completes its transfer before it returns; ClearImage and
// MoveImage are queued in order with the drawing around them.
int ClearImage(RECT *rect, uint8_t r, uint8_t g, uint8_t b);
int ClearImage2(RECT *rect, uint8_t r, uint8_t g, uint8_t b);
int LoadImage(RECT *rect, const void *pixels);
int StoreImage(RECT *rect, void *pixels);
int MoveImage(RECT *rect, int x, int y);
uint16_t LoadTPage(const void *pixels, int tp, int abr, int x, int y, int w, int h);
uint16_t LoadClut(const void *pixels, int x, int y);
uint16_t LoadClut2(const void *pixels, int x, int y);

// Ordering tables and packet chains.
PacketTag *ClearOTag(PacketTag *ot, int n);
PacketTag *ClearOTagR(PacketTag *ot, int n);
void DrawOTag(const void *p);
void DrawOTagEnv(const void *ot, DrawEnv *env);
void DrawPrim(const void *p);
uint64_t AddPrim(void *ot, void *p);
void AddPrims(void *ot, void *first, void *last);
void CatPrim(void *p0, void *p1);
void TermPrim(void *p);
void *NextPrim(const void *p);
int IsEndPrim(const void *p);
int MargePrim(void *p0, void *p1);

// Primitive setters.
void SetPolyF3(PolyF3Packet *p);
void SetPolyFT3(PolyFT3Packet *p);
void SetPolyG3(PolyG3Packet *p);
void SetPolyGT3(PolyGT3Packet *p);
void SetPolyF4(PolyF4Packet *p);
void SetPolyFT4(PolyFT4Packet *p);
void SetPolyG4(PolyG4Packet *p);
void SetPolyGT4(PolyGT4Packet *p);
void SetSprt(SpritePacket *p);
void SetSprt8(Sprite8Packet *p);
void SetSprt16(Sprite16Packet *p);
void SetTile(TilePacket *p);
void SetTile1(Tile1Packet *p);
void SetTile8(Tile8Packet *p);
void SetTile16(Tile16Packet *p);
void SetLineF2(LineF2Packet *p);
void SetLineG2(LineG2Packet *p);
void SetLineF3(LineF3Packet *p);
void SetLineG3(LineG3Packet *p);
void SetLineF4(LineF4Packet *p);
void SetLineG4(LineG4Packet *p);
void SetSemiTrans(void *p, int on);
void SetShadeTex(void *p, int on);

// Control packet builders.
void SetDrawMode(DrawModePacket *p, int dfe, int dtd, int tpage, const RECT *tw);
void SetDrawArea(DrawAreaPacket *p, const RECT *rect);
void SetDrawOffset(DrawOffsetPacket *p, const int16_t *ofs);
void SetTexWindow(TexWindowPacket *p, const RECT *tw);
void SetDrawTPage(DrawTPagePacket *p, int dfe, int dtd, int tpage);
void SetPriority(DrawPriorityPacket *p, int check, int set);
void SetDrawMove(DrawMovePacket *p, const RECT *rect, int x, int y);
void SetDrawLoad(DrawLoadPacket *p, const RECT *rect);
void SetDrawEnv(DrawEnvPacket *p, const DrawEnv *env);
void SetDrawEnv2(DrawEnvPacket *p, const DrawEnv *env);

// Environments.
DrawEnv *SetDefDrawEnv(DrawEnv *env, int x, int y, int w, int h);
DispEnv *SetDefDispEnv(DispEnv *env, int x, int y, int w, int h);
DrawEnv *PutDrawEnv(DrawEnv *env);
DispEnv *PutDispEnv(DispEnv *env);
DrawEnv *GetDrawEnv(DrawEnv *env);
DispEnv *GetDispEnv(DispEnv *env);

// Texture-page and CLUT ids.
uint16_t GetTPage(int tp, int abr, int x, int y);
uint16_t GetClut(int x, int y);

// Encoders and dumps the library's own calls compute inline.
uint32_t get_mode(int dfe, int dtd, int tpage);
uint32_t get_cs(int x, int y);
uint32_t get_ce(int x, int y);
uint32_t get_ofs(int x, int y);
uint32_t get_tw(const RECT *rect);
int get_dx(const DispEnv *env);
uint32_t get_vram_wh(void);
int checkRECT(const char *name, const RECT *rect);
void DumpTPage(uint16_t id);
void DumpClut(uint16_t id);
void DumpDrawEnv(const DrawEnv *env);
void DumpDispEnv(const DispEnv *env);

// Extension calls for the port.
// The scene id and scene timer that the GPU traces report.
void Tesk_GpuTraceContext(int scene, int timer);
// Executes and empties the GP0 queue; returns 0.
int Tesk_GpuExeque(void);
// Decodes one GP1 display command at once.
int Tesk_GpuDisplayCommand(uint32_t word);
// Appends one word to the GP0 queue (dropped with a warning when it is full).
void Tesk_GpuWriteGP0(uint32_t word);
// Decoding recorded GP0 words outside the queue: begin (executes the queue,
// starts a draw batch), any number of packets, end (draws the batch).
int Tesk_GpuReplayBegin(void);
int Tesk_GpuReplayPacket(const uint32_t *words, int count);
int Tesk_GpuReplayEnd(void);

// Test-only: an empty queue, the trace switches read again at the next use,
// the chain counter and trace context back to their start, the VRAM dump not
// yet written.
void Tesk_GpuResetForTests(void);
