/*
 * Splits a track runtime pack into eleven blocks by the offsets in its header, checks every block
 * with its own validator, and only then installs them. The validator and the installer both go
 * through TrackPackCheck, so they run the same checks, and the installer passes the blocks that
 * the check filled on to TrackPackInstall. Install steps run in a fixed order: a failed step
 * leaves the earlier ones in place, and the render table, palette and course object globals are
 * set only after every installer has succeeded. The asset number is recorded as the track's
 * identity only on full success.
 */
#include "data/track_pack.h"

#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "game/track/track_world.h"
#include "port/base/game_diagnostics.h"
#include "render/game_render_world.h"

#include <stdio.h>

// Entry i names block i in TrackBlock order, one name for each of the eleven blocks.
static const char *const k_TrackBlockNames[kTrackPackBlockCount] = {
    "render-table",     "environment-palette", "environment-timeline", "rivals-and-scenery",
    "road",             "course-models",       "secondary-models",     "terrain",
    "object-placements", "race-events",        "cameras",
};

const char *TrackBlockName(int32_t index)
{
    // An index below 0 or from 11 upwards gives null instead of reading past the table.
    return index >= 0 && index < kTrackPackBlockCount ? k_TrackBlockNames[index] : nullptr;
}

// Each offset is where a block starts; a block ends where the next one starts, and the last block
// runs to the end of the pack.
int TrackPackOpen(const uint8_t *pack, uint64_t size, TrackPackBlock out[kTrackPackBlockCount])
{
    if (pack == nullptr || size < kTrackPackHeaderSize || size > kTrackPackMaxSize) {
        return 0;
    }
    uint64_t offsets[kTrackPackBlockCount + 1];
    // Starting at 43 makes the first offset at least 44, past the header. Every later offset must
    // be strictly greater, so no block is empty. Example: with size 100 and offsets 44 to 53,
    // blocks 0 to 9 are 1 byte each and block 10 is 53..99, 47 bytes.
    uint64_t previous = kTrackPackHeaderSize - 1;
    for (int i = 0; i < kTrackPackBlockCount; i++) {
        offsets[i] = LeRead32(pack + 4 * i);
        // A repeated offset fails here as well. Any offset at or beyond the size fails, so the
        // last block always has at least one byte.
        if (offsets[i] <= previous || offsets[i] >= size) {
            return 0;
        }
        previous = offsets[i];
    }
    // This sentinel lets the size loop treat the last block like the others.
    offsets[kTrackPackBlockCount] = size;
    for (int i = 0; i < kTrackPackBlockCount; i++) {
        out[i].data = pack + offsets[i];
        // No bits are lost in the cast, because the pack size was limited to 0x7FFFFFFF.
        out[i].size = (uint32_t)(offsets[i + 1] - offsets[i]);
    }
    return 1;
}

// Only the render table's size and the primary bank are checked here. The other blocks are split
// out but not validated, so a pack that passes here can still fail the full check.
int TrackPackPreviewBlocks(const uint8_t *pack, uint64_t size, TrackPackBlock *renderTable, TrackPackBlock *primaryBank)
{
    TrackPackBlock blocks[kTrackPackBlockCount];
    if (!TrackPackOpen(pack, size, blocks) || blocks[kTrackBlockRenderTable].size < kTrackRenderTableMinSize) {
        return 0;
    }
    // Both outputs are written only when both checks pass; on failure they are left as they were.
    const TrackPackBlock &bank = blocks[kTrackBlockPrimaryModels];
    if (!IsValidModelBankAsset(bank.data, bank.size)) {
        return 0;
    }
    *renderTable = blocks[kTrackBlockRenderTable];
    *primaryBank = bank;
    return 1;
}

void RejectTrackRuntimePack(int32_t assetNumber, const char *reason)
{
    // In this file it is called only when the asset_trace diagnostic is on, with the reason of the
    // first failing step.
    fprintf(stderr, "zorv-port: track runtime asset %d rejected: %s\n", (int)assetNumber, reason);
}

