// The HUD's sprite tables and slots: built once per race for both frame
// contexts, then each frame patched (x for the edge anchoring, texture and
// colour where an element changes) and linked once.
#include "game/race/race_hud_local.h"

#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "port/hud_config.h"

enum {
    kHudLabelClassFive = 5,   // the class whose label 5 sits 24 texels left
    kHudClassFiveUShift = 24,
    kHudPositionDigitWidth = 24,
    kHudDuelLabelWidth = 8,
    kHudDuelExtraX = 62, kHudDuelExtraY = 46, kHudDuelExtraW = 8, kHudDuelExtraH = 16,
    kHudDuelExtraU = 248, kHudDuelExtraV = 24,
    kHudSplitSectorU = 80, kHudSplitDigitStride = 8,
    kHudSignAheadU = 136, kHudSignBehindU = 120,
    kHudPositionMax = 99,
    kHudLinkSearchLimit = 1 << 16,
};

// Lap marker i sits at x 240, y 46 + 10i, 8 by 8 texels at u 80 + 8i, v 64, so marker 5 is at y 96
// with u 120.
#define HUD_MARKER(i) {240, (int16_t)(46 + 10 * (i)), 8, 8, (int16_t)(80 + 8 * (i)), 64, kHudClutWhite, 0, 0, 0}
// Both tables begin with the six lap markers.
#define HUD_LAP_MARKERS HUD_MARKER(0), HUD_MARKER(1), HUD_MARKER(2), HUD_MARKER(3), HUD_MARKER(4), HUD_MARKER(5)
// Grand prix and custom race: the six markers, then labels 0 to 5, the last three being the two
// position digits and the duel label.
const HudSpriteDesc g_RaceHudSpriteDescsGp[kHudDescCountFull] = {
    HUD_LAP_MARKERS,
    {8, 12, 56, 16, 152, 24, 30729, 0, 0, 0},
    {244, 12, 72, 16, 0, 24, 30797, 0, 0, 0},
    {8, 198, 56, 8, 160, 56, 30867, 0, 0, 0},
    {6, 30, 24, 32, 24, 72, kHudClutPosition, 0, 0, 0},  // position tens digit
    {30, 30, 24, 32, 24, 72, kHudClutPosition, 0, 0, 0}, // position units digit
    {54, 46, 24, 16, 232, 24, 30730, 0, 0, 0},
};
// Time attack: the six markers, then labels 0 to 4, with label 3 the split sector digit and label
// 4 the split sign.
const HudSpriteDesc g_RaceHudSpriteDescsTimeTrial[kHudDescCountTimeTrial] = {
    HUD_LAP_MARKERS,
    {244, 12, 72, 16, 0, 24, 30729, 0, 0, 0},
    {8, 12, 80, 16, 72, 24, 30723, 0, 0, 0},
    {244, 112, 72, 8, 160, 48, 30867, 0, 0, 0},
    {8, 32, 8, 8, 80, 64, kHudClutWhite, 0, 0, 0},   // split sector digit
    {120, 80, 8, 8, 120, 8, kHudClutWhite, 0, 0, 0}, // split sign
};
#undef HUD_LAP_MARKERS
#undef HUD_MARKER

HudSpriteDesc g_TachoNeedleSprite = {224, 154, 96, 94, 0, 112, kHudClutDial, 0, 0, 0};

// One set of slots per frame parity; RaceHudCurrentSlots picks a set by the low bit of
// g_FrameParity.
RaceHudSlots s_RaceHudSlots[2];
// The full table and label count hold until BuildRaceHudPrims chooses.
const HudSpriteDesc *s_RaceHudDescs = g_RaceHudSpriteDescsGp;
int32_t s_RaceHudLabelCount = kHudLabelCountFull;

RaceHudSlots *RaceHudCurrentSlots(void)
{
    return &s_RaceHudSlots[g_FrameParity & 1];
}

PacketTag *RaceHudEntry(int32_t n)
{
    // Null when there is no draw buffer; each helper below then does nothing.
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[n] : nullptr;
}

void RaceHudLinkOnce(PacketTag *entry, void *first, void *last)
{
    if (entry == nullptr) {
        return;
    }
    const uint64_t wanted = (uint64_t)(uintptr_t)first;
    uint64_t link = entry->next;
    // Walks the entry's chain looking for the first packet's address, stopping at the chain end, a
    // zero link or 65,536 steps; only a miss links the chain.
    for (int32_t steps = 0; steps < kHudLinkSearchLimit && link != kGpuChainEnd && link != 0; steps++) {
        if (link == wanted) {
            return;
        }
        link = ((const PacketTag *)(uintptr_t)link)->next;
    }
    AddPrims(entry, first, last);
}

