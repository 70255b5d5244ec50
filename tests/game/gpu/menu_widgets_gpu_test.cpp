// The menu widgets drawn on the GPU backend from the asset builder's
// front-end image, whose arrow, plate, caption and bracket pieces are flat
// areas of one colour each: read back, each place the widgets draw at shows
// its piece's colour.
#include "data/asset_install.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/asset_builder.h"

#include <string.h>

#include <string>

namespace {

using namespace zvgpu;

int QuietPrintf(const char *, ...)
{
    return 0;
}

uint16_t PieceColour(const char *name)
{
    for (int i = 0; i < kAssetTitlePieceCount; i++) {
        if (strcmp(kAssetTitlePieces[i].name, name) == 0) {
            return kAssetTitlePieces[i].colour;
        }
    }
    ADD_FAILURE() << name;
    return 0;
}

TEST_F(GpuTest, MenuWidgetPiecesShowWhereTheWidgetsDrawThem)
{
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    const AssetBytes image = AssetBuildArchiveEntry(1);
    ASSERT_EQ(UploadImageAsset(image.data(), image.size()), 1);
    SetupDisplay480(0, 0, 0);
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.primWrite = g_DrawBuffer->primitives;
    ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
    FillVram(0, 0, 320, 480, 0);

    BrowseArrowsState arrows{21, 0};
    DrawBrowseArrows(&arrows, 1, 0, 0, 0); // left at 159, right at 287, y 281
    struct MenuWidgetState widgets {};
    widgets.plateLevel = 12;
    widgets.plateDirection = 1;
    DrawTimeAttackPlate(&widgets); // x 76..124, y 203..228
    DrawOptionHintBar(0);          // brackets at 114 and 194, caption at 130, y 384
    PutDrawEnv(&g_DrawBuffer->draw);
    DrawOTag(&g_DrawBuffer->ot0[kOrderingTableLast]);
    DrawSync(0);

    struct Spot {
        int32_t x, y;
        const char *piece;
    } spots[] = {
        {160, 282, "arrow-left"},         {174, 311, "arrow-left"},        {288, 282, "arrow-right"},
        {302, 311, "arrow-right"},        {77, 204, "plate"},              {122, 226, "plate"},
        {115, 385, "hint-bracket-left"},  {131, 396, "hint-caption-0"},    {188, 406, "hint-caption-0"},
        {200, 396, "hint-bracket-right"},
    };
    for (const Spot &spot : spots) {
        SCOPED_TRACE(std::string(spot.piece) + " at " + std::to_string(spot.x) + ", " + std::to_string(spot.y));
        EXPECT_EQ(ReadVram(spot.x, spot.y, 1, 1)[0] & 0x7FFF, PieceColour(spot.piece));
    }
    // Between the pieces, nothing.
    EXPECT_EQ(ReadVram(200, 290, 1, 1)[0], 0);
    EXPECT_EQ(ReadVram(100, 240, 1, 1)[0], 0);
    EXPECT_EQ(ReadVram(60, 396, 1, 1)[0], 0);
    g_DrawBuffer = nullptr;
}

} // namespace