// The reason a pack fails its checks, or null when every block is valid.
static const char *TrackPackCheck(const uint8_t *pack, uint64_t size, int32_t assetNumber, int32_t cameraSet,
                                  TrackPackBlock blocks[kTrackPackBlockCount])
{
    // The asset number must be even and within 88..198, so 89 or 200 fail here before the header
    // is read. The size test repeats TrackPackOpen's, which gives this case its own reason.
    if (assetNumber < kTrackPackFirstAsset || assetNumber > kTrackPackLastAsset || assetNumber % 2 != 0 ||
        pack == nullptr || size < kTrackPackHeaderSize || size > kTrackPackMaxSize) {
        return "index or header size";
    }
    // On success the split blocks stay in the caller's array, and InstallTrackRuntimeAssetPack
    // hands that array to the installer.
    if (!TrackPackOpen(pack, size, blocks)) {
        return "block offsets";
    }
    // The installer passes the render table and the palette on as bare pointers, so their minimum
    // sizes (100 and 240 bytes) are checked only here.
    if (blocks[kTrackBlockRenderTable].size < kTrackRenderTableMinSize ||
        blocks[kTrackBlockEnvPalette].size < kEnvPaletteMinSize ||
        blocks[kTrackBlockPlacements].size < kPlacementHeaderSize) {
        return "fixed block sizes";
    }
    const TrackPackBlock *b = blocks;
    if (!IsValidModelBankAsset(b[kTrackBlockPrimaryModels].data, b[kTrackBlockPrimaryModels].size)) {
        return "primary model bank";
    }
    if (!IsValidCourseModelAsset(b[kTrackBlockCourseModels].data, b[kTrackBlockCourseModels].size)) {
        return "course models";
    }
    PlacementView placements;
    // Placements must name models below the course model count, the block's first u32. The course
    // model block is therefore validated before the placements are opened.
    uint32_t courseModels = LeRead32(b[kTrackBlockCourseModels].data);
    if (!PlacementsOpen(b[kTrackBlockPlacements].data, b[kTrackBlockPlacements].size, courseModels, &placements)) {
        return "course object table";
    }
    if (!IsValidModelBankAsset(b[kTrackBlockSecondaryModels].data, b[kTrackBlockSecondaryModels].size)) {
        return "secondary model bank";
    }
    if (!IsValidTerrainCellAsset(b[kTrackBlockTerrain].data, b[kTrackBlockTerrain].size)) {
        return "terrain cells";
    }
    if (!IsValidEnvironmentScript(b[kTrackBlockEnvTimeline].data, b[kTrackBlockEnvTimeline].size)) {
        return "environment script";
    }
    if (!IsValidTrackPointAsset(b[kTrackBlockRoad].data, b[kTrackBlockRoad].size)) {
        return "track points";
    }
    if (!IsValidTrackEventAsset(b[kTrackBlockRaceEvents].data, b[kTrackBlockRaceEvents].size)) {
        return "track events";
    }
    // The camera table is checked against the same camera set that the installer will select.
    if (!IsValidTrackCameraTable(b[kTrackBlockCameras].data, b[kTrackBlockCameras].size, cameraSet)) {
        return "track cameras";
    }
    return nullptr;
}

// Installs a pack whose every block passed its check. A step fails only when
// an installer disagrees with its validator; what was installed before it
// then stays.
static const char *TrackPackInstall(const TrackPackBlock *b, int32_t assetNumber, int32_t cameraSet)
{
    // A failure here or below returns a reason while keeping what earlier steps installed. The
    // pointer globals at the end are then left unchanged.
    if (!SetEnvironmentScript(b[kTrackBlockEnvTimeline].data, b[kTrackBlockEnvTimeline].size)) {
        return "environment script install";
    }
    if (!RegisterModelBank(b[kTrackBlockPrimaryModels].data, b[kTrackBlockPrimaryModels].size, 1, assetNumber)) {
        return "primary model bank install";
    }
    if (!InstallTrackPoints(b[kTrackBlockRoad].data, b[kTrackBlockRoad].size)) {
        return "track point install";
    }
    // These three installs share one reason, so a trace does not say which of them failed.
    if (!RegisterCourseModels(b[kTrackBlockCourseModels].data, b[kTrackBlockCourseModels].size, assetNumber) ||
        !RegisterModelBank(b[kTrackBlockSecondaryModels].data, b[kTrackBlockSecondaryModels].size, 2, assetNumber) ||
        !InstallTerrainCellData(b[kTrackBlockTerrain].data, b[kTrackBlockTerrain].size)) {
        return "model or terrain install";
    }
    if (!InstallTrackEventData(b[kTrackBlockRaceEvents].data, b[kTrackBlockRaceEvents].size)) {
        return "track event install";
    }
    if (!SelectTrackCameraTable(b[kTrackBlockCameras].data, b[kTrackBlockCameras].size, cameraSet)) {
        return "track camera install";
    }
    // The globals are set last, once every installer has succeeded. Course objects start after the
    // 4-byte count.
    const TrackPackBlock &placements = b[kTrackBlockPlacements];
    g_TrackRenderTable = b[kTrackBlockRenderTable].data;
    g_EnvPaletteTable = b[kTrackBlockEnvPalette].data;
    g_CourseObjects = placements.data + kPlacementHeaderSize;
    // The count fits: PlacementsOpen required count × 20 ≤ size − 4, and the size is below 2^31.
    g_CourseObjectCount = (int32_t)LeRead32(placements.data);
    return nullptr;
}

// The blocks array is only scratch here; nothing is installed.
int IsValidTrackRuntimeAssetPack(const uint8_t *pack, uint64_t size, int32_t assetNumber, int32_t cameraSet)
{
    TrackPackBlock blocks[kTrackPackBlockCount];
    return TrackPackCheck(pack, size, assetNumber, cameraSet, blocks) == nullptr;
}

int InstallTrackRuntimeAssetPack(const uint8_t *pack, uint64_t size, int32_t assetNumber, int32_t cameraSet)
{
    TrackPackBlock blocks[kTrackPackBlockCount];
    // Only a pack that passes every check is installed. One reason variable carries a failure from
    // either stage.
    const char *reason = TrackPackCheck(pack, size, assetNumber, cameraSet, blocks);
    if (reason == nullptr) {
        reason = TrackPackInstall(blocks, assetNumber, cameraSet);
    }
    if (reason != nullptr) {
        // Without the asset_trace diagnostic, a rejected pack just returns 0 and prints nothing.
        if (DiagnosticsEnabled("asset_trace")) {
            RejectTrackRuntimePack(assetNumber, reason);
        }
        return 0;
    }
    // The identity is updated only after every step has succeeded. A failed install leaves the
    // identity as it was, even if some blocks were already installed.
    TrackAssetIdentitySet(assetNumber);
    return 1;
}
