// The pause menu: a blinking title, a marquee of two texts running through
// a clipped window, the rows of the mode with the force-feedback label, a
// yellow cursor frame, a dark panel and a turning emblem behind it all.
#include "game/race/race_scene.h"

#include "game/draw/draw_2d.h"
#include "game/race/race_local.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "port/force_feedback.h"
#include "tesk/src/tesk/libgte.h"

enum {
    kMenuClut = 30867,
    kMenuClutBright = 30924,
    kMarqueeClut = 30737,
    kEmblemClutIndex = 31, // colour table 30795
    kMenuPageWord = 9,
    kTitleX = 140, kTitleY = 90, kTitleW = 40, kTitleH = 8, kTitleU = 216, kTitleV = 56,
    kTitleLevelLit = 128, kTitleLevelDim = 64, kTitleBlinkBit = 16,
    kMarqueeCentre = 160, kMarqueeY = 138,
    kMarqueeWindowX = 114, kMarqueeWindowY = 138, kMarqueeWindowW = 92, kMarqueeWindowH = 12,
    kRowsX = 128, kRowTopY = 104, kRowStep = 8, kFrameW = 64, kFrameH = 9,
    kPanelX = 112, kPanelY = 80, kPanelW = 96, kPanelH = 72, kPanelShade = 8,
    kEmblemCentre = 160, kEmblemTop = 88, kEmblemBottom = 144, kEmblemReach = 44,
    kEmblemU0 = 168, kEmblemV0 = 168, kEmblemU1 = 255, kEmblemV1 = 224, kEmblemShade = 96,
    kRetriesShownMax = 5,
    kForceFeedbackLabelSize = 16,
    kAngleMask = 4095,
};

// The two marquee positions are kept at four times screen resolution. Each half of the text moves
// on its own, and each half restarts at kRaceOptionMarqueeStart once its step would leave the
// range.
static int32_t s_MarqueePos[2] = {kRaceOptionMarqueeFirst, kRaceOptionMarqueeStart};
// The emblem's turning angle, on the 4096-per-turn scale that rcos takes.
static int32_t s_Pulse;

static const char *const kMarqueeTexts[4][2] = {
    {"  ZORV VEKAN GE", "TS YOU GOING!  "},
    {"  ZORV VEKAN GE", "TS YOU GOING!  "},
    {"   KICK BACK AN", "D CHILL OUT!   "},
    {"     SLASH THOS", "E RECORDS!     "},
};

void ResetRaceOptionMenuAnimation(void)
{
    s_MarqueePos[0] = kRaceOptionMarqueeFirst;
    s_MarqueePos[1] = kRaceOptionMarqueeStart;
    s_Pulse = 0;
}

// Answers with the positions held before this call's step, so the first frame after a reset draws
// the reset positions. x is centre + position / 4; a position of -80 draws at x 140.
RaceOptionMarquee AdvanceRaceOptionMarquee(int32_t sceneFrame)
{
    RaceOptionMarquee m;
    // The title blinks with bit 16 of the first half's position: it is lit while that bit is set
    // and dim otherwise.
    m.level = (s_MarqueePos[0] & kTitleBlinkBit) != 0 ? kTitleLevelLit : kTitleLevelDim;
    for (int32_t i = 0; i < 2; i++) {
        m.x[i] = kMarqueeCentre + s_MarqueePos[i] / 4;
        // sceneFrame & 3 picks one of four rows each frame; the first two rows hold the same text.
        m.text[i] = kMarqueeTexts[sceneFrame & 3][i];
        const int32_t next = s_MarqueePos[i] - kRaceOptionMarqueeStep;
        s_MarqueePos[i] = next < kRaceOptionMarqueeLow || next > kRaceOptionMarqueeStart ? kRaceOptionMarqueeStart : next;
    }
    return m;
}

// Answers with the angle before the step; the mask keeps it in 0..4095.
int32_t AdvanceRaceOptionPulse(void)
{
    const int32_t p = s_Pulse;
    s_Pulse = (s_Pulse + kRaceOptionPulseStep) & kAngleMask;
    return p;
}

// The result follows cos: angle 0 gives 44, 1024 gives 0, and 2048 gives -44. A negative width
// swaps the quad's left and right corners, so the emblem shows mirrored for half of each turn.
int32_t RaceOptionEmblemHalfWidth(int32_t p)
{
    return rcos(p) * kEmblemReach / 4096;
}

// Every menu primitive goes into entry 0, so their drawing order is set only by the order of the
// calls in DrawRaceOptionMenu.
static PacketTag *MenuEntry(void)
{
    return &g_DrawBuffer->ot0[0];
}

static void QueueSprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t clut)
{
    g_RenderState.primWrite = GameQueueSprite(MenuEntry(), g_RenderState.primWrite, x, y, w, h, u, v, clut);
}

