// The race's rear-view mirror: the pass that turns the render state round
// for the panel and back, and the per-frame drawing of the panel.
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/data/game_data.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_world.h"
#include "game/race/race_state.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/environment.h"
#include "game/track/visible_cells.h"
#include "port/base/port_config.h"
#include "tesk/src/tesk/libgpu.h"

enum {
    kMainGeomOffsetX = 160,
    kMainGeomOffsetY = 120,
    kMainGeomScreen = 320,
    kMirrorGeomOffsetY = 36,
    kMirrorGeomScreen = 192,
    kPanelLeft = 86,
    kPanelRight = 234,
    kPanelHeight = 36,
    kContextRows = 240,
    kUnlockFrames = 360,
    kRacePhaseRacing = 2,
    kFrameLeft = 84,
    kFrameAbove = 2,
    kFrameWidth = 152,
    kFrameHeight = 40,
    kBadgeHeight = 8,
    kBadgeClut = 0x7800,
    kBadgePage = 9,
    kPanelOtEntry = 1,
    kMirrorNearDepth = -12288,
    kMirrorFarDepth = 24576,
};

// Begin sets this flag and End clears it. Begin refuses while it is set, and End does nothing
// while it is clear, so passes never nest and an End after a refused Begin changes nothing.
static int32_t s_passOpen;

int32_t RaceHasRearViewMirror(void)
{
    // Only grand-prix and custom races have the mirror.
    return g_GrandPrixMode != 0 || g_RaceSession.kind == kRaceKindCustom ? 1 : 0;
}

void MirrorPanelClip(int32_t top, int32_t context, int16_t *y, int16_t *h)
{
    // For example, top −10 gives y 0 (or 240 in context 1) and h 26; top 20 gives y 20 (or 260)
    // and h 36. Any top at or below −36 gives h 0.
    const int32_t clipTop = top > 0 ? top : 0;
    // The height comes from the clamped top before the context's rows.
    const int32_t height = top + kPanelHeight > 0 ? top + kPanelHeight - clipTop : 0;
    *y = (int16_t)(clipTop + (context != 0 ? kContextRows : 0));
    *h = (int16_t)height;
}

int32_t BeginMirrorPass(void)
{
    RenderState &state = g_RenderState;
    const int32_t top = g_MirrorPanelY;
    // The pass is refused when it is already open, when the panel is still locked or hidden, when
    // the camera view is not 0, when the race has no mirror or is not in phase 2, when the panel
    // has slid fully off the top, or when there is no draw buffer.
    if (s_passOpen != 0 || g_MirrorUnlocked == 0 || state.mirrorVisible == 0 || g_Camera.view != 0 ||
        RaceHasRearViewMirror() == 0 || g_RacePhase != kRacePhaseRacing || top + kPanelHeight <= 0 ||
        g_DrawBuffer == nullptr) {
        return 0;
    }
    // End restores this saved matrix, so Begin and End must be paired within the frame.
    state.savedCameraMatrix = state.cameraMatrix;
    state.cameraMatrix = state.lookBehindMatrix;
    SetGeomOffset(kMainGeomOffsetX, kMirrorGeomOffsetY);
    SetGeomScreen(kMirrorGeomScreen);
    state.courseDepthShift = kCourseDepthShiftMirror;
    state.secondDepthShift = kCourseDepthShiftMirror;
    state.screen = {kPanelLeft, (int16_t)top, kPanelRight, (int16_t)(top + kPanelHeight)};
    // The flag is toggled here and toggled again in End, which returns it to its value before the
    // pass. The row-0 flip applies only when the toggle leaves the flag set.
    state.mirrorFlag = state.mirrorFlag != 0 ? 0 : 1;
    if (state.mirrorFlag != 0) {
        // A mirrored picture: the look-behind copy is turned left to right,
        // as the camera set-up turns the main camera.
        for (int16_t &element : state.cameraMatrix.m[0]) {
            element = (int16_t)-element;
        }
    }
    // While the pass is open, world drawing goes into ordering table 1 instead of ordering table
    // 0.
    state.currentOt = g_DrawBuffer->ot1;
    for (int32_t i = 0; i < 2; i++) {
        RECT &clip = g_FrameContexts[i].mirrorDraw.clip;
        // Each context's mirror clip gets the panel's rows in its own half of the buffer.
        MirrorPanelClip(top, i, &clip.y, &clip.h);
    }
    // End swaps the main visible-cell mask and list back in.
    g_VisibleCellMask = g_MirrorVisibleCellMask;
    g_VisibleCellList = g_MirrorVisibleCellList;
    s_passOpen = 1;
    return 1;
}

