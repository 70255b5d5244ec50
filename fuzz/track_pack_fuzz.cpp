// The track runtime pack and its block readers and writers over hostile
// bytes. The input is used twice: as a pack of its own, and as a list of
// byte edits (u16 offset, u8 value) to the builder's minimal valid pack, which
// reaches the block validators behind the header. The validator and the
// installer must agree on every pack. An accepted terrain is drawn: every
// cell model in lists of 64 cells, from a camera on the ground and one above
// it, looking ahead and pitched down, from the block in an allocation of
// exactly its size, so a read past it trips the sanitizer. An accepted pack
// is imported too, every kind it installs.
#include "data/le_read.h"
#include "data/track_pack.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/importer_fuzz_kit.h"
#include "game/draw/draw_terrain.h"
#include "game/track/track_points.h"
#include "game/track/track_world.h"
#include "modern/asset_kind.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <memory>
#include <vector>

// Draws every installed cell model, 64 to a list, each camera into a fresh
// frame.
static void DrawInstalledTerrain(void)
{
    static const int16_t s_cameras[4][2] = {{0, 0}, {0, 2000}, {300, 0}, {300, 2000}}; // pitch, height
    DrawFuzzSetUp();
    for (const int16_t *camera : s_cameras) {
        GteShortVector angles = {camera[0], 0, 0, 0};
        RotMatrix(&angles, &g_RenderState.cameraMatrix);
        SetRotMatrix(&g_RenderState.cameraMatrix);
        for (int32_t first = 0; first < g_TerrainCellCount; first += kVisibleCellSlots) {
            TerrainCellDraw cells[kVisibleCellSlots];
            for (int32_t i = 0; i < kVisibleCellSlots; i++) {
                // An 8 × 8 block of cells around and ahead of the camera.
                cells[i] = {(i % 8 - 4) * 8192, camera[1], (i / 8 - 1) * 8192, (uint32_t)(first + i)};
            }
            g_RenderState.primWrite = g_DrawBuffer->primitives;
            SubmitTerrainCells(cells, kVisibleCellSlots);
        }
    }
}

static void CheckPack(const uint8_t *pack, size_t size)
{
    for (int32_t cameraSet = 0; cameraSet < 2; cameraSet++) {
        int valid = IsValidTrackRuntimeAssetPack(pack, size, 88, cameraSet);
        if (InstallTrackRuntimeAssetPack(pack, size, 88, cameraSet) != valid) {
            __builtin_trap();
        }
        if (valid != 0 && cameraSet == 0) {
            DrawInstalledTerrain();
            static const uint32_t s_kinds[] = {kAssetKindCourse, kAssetKindTerrain, kAssetKindTrackModel1,
                                               kAssetKindTrackModel2};
            FuzzImportKinds(88, s_kinds, 4);
        }
    }
}

// Every reader on the bytes as one block, then each writer on a copy.
static void CheckBlocks(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    RoadView road;
    if (RoadOpen(block.data(), block.size(), &road)) {
        TrackPoint point;
        for (uint32_t i = 0; i < road.pointCount && i < 64; i++) {
            RoadRead(&road, i, &point);
            RoadWrite(block.data(), block.size(), i, &point);
        }
        TrackArcCenter arc;
        if (RoadArcRead(&road, 0, &arc)) {
            RoadArcWrite(block.data(), block.size(), 0, &arc);
        }
    }
    PlacementView placements;
    if (PlacementsOpen(block.data(), block.size(), 256, &placements)) {
        CourseObjectEntry entry;
        if (PlacementRead(&placements, 0, &entry)) {
            PlacementWrite(block.data(), block.size(), 256, 0, &entry);
        }
    }
    TerrainView terrain;
    if (TerrainOpen(block.data(), block.size(), &terrain)) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
        memcpy(exact.get(), data, size);
        if (!InstallTerrainCellData(exact.get(), size)) {
            __builtin_trap();
        }
        DrawInstalledTerrain();
        uint16_t cell;
        TerrainRead(&terrain, 0, &cell);
        TerrainWriteModel(block.data(), block.size(), 0, cell & 0x3FF);
    }
}

// Seeds: the minimal pack (with and without gaps between blocks), the road,
// terrain and placement blocks alone, and edits that leave the minimal pack
// as it is (its first bytes written back).
static void MakeSeeds(FuzzSeedSink *sink)
{
    const TrackPackBuilt minimal = TrackPackBuildMinimal(1);
    FuzzSeedAdd(sink, minimal.bytes);
    FuzzSeedAdd(sink, TrackPackBuildMinimal(0).bytes);
    FuzzSeedAdd(sink, TrackBuildRoad());
    FuzzSeedAdd(sink, TrackBuildTerrain());
    FuzzSeedAdd(sink, TrackBuildPlacements());
    std::vector<uint8_t> edits;
    for (uint8_t at = 0; at < 4; at++) {
        edits.insert(edits.end(), {at, 0, minimal.bytes[at]});
    }
    FuzzSeedAdd(sink, edits);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TrackPackBuilt s_minimal = TrackPackBuildMinimal(1);
    CheckPack(data, size);
    CheckBlocks(data, size);
    std::unique_ptr<uint8_t[]> pack(new uint8_t[s_minimal.bytes.size()]);
    memcpy(pack.get(), s_minimal.bytes.data(), s_minimal.bytes.size());
    for (size_t i = 0; i + 3 <= size; i += 3) {
        pack[LeRead16(data + i) % s_minimal.bytes.size()] = data[i + 2];
    }
    CheckPack(pack.get(), s_minimal.bytes.size());
    return 0;
}
