// The front end's services that other scenes reach: the showroom's car
// slot and the team logo's palette upload, with
// the GPU library's transfer queue replaced by the upload recorder.
#include "data/car_model.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/showroom_car.h"
#include "game/menu/team_logo.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/upload_recorder.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

using zvtest::RecordUpload;
using zvtest::Upload;
// Alias of the recorder's list of uploads. The tests read it after SetUp installs RecordUpload as
// the call table's addque2 hook.
std::vector<Upload> &s_uploads = zvtest::RecordedUploads();

class MenuServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves the whole call table first, so TearDown can put the real queue hook back. Without
        // this, tests run after these would keep recording.
        saved = _gpucb;
        _gpucb.addque2 = RecordUpload;
        s_uploads.clear();
        // Empties every slot and resets the active slot to 0, so each test starts with no car
        // installed. The refusal checks in ShowroomTakesOnlyALoadedSlot rely on this.
        for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
            ClearCarModelSlot(slot);
        }
        g_CarModelSlot = 0;
    }
    void TearDown() override
    {
        for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
            ClearCarModelSlot(slot);
        }
        _gpucb = saved;
        s_uploads.clear();
    }
    // Matches the rectangle field by field and the source by address. A match means the upload
    // reads straight from the given buffer, not from an equal copy.
    static void ExpectUpload(const Upload &upload, RECT rect, const void *pixels)
    {
        EXPECT_EQ(upload.rect.x, rect.x);
        EXPECT_EQ(upload.rect.y, rect.y);
        EXPECT_EQ(upload.rect.w, rect.w);
        EXPECT_EQ(upload.rect.h, rect.h);
        EXPECT_EQ(upload.pixels, pixels);
    }
    GpuCallTable saved;
};

TEST_F(MenuServicesTest, ShowroomTakesOnlyALoadedSlot)
{
    // Car 12 takes no body colours, so the images stay as built.
    std::vector<uint8_t> car0 = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 3);
    std::vector<uint8_t> car1 = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 9);
    // With nothing installed, each slot here is refused with 0, and neither an upload nor an
    // active asset follows.
    for (int32_t slot : {-1, 2, 0, 1}) {
        EXPECT_EQ(ActivateShowroomCarModel(slot), 0) << "slot " << slot << " is out of range or empty";
    }
    EXPECT_TRUE(s_uploads.empty());
    EXPECT_EQ(g_CarModelAsset, nullptr);

    ASSERT_EQ(InstallCarModelAsset(car0.data(), car0.size(), 0, 12, kModelOwnerUnknown), 1);
    ASSERT_EQ(InstallCarModelAsset(car1.data(), car1.size(), 1, 12, kModelOwnerUnknown), 1);
    // At two bytes a pixel, 64 x 256 = 16,384 pixels is 32,768 = 0x8000 bytes taken from the
    // asset's end.
    const size_t image = car0.size() - 0x8000; // the 64 x 256 body image closes the asset
    const struct {
        int32_t slot;
        const uint8_t *image;
    } cases[] = {{1, car1.data() + image}, {0, car0.data() + image}};
    // Slot 1 comes first, so the later switch to 0 shows activation really sets g_CarModelSlot
    // rather than leaving SetUp's 0.
    for (const auto &c : cases) {
        s_uploads.clear();
        EXPECT_EQ(ActivateShowroomCarModel(c.slot), 1);
        EXPECT_EQ(g_CarModelSlot, c.slot);
        EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[c.slot]);
        ASSERT_EQ(s_uploads.size(), 1u);
        ExpectUpload(s_uploads[0], RECT{704, 0, 64, 256}, c.image);
    }
    // Slot 0 stays active. Once slot 1 is emptied, activating it is refused, the slot stays 0 and
    // nothing is uploaded.
    ClearCarModelSlot(1);
    s_uploads.clear();
    EXPECT_EQ(ActivateShowroomCarModel(1), 0) << "emptied";
    EXPECT_EQ(g_CarModelSlot, 0);
    EXPECT_TRUE(s_uploads.empty());
}

TEST_F(MenuServicesTest, TeamLogoPaletteGoesToItsRectangle)
{
    UploadTeamLogoClut();
    ASSERT_EQ(s_uploads.size(), 1u);
    // The palette row is 16 entries wide and one high, at (16, 480).
    ExpectUpload(s_uploads[0], RECT{16, 480, 16, 1}, g_TeamLogoClut);
}

} // namespace