void EndMirrorPass(void)
{
    if (s_passOpen == 0) {
        return;
    }
    RenderState &state = g_RenderState;
    SetGeomOffset(kMainGeomOffsetX, kMainGeomOffsetY);
    SetGeomScreen(kMainGeomScreen);
    state.cameraMatrix = state.savedCameraMatrix;
    state.courseDepthShift = kCourseDepthShift;
    state.secondDepthShift = kCourseDepthShift;
    state.screen = {0, 0, kScreenWidth, kScreenHeight240};
    state.mirrorFlag = state.mirrorFlag != 0 ? 0 : 1;
    state.currentOt = g_DrawBuffer != nullptr ? g_DrawBuffer->ot0 : nullptr;
    g_VisibleCellMask = g_MainVisibleCellMask;
    g_VisibleCellList = g_MainVisibleCellList;
    s_passOpen = 0;
}

// A drawing-area primitive for a clip as an environment holds it (already
// in this context's rows).
static void QueueClip(PacketTag *entry, const RECT &clip)
{
    DrawAreaPacket *p = RenderStateNew<DrawAreaPacket>();
    if (p == nullptr) {
        return;
    }
    SetDrawArea(p, &clip);
    AddPrim(entry, p);
}

void DrawRearViewMirror(const GameCamera *camera, int32_t sceneTimer)
{
    // Past frame 360 the panel unlocks and stays unlocked. Only ResetMirrorState clears the flag
    // again.
    if (sceneTimer > kUnlockFrames) {
        g_MirrorUnlocked = 1;
    }
    if (g_MirrorUnlocked == 0) {
        return;
    }
    // The slide runs before Begin so that Begin reads this frame's top. The panel keeps sliding
    // even on frames when the pass is refused.
    g_MirrorPanelY = AdvanceMirrorPanelY(g_MirrorPanelY, g_RenderState.mirrorVisible);
    if (!BeginMirrorPass()) {
        return;
    }
    RenderState &state = g_RenderState;
    FrameContext &context = *g_DrawBuffer;
    const int32_t top = g_MirrorPanelY;
    DrawSkyBackground(camera);
    // The black tile, 152 × 40 at x 84 and two rows above the top, frames the 148 × 36 panel by
    // two pixels on each side. It goes into ordering table 0, the main view.
    state.primWrite = AddTilePrim(&context.ot0[kPanelOtEntry], state.primWrite, kFrameLeft, top - kFrameAbove,
                                  kFrameWidth, kFrameHeight, 0, 0, 0);
    // A player car outside the table, or a style out of range, falls back to style 0.
    const int32_t style = ResolveMirrorBadgeStyle(g_PlayerCarIndex, g_CarMirrorBadgeStyles, kCarCount);
    const MirrorBadgeSprite &badge = g_MirrorBadgeSprites[style];
    PacketTag *const panel = &context.ot1[kPanelOtEntry];
    state.primWrite = GameQueueSprite(panel, state.primWrite, kPanelLeft, top, badge.width, kBadgeHeight, badge.u,
                                      badge.v, kBadgeClut);
    state.primWrite = QueueDrawModePrim(panel, state.primWrite, kBadgePage);
    // The two clip packets bracket the mirror's world drawing. The panel's clip goes in the last
    // entry of ordering table 1, and the main area's clip goes back in entry 1 with the badge.
    QueueClip(&context.ot1[kOrderingTableLast], context.mirrorDraw.clip);
    state.objectFlags = g_IsEnvironmentMode4;
    DrawTerrainCellsInRange(camera, kMirrorNearDepth, PortMirrorFarDepth(kMirrorFarDepth));
    QueueClip(panel, context.draw.clip);
    DrawCourseObjects();
    DrawCars();
    // This must come after the last draw into the panel, because it restores the camera,
    // projection, depth shifts, screen, flag, ordering table and cell lists.
    EndMirrorPass();
}
