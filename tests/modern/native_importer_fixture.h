// The live importer ready, with nothing installed that a test leaves
// behind: car slots, model banks, course models, terrain and the track
// identity are cleared after each test.
#pragma once

#include "data/car_model.h"
#include "data/model_assets.h"
#include "game/track/track_world.h"
#include "modern/native_importer.h"
#include "render/game_render_world.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <string.h>

namespace zvtest {

inline RenderInstance ImporterInstance(uint32_t asset, uint32_t kind)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = asset;
    instance.kind = kind;
    return instance;
}

// The instance's mesh, imported on first use; null when refused or failed.
inline const RuntimeMesh *ImporterMesh(uint32_t asset, uint32_t kind)
{
    const RenderInstance instance = ImporterInstance(asset, kind);
    const RuntimeCachedMesh *found = NativeAssetImporterFind(&instance);
    return found ? &found->mesh : nullptr;
}

class ImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TrackAssetIdentitySet(-1);
        NativeAssetImporterInit();
    }
    void TearDown() override
    {
        NativeAssetImporterShutdown();
        ClearCarModelSlot(0);
        ClearCarModelSlot(1);
        for (int32_t slot = 0; slot < kModelBankSlots; slot++) {
            ClearModelBank(slot);
        }
        memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
        g_CourseModelCount = 0;
        g_CourseModelOwner = kModelOwnerUnknown;
        memset(g_NativeTerrainCells, 0, sizeof(g_NativeTerrainCells));
        g_TerrainCellCount = 0;
        g_CarModelSlot = 0;
        TrackAssetIdentitySet(-1);
    }
};

} // namespace zvtest
