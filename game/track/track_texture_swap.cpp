/*
 * Exchanges the rows of the track texture area with a shadow copy, so the area shows texture page
 * 0 or 1 as the render table's section range asks. RequestTrackTexturePage turns a section into a
 * target row, 256 for page 1 and 0 for page 0. StepTrackTextureSwap walks a cursor toward that
 * target within a frame-time budget, while SetTrackTexturePageNow jumps the cursor and exchanges
 * at once. A row is exchanged only while its shadow holds the wanted page, and its flag flips on
 * each exchange.
 */
#include "game/track/track_texture_swap.h"

#include "data/asset_install.h"
#include "data/le_read.h"
#include "game/track/track_world.h"
#include "tesk/src/tesk/libapi.h"

#include <string.h>

int32_t g_TrackTextureSectionLo;
int32_t g_TrackTextureSectionHi;
int32_t g_TrackTexturePageWanted;
int32_t g_TrackTextureTargetRow;
int32_t g_TrackTextureCursorRow;
uint8_t g_TrackTextureShadowPage[kTrackTextureRows];
RECT g_TrackTextureRowRect = {kTrackTextureX, kTrackTextureY, kTrackTextureRowPixels, 1};

static uint16_t s_rowBuffer[kTrackTextureRowPixels];

int32_t TrackTexturePageForSection(int32_t section)
{
    // A half-open range, so equal bounds want page 1 for no section.
    return g_TrackTextureSectionLo <= section && section < g_TrackTextureSectionHi ? kTrackTextureRows : 0;
}

void RequestTrackTexturePage(int32_t section)
{
    g_TrackTextureTargetRow = TrackTexturePageForSection(section);
    g_TrackTexturePageWanted = g_TrackTextureTargetRow != 0 ? 1 : 0;
}

// Exchanges row i of video memory with the shadow's row i.
static void SwapTrackTextureRow(int32_t row)
{
    // Each shadow row is 448 pixels of 2 bytes.
    uint8_t *shadow = g_TrackTextureShadow + (size_t)row * sizeof(s_rowBuffer);
    g_TrackTextureRowRect.y = (int16_t)(kTrackTextureY + row);
    // Reads the shown row into the buffer, writes the shadow row over it and keeps the old pixels
    // as the new shadow. Each DrawSync waits for a transfer to finish before its buffer is reused.
    StoreImage(&g_TrackTextureRowRect, s_rowBuffer);
    DrawSync(0);
    LoadImage(&g_TrackTextureRowRect, shadow);
    DrawSync(0);
    memcpy(shadow, s_rowBuffer, sizeof(s_rowBuffer));
    g_TrackTextureShadowPage[row] = (uint8_t)(1 - g_TrackTextureShadowPage[row]);
}

// Only rows whose shadow holds the wanted page are exchanged; nothing
// without a shadow (no texture pack installed).
static void SwapRowIfWanted(int32_t row)
{
    if (g_TrackTextureShadow != nullptr && g_TrackTextureShadowPage[row] == g_TrackTexturePageWanted) {
        SwapTrackTextureRow(row);
    }
}

void SetTrackTexturePageNow(int32_t section)
{
    RequestTrackTexturePage(section);
    g_TrackTextureCursorRow = g_TrackTextureTargetRow;
    for (int32_t row = 0; row < kTrackTextureRows; row++) {
        SwapRowIfWanted(row);
    }
}

void StepTrackTextureSwap(void)
{
    if (g_TrackTextureShadow == nullptr) {
        return;
    }
    while (g_TrackTextureCursorRow != g_TrackTextureTargetRow) {
        // Once VSync(1) reports more than the budget, the remaining rows wait for the next call.
        if (VSync(1) > kTrackTextureSwapBudget) {
            return;
        }
        // Going up, the cursor row is exchanged before the step; going down, after it. Both
        // directions therefore cover rows 0 to 255: from 256 back to 0 they run 255 down to 0.
        if (g_TrackTextureCursorRow < g_TrackTextureTargetRow) {
            SwapRowIfWanted(g_TrackTextureCursorRow);
            g_TrackTextureCursorRow++;
        } else {
            g_TrackTextureCursorRow--;
            SwapRowIfWanted(g_TrackTextureCursorRow);
        }
    }
}

void ResetTrackTextureSwap(void)
{
    g_TrackTexturePageWanted = 0;
    g_TrackTextureTargetRow = 0;
    g_TrackTextureCursorRow = 0;
    memset(g_TrackTextureShadowPage, 1, sizeof(g_TrackTextureShadowPage));
}

int32_t ApplyTrackRenderTableHead(void)
{
    if (g_TrackRenderTable == nullptr) {
        g_TrackTextureSectionLo = 0;
        g_TrackTextureSectionHi = 0;
        return 0;
    }
    g_TrackTextureSectionLo = LeReadS32(g_TrackRenderTable + kTrackRenderSectionLo);
    g_TrackTextureSectionHi = LeReadS32(g_TrackRenderTable + kTrackRenderSectionHi);
    return LeReadS32(g_TrackRenderTable + kTrackRenderEnvSeek);
}