void RaceHudCloseMode(PacketTag *entry, int32_t pageWord)
{
    if (entry != nullptr) {
        g_RenderState.primWrite = QueueDrawModePrim(entry, g_RenderState.primWrite, pageWord);
    }
}

void RaceHudSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                   int32_t clut)
{
    if (entry != nullptr) {
        g_RenderState.primWrite = GameQueueSprite(entry, g_RenderState.primWrite, x, y, w, h, u, v, clut);
    }
}

void RaceHudShadedSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                         int32_t clut, int32_t level)
{
    if (entry != nullptr) {
        g_RenderState.primWrite =
            GameQueueShadedSprite(entry, g_RenderState.primWrite, x, y, w, h, u, v, clut, level);
    }
}

static void BuildSlotSprite(SpritePacket *sprite, const HudSpriteDesc *desc)
{
    BuildSpriteFromDesc(sprite, desc);
    // The x set here is overwritten with a fresh HudAnchorX value each time the label or marker is
    // linked.
    sprite->x0 = (int16_t)HudAnchorX(desc->x);
}

// The dial is modulated by the tachometer's brightness, so unlike the other
// slots it is built with shading on.
static void BuildDialSlot(RaceHudSlots *slots)
{
    BuildSpriteFromDesc(&slots->dial, &g_TachoNeedleSprite);
    SetShadeTex(&slots->dial, 0);
    // The dial takes its x from HudRightX, not from HudAnchorX like the other slots.
    slots->dial.x0 = (int16_t)HudRightX(g_TachoNeedleSprite.x);
}

void RaceHudRebuildDials(void)
{
    // Only the dials are rebuilt; markers and labels keep their patched values.
    for (RaceHudSlots &slots : s_RaceHudSlots) {
        BuildDialSlot(&slots);
    }
}

void BuildRaceHudPrims(int32_t full)
{
    s_RaceHudDescs = full ? g_RaceHudSpriteDescsGp : g_RaceHudSpriteDescsTimeTrial;
    s_RaceHudLabelCount = full ? kHudLabelCountFull : kHudLabelCountTimeTrial;
    for (RaceHudSlots &slots : s_RaceHudSlots) {
        // Zeroing each set first clears a label 5 left from a full-table race when the time-attack
        // table builds only five labels.
        slots = RaceHudSlots{};
        // The page 9 packet, the dial and the page 10 packet are built in the order RaceHudSlots
        // declares them.
        SetDrawMode(&slots.dialPage9, 0, 1, kHudPage, &g_DrawModeEnv.tw);
        BuildDialSlot(&slots);
        SetDrawMode(&slots.dialPage10, 0, 1, kHudDialPage, &g_DrawModeEnv.tw);
        for (int32_t i = 0; i < kHudLapMarkerCount; i++) {
            BuildSlotSprite(&slots.markers[i], &s_RaceHudDescs[i]);
        }
        for (int32_t k = 0; k < s_RaceHudLabelCount; k++) {
            BuildSlotSprite(&slots.labels[k], &s_RaceHudDescs[kHudFirstLabelDesc + k]);
        }
        // In class five the duel label's texture moves 24 texels left, from u 232 to u 208.
        if (full && g_GrandPrixClass == kHudLabelClassFive) {
            slots.labels[kHudLabelDuel].u0 = (uint8_t)(slots.labels[kHudLabelDuel].u0 - kHudClassFiveUShift);
        }
    }
}

// Links label k with its x anchored for this frame.
static void LinkLabel(RaceHudSlots *slots, int32_t k)
{
    // Labels beyond the built count are ignored, so label 5 never links in time attack.
    if (k < 0 || k >= s_RaceHudLabelCount) {
        return;
    }
    SpritePacket *label = &slots->labels[k];
    label->x0 = (int16_t)HudAnchorX(s_RaceHudDescs[kHudFirstLabelDesc + k].x);
    RaceHudLinkOnce(RaceHudEntry(0), label, label);
}

void DrawRaceHudLabels(int32_t full)
{
    PacketTag *entry = RaceHudEntry(0);
    if (entry == nullptr) {
        return;
    }
    RaceHudSlots *slots = RaceHudCurrentSlots();
    const int32_t laps = HudShowLapTimes();
    if (full) {
        for (int32_t k = 0; k < kHudLabelCountFull; k++) {
            // In the full table label 1 needs the lap times shown and label 2 the time limit
            // shown; time attack links only labels 0 to 2, and only with lap times shown, leaving
            // labels 3 and 4 to DrawSplitIndicator.
            if ((k == 1 && !laps) || (k == 2 && !HudShowTimeLimit())) {
                continue;
            }
            LinkLabel(slots, k);
        }
    } else if (laps) {
        for (int32_t k = 0; k < 3; k++) {
            LinkLabel(slots, k);
        }
    }
    // The draw-mode packet is queued even when no label was linked.
    RaceHudCloseMode(entry, kHudPage);
}

