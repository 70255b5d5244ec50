// Course select's grand-prix panel drawn on the GPU backend from the asset
// builder's course-select pieces, each a flat area of its own colour: fully
// faded in for course 1 (the second course) in class 2 (shown as "3"), the
// CLASS word, the class digit, the three prize rows and the amounts 18000,
// 7500 and 3750 in 8 x 16 digits from x 101, each followed by the money
// unit. Read back, each place shows its piece's colour, modulated by the
// panel's brightness 127 (a channel may lose one step to it and to the
// dithering).
#include "data/asset_install.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/front_course_select.h"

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
    for (int i = 0; i < kAssetCourseSelectPieceCount; i++) {
        if (strcmp(kAssetCourseSelectPieces[i].name, name) == 0) {
            return kAssetCourseSelectPieces[i].colour;
        }
    }
    ADD_FAILURE() << name;
    return 0;
}

// Each 5-bit channel within one step below or at the piece's.
bool NearPiece(uint16_t pixel, uint16_t colour)
{
    for (int shift = 0; shift < 15; shift += 5) {
        const int got = (pixel >> shift) & 31, want = (colour >> shift) & 31;
        if (got > want || got < want - 1) {
            return false;
        }
    }
    return true;
}

TEST_F(GpuTest, GrandPrixPanelShowsClassPrizesAndAmounts)
{
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    FillVram(0, 0, 1024, 512, 0);
    const AssetBytes image = AssetBuildCourseSelectImage();
    ASSERT_EQ(UploadImageAsset(image.data(), image.size()), 1);
    SetupDisplay480(0, 0, 0);
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.primWrite = g_DrawBuffer->primitives;
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
    FillVram(0, 0, 320, 480, 0);

    g_RaceSession.kind = kRaceKindProgress;
    g_GrandPrixMode = 1;
    g_SeriesSelection = 0;
    g_GrandPrixClass = 2;
    g_CourseIndex = 1;
    g_DuelEnabled = 0;
    int32_t level = kCourseSelectFadeMax - 20;
    ASSERT_EQ(DrawCourseSelectScreen(&level, 20), kCourseSelectFadeMax);
    PutDrawEnv(&g_DrawBuffer->draw);
    DrawOTag(&g_DrawBuffer->ot0[kOrderingTableLast]);
    DrawSync(0);

    // Fully in, the panel sits 40 rows below its places.
    struct Spot {
        int32_t x, y;
        std::string piece;
    };
    std::vector<Spot> spots = {
        {81, 192, "class-word"}, {104, 205, "class-word"}, {110, 195, "digit-3"},
    };
    const char *amounts[3] = {"18000", "7500", "3750"};
    for (int32_t i = 0; i < 3; i++) {
        const int32_t y = 360 + 16 * i;
        const std::string row = "prize-row-" + std::to_string(i);
        spots.push_back({77, y + 1, row});
        spots.push_back({98, y + 14, row});
        const std::string digits = amounts[i];
        for (size_t d = 0; d < digits.size(); d++) {
            const std::string piece = std::string("digit-") + digits[d];
            spots.push_back({101 + 8 * (int32_t)d + 3, y + 7, piece});
        }
        spots.push_back({101 + 8 * (int32_t)digits.size() + 5, y + 8, "unit"});
    }
    for (const Spot &spot : spots) {
        SCOPED_TRACE(spot.piece + " at " + std::to_string(spot.x) + ", " + std::to_string(spot.y));
        const uint16_t pixel = ReadVram(spot.x, spot.y, 1, 1)[0] & 0x7FFF;
        EXPECT_TRUE(NearPiece(pixel, PieceColour(spot.piece.c_str()))) << std::hex << pixel << " for "
                                                               << PieceColour(spot.piece.c_str());
    }
    // Past the last unit, nothing; beneath the class, the panel's grey.
    EXPECT_EQ(ReadVram(160, 367, 1, 1)[0] & 0x7FFF, 0);
    const uint16_t grey = ReadVram(170, 200, 1, 1)[0] & 0x7FFF;
    EXPECT_TRUE(NearPiece(grey, (uint16_t)(5 | 5 << 5 | 5 << 10))) << std::hex << grey;

    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
    g_GrandPrixMode = 0;
    g_GrandPrixClass = 0;
    g_CourseIndex = 0;
}

} // namespace
