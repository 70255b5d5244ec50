// The track texture page swap: two 256-row pages share the track texture
// area of video memory; the page not shown waits in a shadow copy, and rows
// are exchanged one at a time as the camera car moves between sections.
#pragma once

#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>

enum {
    kTrackTextureRows = 256,
    kTrackTextureRowPixels = 448,
    kTrackTextureX = 576,
    kTrackTextureY = 256,
    kTrackTextureSwapBudget = 470, // elapsed frame time, 256 a frame
};

// The sections that want page 1: lo <= section < hi.
extern int32_t g_TrackTextureSectionLo;
extern int32_t g_TrackTextureSectionHi;
extern int32_t g_TrackTexturePageWanted; // 0 or 1
extern int32_t g_TrackTextureTargetRow;  // 0 or 256
extern int32_t g_TrackTextureCursorRow;  // 0..256
// For each row, the page whose pixels the shadow holds.
extern uint8_t g_TrackTextureShadowPage[kTrackTextureRows];
extern RECT g_TrackTextureRowRect;

// 256 for a section that wants page 1, else 0.
int32_t TrackTexturePageForSection(int32_t section);
// Asks for the page of a section (every frame, the camera car's).
void RequestTrackTexturePage(int32_t section);
// The page of a section at once: every row not yet holding it is exchanged.
void SetTrackTexturePageNow(int32_t section);
// Once a frame: exchanges rows toward the wanted page until the frame's
// time is spent.
void StepTrackTextureSwap(void);
// Video memory holds page 0 and the shadow page 1; nothing is wanted.
void ResetTrackTextureSwap(void);

// The head of the track render table: the sections that want texture page
// 1 and the environment script's seek frame.
enum {
    kTrackRenderHeadSize = 12,
    kTrackRenderSectionLo = 0,
    kTrackRenderSectionHi = 4,
    kTrackRenderEnvSeek = 8,
};
// Sets the page sections from the installed render table (0 and 0
// without one) and returns its seek frame (0 without one).
int32_t ApplyTrackRenderTableHead(void);
