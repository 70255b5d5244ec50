// The environment's video memory on the GPU backend: the blended
// environment CLUT lands at (224, 486), and the track texture page swap
// exchanges rows between video memory and the shadow copy, one row a frame
// when the frame's time is spent, every row at once on demand.
#include "data/asset_install.h"
#include "data/track_pack.h"
#include "game/sound/sound_runtime.h"
#include "game/sound/track_ambience.h"
#include "game/race/race_state.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "game/track/track_model.h"
#include "game/track/track_texture_swap.h"
#include "game/track/track_world.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/track_environment_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <string.h>

#include <vector>

namespace {

using namespace zvgpu;

int QuietPrintf(const char *, ...)
{
    return 0;
}

constexpr uint16_t Clut(uint16_t r, uint16_t g, uint16_t b)
{
    return (uint16_t)(r | g << 5 | b << 10);
}

TEST_F(GpuTest, TheEnvironmentClutBlendsBetweenPaletteRows)
{
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    const TrackOvalBuilt oval = TrackOvalBuild(TrackOvalSpec{});
    const std::vector<uint8_t> palette = TrackOvalEnvPalette();
    ASSERT_EQ(SetEnvironmentScript(oval.envScript.data(), oval.envScript.size()), 1);
    g_EnvPaletteTable = palette.data();
    g_GrandPrixClass = 1;
    // Palette component k of entry i in row m is (7m + 3i + 5k + 1) & 31;
    // row 0 entry 5's red byte carries bits above 31.
    struct Case {
        int32_t frame;
        uint16_t entry0, entry5;
    };
    const Case cases[] = {
        // Inside cue 0 (mode 0), the blend over: row 0 itself. Entry 0 is
        // (1, 6, 11), entry 5 (16, 21, 26).
        {100, Clut(1, 6, 11), Clut(16, 21, 26)},
        // 21 frames into cue 2 (f = 1720) from row 2 to row 4. Entry 0:
        // r 15 + (14 x 1720 >> 12) = 20, g 20 + (-18 x 1720 >> 12) = 12,
        // b 25 + (-18 x 1720 >> 12) = 17. Entry 5: row 2 (30, 3, 8), row 4
        // (12, 17, 22): r 30 + (-18 x 1720 >> 12) = 22, g 3 + (14 x 1720
        // >> 12) = 8, b 8 + 5 = 13.
        {420, Clut(20, 12, 17), Clut(22, 8, 13)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        FillVram(kEnvClutX, kEnvClutY, kEnvClutEntries, 1, 0x7FFF);
        SeekEnvironmentScript(c.frame);
        DrawSync(0);
        const std::vector<uint16_t> clut = ReadVram(kEnvClutX, kEnvClutY, kEnvClutEntries, 1);
        EXPECT_EQ(clut[0], c.entry0);
        EXPECT_EQ(clut[5], c.entry5);
        for (int32_t i = 0; i < kEnvClutEntries; i++) {
            EXPECT_EQ(clut[(size_t)i], g_EnvironmentClut[i]) << "entry " << i;
        }
    }
    g_EnvPaletteTable = nullptr;
    g_GrandPrixClass = 0;
    SetEnvironmentScript(nullptr, 0);
}

class TextureSwapTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        GPU_printf = QuietPrintf;
        ResetGraph(0);
        pageA_ = Pattern((size_t)kTrackTextureRows * kTrackTextureRowPixels, 11);
        pageB_ = Pattern((size_t)kTrackTextureRows * kTrackTextureRowPixels, 12);
        UploadVram(kTrackTextureX, kTrackTextureY, kTrackTextureRowPixels, kTrackTextureRows, pageA_);
        shadow_.resize(pageB_.size() * 2);
        memcpy(shadow_.data(), pageB_.data(), shadow_.size());
        g_TrackTextureShadow = shadow_.data();
        ResetTrackTextureSwap();
        g_TrackTextureSectionLo = 10;
        g_TrackTextureSectionHi = 20;
        ASSERT_EQ(Tesk_VideoSetVsyncMode(3), 0);
    }
    void TearDown() override
    {
        g_TrackTextureShadow = nullptr;
        ResetTrackTextureSwap();
        g_TrackTextureSectionLo = g_TrackTextureSectionHi = 0;
        Tesk_VideoSetVsyncMode(0);
        GpuTest::TearDown();
    }
    // One main-loop frame: the frame's time starts again (VSync (1) answers
    // 256, then 512), then the swap steps.
    static void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; i++) {
            g_videoPacing.unpacedFrames = 0;
            StepTrackTextureSwap();
        }
    }
    std::vector<uint16_t> Row(const std::vector<uint16_t> &page, int32_t row) const
    {
        return std::vector<uint16_t>(page.begin() + (ptrdiff_t)row * kTrackTextureRowPixels,
                                     page.begin() + (ptrdiff_t)(row + 1) * kTrackTextureRowPixels);
    }
    // Rows below `split` hold page B in video memory, the rest page A; the
    // shadow holds the other, and each row's flag names the shadow's page.
    void ExpectRows(int32_t bFrom, int32_t bTo) const
    {
        const std::vector<uint16_t> vram =
            ReadVram(kTrackTextureX, kTrackTextureY, kTrackTextureRowPixels, kTrackTextureRows);
        std::vector<uint16_t> shadow(pageA_.size());
        memcpy(shadow.data(), shadow_.data(), shadow_.size());
        for (int32_t row = 0; row < kTrackTextureRows; row++) {
            const bool swapped = row >= bFrom && row < bTo;
            ASSERT_TRUE(PixelsEqual(Row(swapped ? pageB_ : pageA_, row), Row(vram, row), kTrackTextureRowPixels, 1,
                                    kTrackTextureX, kTrackTextureY + row))
                << "video memory row " << row;
            ASSERT_TRUE(Row(swapped ? pageA_ : pageB_, row) == Row(shadow, row)) << "shadow row " << row;
            ASSERT_EQ(g_TrackTextureShadowPage[row], swapped ? 0 : 1) << "flag of row " << row;
        }
    }
    std::vector<uint16_t> pageA_, pageB_;
    std::vector<uint8_t> shadow_;
};

