// The track runtime pack and its block readers and writers over hostile
// bytes. The input is used twice: as a pack of its own, and as a list of
// byte edits (u16 offset, u8 value) to the builder's minimal valid pack, which
// reaches the block validators behind the header. The validator and the
// installer must agree on every pack.
#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <vector>

static void CheckPack(const uint8_t *pack, size_t size)
{
    for (int32_t cameraSet = 0; cameraSet < 2; cameraSet++) {
        int valid = IsValidTrackRuntimeAssetPack(pack, size, 88, cameraSet);
        if (InstallTrackRuntimeAssetPack(pack, size, 88, cameraSet) != valid) {
            __builtin_trap();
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
        uint16_t cell;
        TerrainRead(&terrain, 0, &cell);
        TerrainWriteModel(block.data(), block.size(), 0, cell & 0x3FF);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TrackPackBuilt s_minimal = TrackPackBuildMinimal(1);
    CheckPack(data, size);
    CheckBlocks(data, size);
    std::vector<uint8_t> pack = s_minimal.bytes;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        pack[LeRead16(data + i) % pack.size()] = data[i + 2];
    }
    CheckPack(pack.data(), pack.size());
    return 0;
}
