// The title drawn on the GPU backend from the asset builder's front-end
// image, whose pieces are flat areas of one colour each: read back, each
// place of the screen shows the piece the title puts there.
#include "data/asset_install.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/asset_builder.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using namespace zvgpu;

int QuietPrintf(const char *, ...)
{
    return 0;
}

const AssetTitlePiece &Piece(const char *name)
{
    for (int i = 0; i < kAssetTitlePieceCount; i++) {
        if (strcmp(kAssetTitlePieces[i].name, name) == 0) {
            return kAssetTitlePieces[i];
        }
    }
    ADD_FAILURE() << name;
    return kAssetTitlePieces[0];
}

// Each 5-bit channel of the shown pixel near the piece's own (the logo is
// dimmed to 127 / 128 and dithered).
::testing::AssertionResult Shows(uint16_t shown, uint16_t colour)
{
    for (int shift : {0, 5, 10}) {
        const int want = (colour >> shift) & 31, got = (shown >> shift) & 31;
        if (got < want - 3 || got > want + 3) {
            char text[64];
            snprintf(text, sizeof text, "shown 0x%04X, piece 0x%04X", shown, colour);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GpuTest, TitlePiecesShowWhereTheTitleDrawsThem)
{
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    const AssetBytes image = AssetBuildArchiveEntry(1);
    ASSERT_EQ(UploadImageAsset(image.data(), image.size()), 1);
    SetupDisplay240(0, 0, 0);
    ClassRecord saved[kClassRecordCount];
    memcpy(saved, g_ClassRecords, sizeof saved);
    struct Case {
        int16_t grade; // of every class record
        const char *logo;
    };
    for (const Case &c : {Case{2, "logo"}, Case{1, "logo-perfect"}}) {
        SCOPED_TRACE(c.logo);
        for (ClassRecord &record : g_ClassRecords) {
            record.grade = c.grade;
        }
        g_DrawBuffer = &g_FrameContexts[0];
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        FillVram(0, 0, 320, 240, 0);
        *MenuFrontend() = FrontendMenuState{};
        g_AnimTimer = 0;
        DrawPressStartPrompt();
        UpdateTitleAttract();
        PutDrawEnv(&g_DrawBuffer->draw);
        DrawOTag(&g_DrawBuffer->ot0[kOrderingTableLast]);
        DrawSync(0);
        struct Spot {
            int32_t x, y;
            const char *piece;
        };
        const Spot spots[] = {
            {60, 170, "banner"},     {270, 180, "banner"},  {40, 190, "banner-lower"}, {280, 195, "banner-lower"},
            {287, 178, "banner-mark"}, {60, 40, "logo"},    {150, 150, "logo"},        {110, 205, "prompt"},
            {210, 212, "prompt"},   {200, 100, "logo"},
        };
        for (const Spot &spot : spots) {
            SCOPED_TRACE(std::string(spot.piece) + " at " + std::to_string(spot.x) + ", " + std::to_string(spot.y));
            const char *name = strcmp(spot.piece, "logo") == 0 ? c.logo : spot.piece;
            EXPECT_TRUE(Shows(ReadVram(spot.x, spot.y, 1, 1)[0], Piece(name).colour));
        }
        // Right of the mirror image and below the prompt, nothing.
        EXPECT_EQ(ReadVram(300, 60, 1, 1)[0], 0);
        EXPECT_EQ(ReadVram(160, 225, 1, 1)[0], 0);
    }
    memcpy(g_ClassRecords, saved, sizeof saved);
}

} // namespace
