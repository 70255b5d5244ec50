// The rear-view mirror pass: when it may start, what it turns round and
// restores, the panel's clip in both frame contexts, the unlock and slide
// timeline, and the panel's packets read back through the walker. Terrain
// and car drawing are recording stand-ins here; they report the render
// state they were called in.
#include "game/camera/game_camera.h"
#include "game/car/car_draw_standin.h"
#include "game/draw/draw_terrain_standin.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/environment.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using zvtest::Colour;
using zvtest::UvClut;
using zvtest::Xy;

// Everything a refused or finished pass must leave as it found it.
struct Snapshot {
    // The render state is compared byte for byte, so every field a pass changes must come back
    // exactly. The cell mask and list are compared by address because the pass points them at the
    // mirror's own.
    RenderState state;
    int32_t offsetX, offsetY, screen;
    RECT clips[2];
    uint32_t *mask;
    TerrainCellDraw *list;

    // Reads the live globals and GTE settings at the moment of the call. Both contexts' clips are
    // kept because the pass writes a clip in each.
    static Snapshot Take(void)
    {
        Snapshot s;
        memcpy(&s.state, &g_RenderState, sizeof(RenderState));
        ReadGeomOffset(&s.offsetX, &s.offsetY);
        s.screen = ReadGeomScreen();
        s.clips[0] = g_FrameContexts[0].mirrorDraw.clip;
        s.clips[1] = g_FrameContexts[1].mirrorDraw.clip;
        s.mask = g_VisibleCellMask;
        s.list = g_VisibleCellList;
        return s;
    }
    bool operator==(const Snapshot &o) const
    {
        return memcmp(&state, &o.state, sizeof(RenderState)) == 0 && offsetX == o.offsetX &&
               offsetY == o.offsetY && screen == o.screen && memcmp(clips, o.clips, sizeof(clips)) == 0 &&
               mask == o.mask && list == o.list;
    }
};

// Gives every element a distinct value from its row and column, so a swapped, stale or negated
// matrix shows up in a byte comparison. For example, Matrix(300) has m[0][0] 300, m[0][1] 301,
// m[1][0] 310 and t {30000, 30001, 30002}.
GteMatrix Matrix(int16_t base)
{
    GteMatrix m{};
    for (int32_t r = 0; r < 3; r++) {
        for (int32_t c = 0; c < 3; c++) {
            m.m[r][c] = (int16_t)(base + 10 * r + c);
        }
        m.t[r] = base * 100 + r;
    }
    return m;
}

class MirrorPassTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        m_camera = g_Camera;
        // Each global that Baseline or a test overwrites is kept here and put back in TearDown.
        m_unlocked = g_MirrorUnlocked, m_panelY = g_MirrorPanelY, m_mirrorMode = g_MirrorMode;
        m_grandPrix = g_GrandPrixMode, m_kind = g_RaceSession.kind, m_phase = g_RacePhase;
        m_player = g_PlayerCarIndex, m_mode4 = g_IsEnvironmentMode4;
        m_objects = g_CourseObjects, m_grid = g_TerrainCellGrid;
        Baseline();
    }
    // A grand-prix race running, the mirror unlocked and fully shown.
    static void Baseline(void)
    {
        // Runs again after each table row, so one row's change never reaches the next. The three
        // different matrices let a test tell which one ended up in cameraMatrix.
        InitGeom();
        SetupDisplay240(0, 0, 0);
        InitRenderState(kModelDepthShiftWorld);
        g_CourseObjects = nullptr;
        g_TerrainCellGrid = nullptr;
        g_Camera = GameCamera{};
        g_RenderState.cameraMatrix = Matrix(100);
        g_RenderState.lookBehindMatrix = Matrix(300);
        g_RenderState.savedCameraMatrix = Matrix(500);
        g_RenderState.mirrorVisible = 1;
        g_RenderState.objectFlags = 0;
        g_MirrorUnlocked = 1;
        g_MirrorPanelY = 18;
        g_MirrorMode = 0;
        g_GrandPrixMode = 1;
        g_RaceSession.kind = kRaceKindProgress;
        g_RacePhase = 2;
        g_PlayerCarIndex = 4;
        g_IsEnvironmentMode4 = 0;
    }
    void TearDown() override
    {
        // Closes any pass an aborted assertion left open. Ending with no pass open changes
        // nothing, as BeginTurnsTheStateRoundAndEndRestoresIt checks.
        EndMirrorPass();
        g_Camera = m_camera;
        g_MirrorUnlocked = m_unlocked, g_MirrorPanelY = m_panelY, g_MirrorMode = m_mirrorMode;
        g_GrandPrixMode = m_grandPrix, g_RaceSession.kind = m_kind, g_RacePhase = m_phase;
        g_PlayerCarIndex = m_player, g_IsEnvironmentMode4 = m_mode4;
        g_CourseObjects = m_objects, g_TerrainCellGrid = m_grid;
        g_VisibleCellMask = nullptr;
        g_VisibleCellList = nullptr;
        FrameContextTest::TearDown();
    }

