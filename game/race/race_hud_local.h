// Shared by the race HUD's files only: the HUD slots of both frame
// contexts, the colour tables by name and the link rule every slot goes
// through.
#pragma once

#include "game/race/race_hud.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"

#include <stdint.h>

enum {
    // Colour tables (CLUT words).
    kHudClutWhite = 30924,
    kHudClutSlow = 30864,     // a time at the limit
    kHudClutBestLap = 30735,  // also the split sign when behind
    kHudClutAhead = 30736,
    kHudClutWarning = 30737,  // the last minute of the time limit
    kHudClutPodium = 30731,
    kHudClutPosition = 30734,
    kHudClutWrongWay = 30860,
    kHudClutPanelBest = 30796,
    kHudClutPanel = 30738,
    kHudClutDial = 13224,
    kHudClutDialDark = 13288,
    // Page words of the draw-mode packets.
    kHudPage = 9,
    kHudDialPage = 10,
    kHudBoardPage = 12,
    kHudTimeLimitMs = 599999,
    kHudLevelNeutral = 128,
    // Labels by number (descriptor entry 6 + k).
    kHudLabelPositionTens = 3,
    kHudLabelPositionUnits = 4,
    kHudLabelDuel = 5,
    kHudLabelSplitSector = 3,
    kHudLabelSplitSign = 4,
};

// The prebuilt packets of one frame context. The dial sits between its two
// draw-mode packets, linked in that order.
struct RaceHudSlots {
    DrawModePacket dialPage9;
    SpritePacket dial;
    DrawModePacket dialPage10;
    SpritePacket markers[kHudLapMarkerCount];
    SpritePacket labels[kHudLabelCountFull];
};
extern RaceHudSlots s_RaceHudSlots[2];
// The descriptors the slots were built from.
extern const HudSpriteDesc *s_RaceHudDescs;
extern int32_t s_RaceHudLabelCount;

// This frame's slots and its screen entry (entry 0 of ordering table 0).
RaceHudSlots *RaceHudCurrentSlots(void);
PacketTag *RaceHudEntry(int32_t n);
// Links a chain of packets under the entry unless its first packet already
// hangs there: a static packet linked twice in one frame would close a loop.
void RaceHudLinkOnce(PacketTag *entry, void *first, void *last);
// Rebuilds the dial sprites of both contexts from g_TachoNeedleSprite.
void RaceHudRebuildDials(void);
// Links lap marker 0..5 in the colour, its x anchored.
void LinkLapMarker(int32_t lap, int32_t clut);
// Queues the draw-mode packet at the write pointer.
void RaceHudCloseMode(PacketTag *entry, int32_t pageWord);
// Queues a sprite at the write pointer: unmodulated, or modulated by the
// level when shaded.
void RaceHudSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                   int32_t clut);
void RaceHudShadedSprite(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                         int32_t clut, int32_t level);
