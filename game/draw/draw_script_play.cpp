// Playing draw scripts: the clock, the motion of a step, the four step
// drawers and the menu rows' highlight.
#include "game/draw/draw_scripts.h"

#include "data/le_read.h"
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"

// Flash level of each menu row. DrawFadingMenuSprites sets the chosen row to kMenuRowFlashFull on
// every call and lowers each row it draws by kFlashFade after drawing it.
int32_t s_rowFlashLevels[kMenuRowCount];

// A velocity of 32 moves one pixel per frame. The low two flag bits pick one of four
// ordering-table entries, and kFlagBlendMask keeps the two blend bits (0x00, 0x20, 0x40 or 0x60).
// kNoModePage is the page passed for kind-0 sprites and for opaque triangles.
enum {
    kMotionShift = 5, // velocities in 1/32 pixel per frame
    kFlagEntryMask = 0x03,
    kFlagSemiTrans = 0x04,
    kFlagUnmodulated = 0x08,
    kFlagBlendMask = 0x60,
    kPageMask = 0x7F,
    kNoModePage = 128,
    kMenuRowEntry = 2,
    kFlashFade = 60,
};

// Entries 0, 3, 5 and 702 of the current ordering table.
static const int32_t kFlagEntries[4] = {0, 3, 5, 702};

// Only the low two flag bits count, so no flag value can index past the four entries. Example:
// flags 0x06 give index 2, which is entry 5.
static PacketTag *ScriptEntry(int32_t flags)
{
    return &g_RenderState.currentOt[kFlagEntries[flags & kFlagEntryMask]];
}

// The 64-bit product cannot overflow for any 32-bit inputs, and capping t holds the point still
// once duration frames have passed. Example: start 100, elapsed 40, duration 30 and velocity 64
// give t 30 and moved 1920 >> 5 = 60, so the result is 160. Only the low 16 bits of the sum are
// kept, so 40000 comes back as -25536.
int16_t ScriptMotionCoordinate(int32_t start, int32_t elapsed, int32_t duration, int32_t velocity)
{
    int64_t t = elapsed < duration ? elapsed : duration;
    int64_t moved = (t * (int64_t)velocity) >> kMotionShift;
    return (int16_t)(uint16_t)(uint64_t)((int64_t)start + moved);
}

// Lines and quads: four coordinates at +4 moved by four velocity components
// at +12 (the two ends, or the position and the size).
static void MoveFourCoordinates(int32_t elapsed, const uint8_t *motion, int32_t *out)
{
    // One duration at +0 caps all four components.
    int32_t duration = LeReadS32(motion);
    for (int i = 0; i < 4; i++) {
        out[i] = ScriptMotionCoordinate(LeReadS16(motion + 4 + 2 * i), elapsed, duration,
                                        LeReadS16(motion + 12 + 2 * i));
    }
}

// The sprite motion record holds the duration at +0, the position at +4 and +6, a 16-bit value at
// +8, three bytes at +10..+12 and the velocities at +16 and +18. The descriptor holds two 16-bit
// values, two bytes, the flags at +6 and, for kinds 1 and 9, a page in the low seven bits of +7.
void DrawScriptedSprite(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion, int32_t kind)
{
    int32_t duration = LeReadS32(motion);
    int32_t x = ScriptMotionCoordinate(LeReadS16(motion + 4), elapsed, duration, LeReadS16(motion + 16));
    int32_t y = ScriptMotionCoordinate(LeReadS16(motion + 6), elapsed, duration, LeReadS16(motion + 18));
    int32_t flags = descriptor[6];
    int32_t page = kind == kScriptSprite ? kNoModePage : (descriptor[7] & kPageMask);
    DrawSprite(ScriptEntry(flags), x, y, LeReadS16(descriptor), LeReadS16(descriptor + 2), descriptor[4],
               descriptor[5], motion[10], motion[11], motion[12], LeRead16(motion + 8),
               (flags & kFlagUnmodulated) != 0, (flags & kFlagSemiTrans) != 0, page);
}