private:
    GameCamera m_camera;
    int32_t m_unlocked = 0, m_panelY = 0, m_mirrorMode = 0, m_kind = 0, m_player = 0, m_mode4 = 0;
    int16_t m_grandPrix = 0, m_phase = 0;
    const uint8_t *m_objects = nullptr, *m_grid = nullptr;
};

TEST_F(MirrorPassTest, BeginRefusesAndChangesNothing)
{
    struct Row {
        const char *name;
        void (*change)(void);
        int32_t starts;
    };
    // Each row makes one change from the baseline and gives Begin's result. The pass starts in a
    // grand prix or a custom race but not in time attack, and not in phases 1 or 4. It also needs
    // a panel row on screen: with a 36-row panel, top -35 leaves row 0 visible and -36 leaves
    // none.
    const Row rows[] = {
        {"racing in a grand prix", [] {}, 1},
        {"locked", [] { g_MirrorUnlocked = 0; }, 0},
        {"hidden", [] { g_RenderState.mirrorVisible = 0; }, 0},
        {"chase view", [] { g_Camera.view = 1; }, 0},
        {"time attack", [] { g_GrandPrixMode = 0; }, 0},
        {"custom race", [] { g_GrandPrixMode = 0, g_RaceSession.kind = kRaceKindCustom; }, 1},
        {"countdown", [] { g_RacePhase = 1; }, 0},
        {"finished", [] { g_RacePhase = 4; }, 0},
        {"panel above the screen", [] { g_MirrorPanelY = -36; }, 0},
        {"one row on screen", [] { g_MirrorPanelY = -35; }, 1},
        {"pass already open", [] { BeginMirrorPass(); }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        const Snapshot before = Snapshot::Take();
        EXPECT_EQ(BeginMirrorPass(), row.starts);
        // Only a refusal is compared, since a started pass changes these fields by design. In the
        // "pass already open" row, the snapshot already holds the first pass's state.
        if (row.starts == 0) {
            EXPECT_TRUE(Snapshot::Take() == before);
        }
        // End closes any pass the row opened, including one opened inside the change itself.
        // Baseline then undoes the change.
        EndMirrorPass();
        Baseline();
    }
}

TEST_F(MirrorPassTest, PanelClipInBothContexts)
{
    struct Row {
        int32_t top;
        int16_t y, h;
    };
    // The clip is the on-screen part of rows top..top+35. For example, top -10 gives y 0 and 26
    // rows (-10 + 36), and top 18 gives y 18 and all 36. Context 1 adds 240 to y.
    const Row rows[] = {{-44, 0, 0}, {-35, 0, 1}, {-10, 0, 26}, {0, 0, 36}, {18, 18, 36}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.top);
        for (int32_t context = 0; context < 2; context++) {
            // The -1 starting values make an output the call never writes fail the check.
            int16_t y = -1, h = -1;
            MirrorPanelClip(row.top, context, &y, &h);
            EXPECT_EQ(y, row.y + 240 * context);
            EXPECT_EQ(h, row.h);
        }
        g_MirrorPanelY = row.top;
        // Begin is refused only for tops of -36 or less, here just -44. Otherwise both contexts'
        // clips must equal MirrorPanelClip, at x 86 and 148 wide.
        if (BeginMirrorPass() == 0) {
            EXPECT_LE(row.top, -36);
            continue;
        }
        for (int32_t context = 0; context < 2; context++) {
            const RECT &clip = g_FrameContexts[context].mirrorDraw.clip;
            EXPECT_EQ(clip.x, 86);
            EXPECT_EQ(clip.y, row.y + 240 * context);
            EXPECT_EQ(clip.w, 148);
            EXPECT_EQ(clip.h, row.h);
        }
        EXPECT_EQ(g_RenderState.screen.top, row.top);
        EXPECT_EQ(g_RenderState.screen.bottom, row.top + 36);
        EndMirrorPass();
    }
}