static void QueueTile(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Colour 255, 255, 0 makes the cursor frame yellow.
    g_RenderState.primWrite = AddTilePrim(MenuEntry(), g_RenderState.primWrite, x, y, w, h, 255, 255, 0);
}

// Rows: resume, quit or retire, and the retries line in a grand prix;
// resume, restart and quit otherwise.
static void DrawMenuItems(int32_t grandPrix)
{
    QueueSprite(136, 106, 48, 8, 208, 16, kMenuClut);
    if (grandPrix != 0) {
        int32_t retries = RaceRetriesLeft();
        // The retries digit is clamped at 5; u = 8 * retries picks its 8-pixel cell.
        retries = retries > kRetriesShownMax ? kRetriesShownMax : retries;
        QueueSprite(136, 114, 48, 8, 160, 40, kMenuClut);
        QueueSprite(132, 130, 48, 8, 208, 40, kMenuClut);
        QueueSprite(184, 130, 8, 8, 8 * retries, 0, kMenuClutBright);
        QueueSprite(120, 130, 8, 8, 216, 8, kMenuClutBright);
        QueueSprite(192, 130, 8, 8, 232, 8, kMenuClutBright);
    } else {
        QueueSprite(133, 114, 56, 8, 160, 64, kMenuClut);
        QueueSprite(144, 122, 40, 8, 216, 64, kMenuClut);
    }
    char label[kForceFeedbackLabelSize];
    // The force-feedback label fills a row between the others: y 122 in a grand prix, 130
    // otherwise.
    PortForceFeedbackLabel(label, sizeof label);
    DrawText8x8(132, grandPrix != 0 ? 122 : 130, label, kMenuClutBright);
}

static void DrawCursorFrame(int32_t cursor, int32_t last)
{
    // The cursor is clamped to 0..last. Row 2, for example, puts the frame's top at 104 + 16 =
    // 120.
    const int32_t row = cursor < 0 ? 0 : (cursor > last ? last : cursor);
    const int32_t y = kRowTopY + kRowStep * row;
    // Four 1-pixel tiles make the outline: top and bottom 9 pixels apart, and the right edge at x
    // 128 + 63 = 191.
    QueueTile(kRowsX, y, kFrameW, 1);
    QueueTile(kRowsX, y + kFrameH, kFrameW, 1);
    QueueTile(kRowsX, y, 1, kFrameH);
    QueueTile(kRowsX + kFrameW - 1, y, 1, kFrameH);
}

void DrawRaceOptionMenu(int32_t cursor)
{
    // Nothing is queued and the marquee does not advance when there is no buffer or write pointer.
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    const int32_t grandPrix = g_GrandPrixMode != 0;
    PacketTag *entry = MenuEntry();
    // The marquee and the pulse advance once per call, so drawing the menu each frame is what
    // animates them.
    const RaceOptionMarquee marquee = AdvanceRaceOptionMarquee(g_SceneTimer);
    g_RenderState.primWrite = GameQueueShadedSprite(entry, g_RenderState.primWrite, kTitleX, kTitleY, kTitleW,
                                                    kTitleH, kTitleU, kTitleV, kMenuClut, marquee.level);
    // The marquee text is queued between a full-screen draw area and the 92 by 12 window's draw
    // area.
    g_RenderState.primWrite = QueueDrawAreaPrim(entry, g_RenderState.primWrite, 0, 0, 320, 240);
    for (int32_t i = 0; i < 2; i++) {
        DrawText8x8(marquee.x[i], kMarqueeY, marquee.text[i], kMarqueeClut);
    }
    g_RenderState.primWrite = QueueDrawAreaPrim(entry, g_RenderState.primWrite, kMarqueeWindowX, kMarqueeWindowY,
                                                kMarqueeWindowW, kMarqueeWindowH);
    DrawMenuItems(grandPrix);
    DrawCursorFrame(cursor, LastRacePauseOption(grandPrix));
    // The dark panel is queued twice at the same place.
    for (int32_t i = 0; i < 2; i++) {
        g_RenderState.primWrite = GameQueueTileTrans(entry, g_RenderState.primWrite, kPanelX, kPanelY, kPanelW,
                                                     kPanelH, kPanelShade, kPanelShade, kPanelShade);
    }
    const int32_t w = RaceOptionEmblemHalfWidth(AdvanceRaceOptionPulse());
    GameDrawTexturedQuad(entry, kEmblemCentre - w, kEmblemTop, kEmblemCentre + w, kEmblemTop, kEmblemCentre - w,
                         kEmblemBottom, kEmblemCentre + w, kEmblemBottom, kEmblemU0, kEmblemV0, kEmblemU1, kEmblemV0,
                         kEmblemU0, kEmblemV1, kEmblemU1, kEmblemV1, kEmblemShade, kEmblemShade, kEmblemShade,
                         kEmblemClutIndex, 0, 0, kMenuPageWord);
    g_RenderState.primWrite = QueueDrawModePrim(entry, g_RenderState.primWrite, kMenuPageWord);
}