TEST_F(TextureSwapTest, RowsMoveOneAFrameAndAReversalContinuesFromTheCursor)
{
    EXPECT_EQ(TrackTexturePageForSection(9), 0);
    EXPECT_EQ(TrackTexturePageForSection(10), 256);
    EXPECT_EQ(TrackTexturePageForSection(19), 256);
    EXPECT_EQ(TrackTexturePageForSection(20), 0);

    RequestTrackTexturePage(15);
    EXPECT_EQ(g_TrackTexturePageWanted, 1);
    EXPECT_EQ(g_TrackTextureTargetRow, 256);
    Frames(100);
    EXPECT_EQ(g_TrackTextureCursorRow, 100);
    ExpectRows(0, 100);

    // Half-way back: the cursor steps down first, then swaps that row.
    RequestTrackTexturePage(5);
    Frames(30);
    EXPECT_EQ(g_TrackTextureCursorRow, 70);
    ExpectRows(0, 70);

    // Forward again: rows 0..69 already show page 1 and are skipped.
    RequestTrackTexturePage(10);
    Frames(186);
    EXPECT_EQ(g_TrackTextureCursorRow, 256);
    ExpectRows(0, 256);
    Frames(3);
    ExpectRows(0, 256);
}

TEST_F(TextureSwapTest, APageNowExchangesEveryRowAndNoShadowChangesNothing)
{
    SetTrackTexturePageNow(12);
    EXPECT_EQ(g_TrackTextureCursorRow, 256);
    ExpectRows(0, 256);
    SetTrackTexturePageNow(25);
    EXPECT_EQ(g_TrackTextureCursorRow, 0);
    ExpectRows(0, 0);

    g_TrackTextureShadow = nullptr;
    RequestTrackTexturePage(15);
    Frames(10);
    EXPECT_EQ(g_TrackTextureCursorRow, 0);
    SetTrackTexturePageNow(15);
    g_TrackTextureShadow = shadow_.data();
    ExpectRows(0, 0);
}

// The oval installed whole: its render table head sends sections 10..19 to
// page 1 and seeks the script to frame 150. A car carried round one lap at
// 40 units a frame asks for its section's page each frame.
TEST_F(TextureSwapTest, ACarCarriedRoundTheOvalSwapsAtTheSectionBoundsAndRunsTheScript)
{
    const TrackOvalBuilt oval = TrackOvalBuild(TrackOvalSpec{});
    ASSERT_EQ(InstallTrackRuntimeAssetPack(oval.pack.bytes.data(), oval.pack.bytes.size(), 120, 1), 1);
    g_GrandPrixClass = 1;
    EXPECT_EQ(ApplyTrackRenderTableHead(), kOvalEnvSeekFrame);
    EXPECT_EQ(g_TrackTextureSectionLo, oval.sectionCount / 4);
    EXPECT_EQ(g_TrackTextureSectionHi, oval.sectionCount / 2);
    SeekEnvironmentScript(kOvalEnvSeekFrame);
    EXPECT_EQ(g_EnvironmentMode, 0);

    int32_t wantedFrom = -1, wantedTo = -1, rowsAtTurn = -1, zoneFrames = 0;
    GameCamera camera = {};
    const int32_t frames = oval.lapLength / 40;
    for (int32_t frame = 0; frame < frames; frame++) {
        const int32_t position = frame * 40;
        const int32_t section = position >> 8;
        const int32_t before = g_TrackTexturePageWanted;
        RequestTrackTexturePage(section);
        if (g_TrackTexturePageWanted != before) {
            if (g_TrackTexturePageWanted == 1) {
                wantedFrom = section;
            } else {
                wantedTo = section;
                rowsAtTurn = g_TrackTextureCursorRow;
            }
        }
        g_videoPacing.unpacedFrames = 0;
        StepTrackTextureSwap();
        UpdateEnvironment();
        g_SoundCueRequests = SoundCueRequests{};
        UpdateZoneAmbience(position);
        UpdatePointAmbience(&camera, position);
        if (g_SoundCueRequests.stereoLeft[0] > 0) {
            zoneFrames++;
        }
    }
    EXPECT_EQ(wantedFrom, oval.sectionCount / 4);
    EXPECT_EQ(wantedTo, oval.sectionCount / 2);
    // Sections 10..19 last 2,560 units: 64 frames, a row each.
    EXPECT_EQ(rowsAtTurn, 64);
    EXPECT_EQ(g_TrackTextureCursorRow, 0) << "back on page 0 by the end of the lap";
    ExpectRows(0, 0);
    // The lap took 256 frames from clock 151: cue 2 (mode 4) took over at
    // clock 400, and cue 2's slot 1 is blending toward (199, 178, 151).
    EXPECT_EQ(g_EnvScriptClock, 151 + frames);
    EXPECT_EQ(g_EnvironmentMode, 4);
    EXPECT_EQ(g_IsEnvironmentMode4, 1);
    EXPECT_EQ(g_EnvironmentColors.slot[1].to.r, 199);
    // Zone ambience sounds in its four stretches, less the fade-in starts.
    EXPECT_GT(zoneFrames, 100);
    g_GrandPrixClass = 0;
    UninstallTrackData();
}

} // namespace