TEST_F(MirrorPassTest, BeginTurnsTheStateRoundAndEndRestoresIt)
{
    // Both modes run. Begin sets mirrorFlag to the opposite of g_MirrorMode, and End must give
    // back the value set here.
    for (int32_t mirrorMode : {0, 1}) {
        SCOPED_TRACE(mirrorMode);
        g_MirrorMode = mirrorMode;
        g_RenderState.mirrorFlag = mirrorMode;
        // A first pass leaves the saved matrix as the next one will.
        ASSERT_EQ(BeginMirrorPass(), 1);
        EndMirrorPass();
        const Snapshot before = Snapshot::Take();
        ASSERT_EQ(BeginMirrorPass(), 1);
        int32_t ofx = 0, ofy = 0;
        ReadGeomOffset(&ofx, &ofy);
        // Inside the pass the GTE offset is (160, 36), the screen distance is 192 and both depth
        // shifts are 9. The screen rectangle 86..234 by 18..54 is the 148 x 36 panel at the
        // baseline top 18.
        EXPECT_EQ(ofx, 160);
        EXPECT_EQ(ofy, 36);
        EXPECT_EQ(ReadGeomScreen(), 192);
        const RenderState &s = g_RenderState;
        EXPECT_EQ(s.courseDepthShift, 9);
        EXPECT_EQ(s.secondDepthShift, 9);
        EXPECT_EQ(s.screen.left, 86);
        EXPECT_EQ(s.screen.top, 18);
        EXPECT_EQ(s.screen.right, 234);
        EXPECT_EQ(s.screen.bottom, 54);
        EXPECT_EQ(s.mirrorFlag, 1 - mirrorMode);
        // Drawing moves to the second ordering table and to the mirror's visible-cell mask and
        // list. End must point these back.
        EXPECT_EQ(s.currentOt, g_DrawBuffer->ot1);
        EXPECT_EQ(g_VisibleCellMask, g_MirrorVisibleCellMask);
        EXPECT_EQ(g_VisibleCellList, g_MirrorVisibleCellList);
        // savedCameraMatrix takes the camera matrix current before Begin, which is what End puts
        // back.
        EXPECT_EQ(memcmp(&s.savedCameraMatrix, &before.state.cameraMatrix, sizeof(GteMatrix)), 0);
        // The look-behind view, turned left to right when the pass's
        // picture is mirrored.
        GteMatrix expected = Matrix(300);
        // Matrix(300)'s first row {300, 301, 302} becomes {-300, -301, -302} in mode 0. Mode 1
        // uses the look-behind matrix unchanged.
        if (mirrorMode == 0) {
            for (int16_t &element : expected.m[0]) {
                element = (int16_t)-element;
            }
        }
        EXPECT_EQ(memcmp(&s.cameraMatrix, &expected, sizeof(GteMatrix)), 0);
        EndMirrorPass();
        EXPECT_TRUE(Snapshot::Take() == before);
        EndMirrorPass(); // no pass open: nothing
        EXPECT_TRUE(Snapshot::Take() == before);
    }
}

// Timer 361 unlocks; the panel then rises a row a frame from -44 and the
// pass starts once a row is on screen (-35), at timer 369. A smaller timer
// later changes nothing; hiding lets the panel fall until -36 refuses.
TEST_F(MirrorPassTest, UnlockAndSlideTimeline)
{
    // Starts the mirror locked with the panel top at -44, as the checks for timers 355..360 show.
    ResetMirrorState();
    int32_t calls = g_DrawCarsStandInCalls;
    for (int32_t timer = 355; timer <= 380; timer++) {
        SCOPED_TRACE(timer);
        // Alternating contexts each timer puts the sliding panel through both frame contexts.
        UseContext(timer & 1);
        DrawRearViewMirror(&g_Camera, timer);
        EXPECT_EQ(g_MirrorUnlocked, timer > 360 ? 1 : 0);
        // Timer 361 already gives -43, and timer 369 gives -35, the first top with a row on
        // screen. By timer 380 the top is -24.
        EXPECT_EQ(g_MirrorPanelY, timer > 360 ? -44 + (timer - 360) : -44);
        const int32_t drawn = g_DrawCarsStandInCalls - calls;
        calls = g_DrawCarsStandInCalls;
        // The car drawer's call count is differenced each frame, so exactly one draw is expected
        // per frame from 369 on.
        EXPECT_EQ(drawn, timer >= 369 ? 1 : 0);
    }
    // Timer 5 is below 361, yet the mirror stays unlocked and the panel keeps rising, from -24 to
    // -23.
    DrawRearViewMirror(&g_Camera, 5);
    EXPECT_EQ(g_MirrorUnlocked, 1);
    EXPECT_EQ(g_MirrorPanelY, -23);
    // While hidden, each call lowers the top by one, from -23 through -40. Cars are not drawn even
    // while rows remain on screen.
    g_RenderState.mirrorVisible = 0;
    for (int32_t y = -24; y >= -40; y--) {
        calls = g_DrawCarsStandInCalls;
        DrawRearViewMirror(&g_Camera, 5);
        EXPECT_EQ(g_MirrorPanelY, y);
        EXPECT_EQ(g_DrawCarsStandInCalls - calls, 0); // hidden: never drawn
    }
}

