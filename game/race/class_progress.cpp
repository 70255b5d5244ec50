#include "game/race/class_progress.h"

#include "game/draw/draw_2d.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/sound/bgm_order.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"

enum {
    kStillClut = 16347,
    kStillLeftWidth = 256,
    kStillRightWidth = 64,
    kStillHeight = 240,
    kStillLeftPage = 6,
    kStillRightPage = 7,
    kUnmodulatedLevel = 128, // modulating by 128 leaves the texture as it is
};

int32_t CountClassWins(const ClassRecord *records, int32_t n)
{
    if (records == nullptr || n <= 0) {
        return 0;
    }
    const int32_t count = n < kClassRecordCount ? n : kClassRecordCount;
    int32_t wins = 0;
    for (int32_t i = 0; i < count; i++) {
        wins += records[i].grade == 1 ? 1 : 0;
    }
    return wins;
}

int32_t BgmTrackCountForClassWins(int32_t wins)
{
    return wins < kClassWinsForExtraBgm ? kBgmTrackCountStart : kBgmTrackMax;
}

void RefreshClassWinState(void)
{
    g_BgmTrackCount = BgmTrackCountForClassWins(CountClassWins(g_ClassRecords, kClassRecordCount));
}

// Each half is queued just before the draw-mode packet that selects its
// page, so the page is set when the sprite is drawn.
void DrawEndingStill(void)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueShadedSprite(entry, at, 0, 0, kStillLeftWidth, kStillHeight, 0, 0, kStillClut, kUnmodulatedLevel);
    at = QueueDrawModePrim(entry, at, kStillLeftPage);
    at = GameQueueShadedSprite(entry, at, kStillLeftWidth, 0, kStillRightWidth, kStillHeight, 0, 0, kStillClut,
                               kUnmodulatedLevel);
    at = QueueDrawModePrim(entry, at, kStillRightPage);
    g_RenderState.primWrite = at;
}

// Stand-ins of the custom race's car selection.
enum {
    kCustomRaceModelCountLastClass = 17,
    kCustomRaceModelCountOtherClasses = 24,
    kCustomRaceLastClass = 5,
    kStandInPreviewCar = 3,
};

int32_t CustomRaceModelCount(int32_t classIndex)
{
    return classIndex == kCustomRaceLastClass ? kCustomRaceModelCountLastClass : kCustomRaceModelCountOtherClasses;
}

int32_t CustomRaceUsesRivalModel(void)
{
    return g_RaceSession.kind == kRaceKindCustom && g_RaceSession.carSelection >= kFirstRivalBodySelection;
}

int32_t CustomRacePreviewCar(int32_t selection)
{
    return (uint32_t)selection < kFirstRivalBodySelection ? selection : kStandInPreviewCar;
}