// The blend bits count only when the semi-transparency flag is set. Otherwise the line goes out
// with kDraw2dBlendNone, whatever bits 0x60 hold.
void DrawScriptedLine(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion)
{
    int32_t p[4];
    MoveFourCoordinates(elapsed, motion, p);
    int32_t flags = descriptor[3];
    int32_t blend = (flags & kFlagSemiTrans) != 0 ? (flags & kFlagBlendMask) : kDraw2dBlendNone;
    DrawLine(ScriptEntry(flags), p[0], p[1], p[2], p[3], descriptor[0], descriptor[1], descriptor[2], blend);
}

// Only one anchor moves. The three corners are fixed offsets from it at descriptor +0..+6, so the
// triangle glides without changing shape.
void DrawScriptedTriangle(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion)
{
    int32_t duration = LeReadS32(motion);
    int32_t x = ScriptMotionCoordinate(LeReadS16(motion + 4), elapsed, duration, LeReadS16(motion + 8));
    int32_t y = ScriptMotionCoordinate(LeReadS16(motion + 6), elapsed, duration, LeReadS16(motion + 10));
    int32_t flags = descriptor[11];
    int32_t semi = (flags & kFlagSemiTrans) != 0;
    DrawFlatTriangle(ScriptEntry(flags), x, y, x + LeReadS16(descriptor), y + LeReadS16(descriptor + 2),
                     x + LeReadS16(descriptor + 4), y + LeReadS16(descriptor + 6), descriptor[8], descriptor[9],
                     descriptor[10], semi, semi ? (flags & kFlagBlendMask) : kNoModePage);
}

// The four moving values are a position and a size, so the quad can grow or shrink while it moves.
// The corners are passed as top-left, top-right, bottom-left, bottom-right.
void DrawScriptedQuad(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion)
{
    int32_t p[4];
    MoveFourCoordinates(elapsed, motion, p);
    const int32_t x = p[0], y = p[1], w = p[2], h = p[3];
    int32_t flags = descriptor[13];
    GameDrawTexturedQuad(ScriptEntry(flags), x, y, x + w, y, x, y + h, x + w, y + h, descriptor[0], descriptor[1],
                         descriptor[2], descriptor[3], descriptor[4], descriptor[5], descriptor[6], descriptor[7],
                         descriptor[10], descriptor[11], descriptor[12], LeReadS16(descriptor + 8),
                         (flags & kFlagUnmodulated) != 0, (flags & kFlagSemiTrans) != 0, descriptor[14]);
}

// Kinds outside the four pairs draw nothing. That is why the image check only asks their
// references to point at one byte inside the image.
static void DrawScriptStep(const DrawScriptEntry *entry, int32_t elapsed)
{
    switch (entry->kind) {
    case 0:
    case 1:
    case 9:
        DrawScriptedSprite(elapsed, entry->descriptor, entry->motion, entry->kind);
        return;
    case 10:
    case 19:
        DrawScriptedLine(elapsed, entry->descriptor, entry->motion);
        return;
    case 20:
    case 29:
        DrawScriptedTriangle(elapsed, entry->descriptor, entry->motion);
        return;
    case 30:
    case 39:
        DrawScriptedQuad(elapsed, entry->descriptor, entry->motion);
        return;
    default:
        return;
    }
}

// The walk stops at the script's count. A null table, or an all-zero table (every start frame 0),
// yields -1 instead of a read past its end.
int32_t DrawScriptEnd(DrawScript script)
{
    for (uint32_t i = 0; script.entries != nullptr && i < script.count; i++) {
        if (script.entries[i].startFrame < 0) {
            return (int32_t)i;
        }
    }
    return -1;
}

int64_t DrawScriptLength(DrawScript script)
{
    const int32_t end = DrawScriptEnd(script);
    // The length is the end record's second value, stored at record +8 and copied in by
    // UiScriptConvert.
    return end < 0 ? 0 : script.entries[end].length;
}