TEST_F(MirrorPassTest, PanelPacketsAndTheStateItsDrawersSee)
{
    // With environment mode 4 set, the terrain drawer is expected to see objectFlags 1, where
    // Baseline left 0.
    g_IsEnvironmentMode4 = 1;
    const int32_t terrainCalls = g_TerrainStandInCalls, carCalls = g_DrawCarsStandInCalls;
    // The baseline's unlocked panel at top 18 is fully shown, so one call draws terrain and cars
    // once each.
    DrawRearViewMirror(&g_Camera, 400);
    ASSERT_EQ(g_TerrainStandInCalls, terrainCalls + 1);
    ASSERT_EQ(g_DrawCarsStandInCalls, carCalls + 1);
    EXPECT_EQ(g_TerrainStandInLast.cells, g_MirrorVisibleCellList);
    EXPECT_EQ(g_TerrainStandInLast.state.objectFlags, 1);
    // Both drawers must run inside the pass. They see the second table, mirrorFlag 1 (mode 0
    // flipped), depth shift 9 and rows 18..54. They also see Matrix(300) with row 0 negated and
    // row 1 kept.
    for (const RenderState *seen : {&g_TerrainStandInLast.state, &g_DrawCarsStandInState}) {
        EXPECT_EQ(seen->currentOt, g_DrawBuffer->ot1);
        EXPECT_EQ(seen->mirrorFlag, 1);
        EXPECT_EQ(seen->courseDepthShift, 9);
        EXPECT_EQ(seen->screen.top, 18);
        EXPECT_EQ(seen->screen.bottom, 54);
        EXPECT_EQ(seen->cameraMatrix.m[0][0], -300);
        EXPECT_EQ(seen->cameraMatrix.m[1][0], 310);
    }
    // The main ordering table is current again, so the pass was closed before the call returned.
    EXPECT_EQ(g_RenderState.currentOt, g_DrawBuffer->ot0);

    // Table 0: the frame, a black opaque tile under the panel.
    const std::vector<zvtest::OtPacket> main = Packets(0);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].entry, 1);
    // The tile is 152 x 40 from (84, 16), two pixels past the 148 x 36 panel at (86, 18) on every
    // side: 84 + 152 = 236 against 234, and 16 + 40 = 56 against 54.
    EXPECT_EQ(main[0].words, (std::vector<uint32_t>{Colour(0x60, 0, 0, 0), Xy(84, 16), Xy(152, 40)}));

    // Table 1 (context 1): the panel's clip first, the sky behind, then at
    // entry 1 the main area back, the badge's draw mode and its sprite (car
    // 4: style 2, 40 wide at (120, 16)).
    const std::vector<zvtest::OtPacket> panel = Packets(1);
    ASSERT_GE(panel.size(), 4u);
    EXPECT_EQ(panel[0].entry, 703);
    // Each corner is packed as y shifted left 10 or'd with x. Top-left (86, 258) is the panel's y
    // 18 plus 240 for context 1. Bottom-right (233, 293) is inclusive: 86 + 147 and 258 + 35.
    EXPECT_EQ(panel[0].words, (std::vector<uint32_t>{0xE3000000u | 258u << 10 | 86u, 0xE4000000u | 293u << 10 | 233u}));
    // Packets between the clip and the last three must sit at entry 702 or deeper, behind the
    // panel's clip at 703.
    for (size_t k = 1; k + 3 < panel.size(); k++) {
        EXPECT_GE(panel[k].entry, 702) << k; // sky only between them
    }
    const size_t n = panel.size();
    EXPECT_EQ(panel[n - 3].entry, 1);
    // Restores the drawing area to all of context 1, from (0, 240) to (319, 479).
    EXPECT_EQ(panel[n - 3].words, (std::vector<uint32_t>{0xE3000000u | 240u << 10, 0xE4000000u | 479u << 10 | 319u}));
    EXPECT_EQ(panel[n - 2].entry, 1);
    EXPECT_EQ(panel[n - 2].words, zvtest::DrawModeWords(9));
    EXPECT_EQ(panel[n - 1].entry, 1);
    // The badge sprite sits at the panel's own corner (86, 18), 40 x 8, after its draw mode at the
    // same entry.
    EXPECT_EQ(panel[n - 1].words,
              (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(86, 18), UvClut(120, 16, 0x7800), Xy(40, 8)}));
}

} // namespace