void LinkLapMarker(int32_t lap, int32_t clut)
{
    if (lap < 0 || lap >= kHudLapMarkerCount) {
        return;
    }
    SpritePacket *marker = &RaceHudCurrentSlots()->markers[lap];
    marker->x0 = (int16_t)HudAnchorX(s_RaceHudDescs[lap].x);
    // The colour is rewritten on every link, so a marker takes the colour its lap row is drawn in.
    marker->clut = (uint16_t)clut;
    RaceHudLinkOnce(RaceHudEntry(0), marker, marker);
}

void DrawSplitIndicator(int32_t sector, int32_t sign)
{
    // A sector outside 0 to 2 shows as 0; the digit's texture is at u 80 + 8 × sector, so sector 2
    // gives u 96.
    sector = sector >= 0 && sector <= 2 ? sector : 0;
    RaceHudSlots *slots = RaceHudCurrentSlots();
    slots->labels[kHudLabelSplitSector].u0 = (uint8_t)(kHudSplitSectorU + kHudSplitDigitStride * sector);
    LinkLabel(slots, kHudLabelSplitSector);
    // With sign 0 the sector digit is linked but the sign mark is not.
    if (sign == 0) {
        return;
    }
    SpritePacket *mark = &slots->labels[kHudLabelSplitSign];
    mark->u0 = (uint8_t)(sign > 0 ? kHudSignAheadU : kHudSignBehindU);
    mark->clut = (uint16_t)(sign > 0 ? kHudClutAhead : kHudClutBestLap);
    LinkLabel(slots, kHudLabelSplitSign);
}

void DrawRacePosition(void)
{
    RaceHudSlots *slots = RaceHudCurrentSlots();
    int32_t position = g_PlayerCar.racePosition;
    // Clamped to 1..99: position 7 gives tens u 0 and units u 168, while position 12 gives tens u
    // 24 and units u 48.
    position = position < 1 ? 1 : position > kHudPositionMax ? kHudPositionMax : position;
    // Positions 1 to 3 use the podium colour on both digits.
    const uint16_t clut = (uint16_t)(position <= 3 ? kHudClutPodium : kHudClutPosition);
    SpritePacket *tens = &slots->labels[kHudLabelPositionTens];
    SpritePacket *units = &slots->labels[kHudLabelPositionUnits];
    tens->u0 = (uint8_t)(position < 10 ? 0 : kHudPositionDigitWidth);
    units->u0 = (uint8_t)(kHudPositionDigitWidth * (position % 10));
    tens->clut = clut;
    units->clut = clut;

    SpritePacket *duel = &slots->labels[kHudLabelDuel];
    const HudSpriteDesc *duelDesc = &s_RaceHudDescs[(int32_t)kHudFirstLabelDesc + kHudLabelDuel];
    // The digits are patched but not linked here; the duel part applies only with the full table's
    // six labels.
    if (s_RaceHudLabelCount != kHudLabelCountFull) {
        return;
    }
    // Without a duel the label gets back its table width; with one it narrows to 8 and an extra 8
    // by 16 sprite is queued at anchored x 62, y 46.
    if (g_DuelRaceActive == 0) {
        duel->w = duelDesc->w;
        return;
    }
    duel->w = kHudDuelLabelWidth;
    RaceHudSprite(RaceHudEntry(0), HudAnchorX(kHudDuelExtraX), kHudDuelExtraY, kHudDuelExtraW, kHudDuelExtraH,
                  kHudDuelExtraU, kHudDuelExtraV, duelDesc->clut);
}

void DrawWrongWayWarning(void)
{
    struct Piece {
        int16_t x, u, v, w;
    };
    // The three pieces share y 120, height 16 and the wrong-way colour; a translucent tile and the
    // draw-mode packet follow them on the same entry.
    static const Piece kPieces[] = {{108, 240, 72, 16}, {124, 240, 88, 16}, {140, 184, 104, 72}};
    PacketTag *entry = RaceHudEntry(0);
    if (entry == nullptr) {
        return;
    }
    for (const Piece &p : kPieces) {
        RaceHudSprite(entry, p.x, 120, p.w, 16, p.u, p.v, kHudClutWrongWay);
    }
    g_RenderState.primWrite = GameQueueTileTrans(entry, g_RenderState.primWrite, 100, 112, 120, 32, 8, 8, 8);
    RaceHudCloseMode(entry, kHudPage);
}