void DrawTimedDrawScript(DrawScript script, int32_t clock)
{
    const int32_t end = DrawScriptEnd(script);
    // When end is -1 the loop does not run. Steps whose start frame is still ahead of the clock
    // are skipped, so the screen builds up step by step as the clock passes each start frame.
    for (int32_t i = 0; i < end; i++) {
        int64_t elapsed = (int64_t)clock - script.entries[i].startFrame;
        if (elapsed >= 0) {
            DrawScriptStep(&script.entries[i], (int32_t)elapsed);
        }
    }
}

// A backward step moves the clock first, never below 0, and then draws. A forward step draws at
// the old clock and then advances it, capped at the length. Example: clock 90, step 4 and length
// 92 draw at 90, leave the clock at 92 and return 1; every later forward call keeps drawing at 92
// and returning 1.
int RunTimedDrawScript(DrawScript script, int32_t *clock, int32_t step)
{
    int64_t c = *clock;
    if (step < 0) {
        int64_t next = c + step;
        *clock = (int32_t)(next > 0 ? next : 0);
        DrawTimedDrawScript(script, *clock);
        return 0;
    }
    int64_t length = DrawScriptLength(script);
    int reached = c + step >= length;
    DrawTimedDrawScript(script, *clock);
    *clock = (int32_t)(reached ? length : c + step);
    return reached;
}

void DrawFadingMenuSprites(int32_t clock, int32_t lastRow, int32_t chosenRow)
{
    const DrawScriptEntry *first = &g_MenuRowScript[0];
    // A table without an end record was never converted: its rows point nowhere.
    if (DrawScriptEnd(ScriptOf(g_MenuRowScript)) < 0 || (uint32_t)lastRow >= kMenuRowCount ||
        (uint32_t)chosenRow >= kMenuRowCount || first->startFrame < 0 || clock < first->startFrame ||
        (first->kind != 0 && first->kind != 1 && first->kind != 9)) {
        return;
    }
    // Resetting the chosen row on every call keeps it at grey 127. A row that stops being chosen
    // is drawn at levels 448, 388 and so on down to 28 and then 0, which is grey 112 down to 0
    // over nine calls.
    s_rowFlashLevels[chosenRow] = kMenuRowFlashFull;
    const uint8_t *firstMotion = first->motion;
    // The offset comes from row 0's motion record alone and is added to each row's own start, so
    // all rows slide together as one block.
    int64_t duration = LeReadS32(firstMotion);
    int64_t t = (int64_t)clock - first->startFrame;
    t = t < duration ? t : duration;
    int64_t dx = (t * LeReadS16(firstMotion + 16)) >> kMotionShift;
    int64_t dy = (t * LeReadS16(firstMotion + 18)) >> kMotionShift;
    // lastRow was checked to be below kMenuRowCount, so at most five rows are read from the
    // six-entry table.
    for (int32_t row = 0; row <= lastRow; row++) {
        const DrawScriptEntry *entry = &g_MenuRowScript[row];
        if (entry->startFrame < 0 || (entry->kind != 0 && entry->kind != 1 && entry->kind != 9)) {
            continue;
        }
        const uint8_t *d = entry->descriptor;
        const uint8_t *m = entry->motion;
        // Level 508 gives grey 127, and the mask keeps grey within 0..127.
        int32_t grey = (s_rowFlashLevels[row] >> 2) & 0x7F;
        int32_t x = (int16_t)(uint16_t)(uint64_t)(LeReadS16(m + 4) + dx);
        int32_t y = (int16_t)(uint16_t)(uint64_t)(LeReadS16(m + 6) + dy);
        DrawSprite(&g_RenderState.currentOt[kMenuRowEntry], x, y, LeReadS16(d), LeReadS16(d + 2), d[4], d[5], grey,
                   grey, grey, LeRead16(m + 8), 0, 1, d[7]);
        // The 9-bit mask keeps the level within 0..511 before the fade, and the fade stops at 0.
        int32_t level = s_rowFlashLevels[row] & 0x1FF;
        s_rowFlashLevels[row] = (level > kFlashFade ? level : kFlashFade) - kFlashFade;
    }
}
