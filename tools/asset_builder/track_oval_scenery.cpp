/*
 * Builds the scenery data of an oval test course: 64 flat square course models in colours that
 * tell them apart, flat model banks, the minimal terrain with three cells made visible everywhere,
 * and the motion region of an event image. TrackOvalPutMotion clears the region, writes its table
 * of block offsets, then hands the constant key and path tables of this file to PutSceneryBlock,
 * PutKeys and PutPathRecords, which place them at fixed offsets inside those blocks. Each table
 * carries its terminator as the last entry, and the writers are given counts that include it.
 */
#include "tools/asset_builder/track_oval_scenery.h"

#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <stddef.h>

// Scenery keys start 80 bytes into their block, 12 bytes each; position records take 20 bytes and
// rotation records 12. The terrain's visibility words start at 2048, 4 bytes per cell.
enum {
    kRegion = 2916,
    kSceneryHeader = 80,
    kKeyBytes = 12,
    kPositionBytes = 20,
    kRotationBytes = 12,
    kTerrainVisibility = 2048,
};

const OvalSceneryKey g_OvalFlybyKeys[kOvalFlybyKeys + 1] = {
    {0, 0, 0, 4, 100},
    {64, 512, -128, 3, 200},
    {-32, 1024, 0, 2, 50},
    {16, 2048, 8, -1, 0},
};
const OvalSceneryKey g_OvalRouteKeys[kOvalRouteKeys + 1] = {
    {0, 0, 0, 3, 40},
    {100, 256, 0, 2, 80},
    {0, 1024, 50, 4, 120},
    {-100, 2048, 0, 1, 60},
    {8, 3072, -8, -1, 0},
};
// Indexed [direction][x, y, z].
const int32_t g_OvalFlybyStart[2][3] = {{1000, -200, 500}, {1500, -300, -500}};
const int32_t g_OvalRouteStart[2][3] = {{2000, -100, 0}, {0, -100, 2000}};

// Keys 2, 20, 40: the first ease ends and rests, the second and its rest
// fit between keys 2 and 20, and the third (0x8000, read 32767) is cut
// short by key 40. The terminator sits on record 1, where it loops.
const OvalPathRecord g_OvalPathPositions[kOvalPathPositions + 1] = {
    {{1000, -100, 2000}, 0, 2, 6},
    {{1400, -160, 1800}, 0, 20, 10},
    {{1000, -300, 1000}, 0, 40, 0x8000},
    {{1400, -160, 1800}, kOvalPathPositionLoop, -1, 0},
};
// Durations 0 (read 1) and 0xFFF8 (-8, read 8).
const OvalPathRecord g_OvalPathRotations[kOvalPathRotations + 1] = {
    {{0, 0, 0}, 0, 2, 0},
    {{256, 1024, -64}, 0, 12, 0xFFF8},
    {{0, 0, 0}, 0, -1, 0},
};

// Index 33 gives 33 AND 31 = 1, so r = 12, g = 8 * 30 + 4 = 244 and b = 204.
void TrackOvalCourseModelColour(int32_t index, uint8_t rgb[3])
{
    rgb[0] = (uint8_t)(8 * (index & 31) + 4);
    rgb[1] = (uint8_t)(8 * (31 - (index & 31)) + 4);
    rgb[2] = (uint8_t)(index < 32 ? 44 : 204);
}

// One type-0 face over vertices 0..3 in a colour.
static AssetModel FlatModel(const uint8_t rgb[3])
{
    // Only the low byte of each 16-bit corner index is set, and the colour goes to bytes 8 to 10;
    // the rest stay zero.
    AssetBytes face(16, 0);
    for (uint32_t k = 0; k < 4; k++) {
        face[2 * k] = (uint8_t)k;
    }
    face[8] = rgb[0], face[9] = rgb[1], face[10] = rgb[2];
    AssetModel model;
    model.groups = {{0, {face}}};
    return model;
}

std::vector<uint8_t> TrackOvalCourseModels(void)
{
    std::vector<AssetModel> models;
    for (int32_t i = 0; i < kOvalCourseModels; i++) {
        uint8_t rgb[3];
        TrackOvalCourseModelColour(i, rgb);
        AssetModel model = FlatModel(rgb);
        // A square of side 2 * kOvalSquareHalf centred on the origin, lying at z 0.
        model.vertices = {{-kOvalSquareHalf, -kOvalSquareHalf, 0},
                          {kOvalSquareHalf, -kOvalSquareHalf, 0},
                          {-kOvalSquareHalf, kOvalSquareHalf, 0},
                          {kOvalSquareHalf, kOvalSquareHalf, 0}};
        models.push_back(model);
    }
    return AssetBuildCourseModels(models);
}

std::vector<uint8_t> TrackOvalModelBank(uint32_t models, uint8_t base)
{
    std::vector<AssetModel> bank;
    for (uint32_t i = 0; i < models; i++) {
        // The red value is taken modulo 256, so base + i wraps past 255.
        const uint8_t rgb[3] = {(uint8_t)(base + i), 0, 0};
        bank.push_back(FlatModel(rgb));
    }
    return AssetBuildModelBank(bank, 4);
}

std::vector<uint8_t> TrackOvalTerrain(void)
{
    std::vector<uint8_t> block = TrackBuildTerrain();
    // Cell index is row * 32 + column: (20, 6) is 212, (19, 6) is 211 and (10, 5) is 170.
    for (uint32_t cell : {6u * 32 + 20, 6u * 32 + 19, 5u * 32 + 10}) {
        AssetPut32(block, kTerrainVisibility + 4 * cell, 0xFFFFFFFFu);
    }
    return block;
}

static void PutKeys(std::vector<uint8_t> &events, size_t block, const OvalSceneryKey *keys, size_t count)
{
    // Each key's last 2 bytes are not written, so they keep the zero that TrackOvalPutMotion
    // cleared first.
    for (size_t k = 0; k < count; k++) {
        const size_t at = block + kSceneryHeader + kKeyBytes * k;
        AssetPut16(events, at, (uint16_t)keys[k].pitch);
        AssetPut16(events, at + 2, (uint16_t)keys[k].yaw);
        AssetPut16(events, at + 4, (uint16_t)keys[k].roll);
        AssetPut16(events, at + 6, (uint16_t)keys[k].frames);
        AssetPut16(events, at + 8, (uint16_t)keys[k].speed);
    }
}

// Both directions start at key 0; the start positions differ.
static void PutSceneryBlock(std::vector<uint8_t> &events, size_t block, const int32_t start[2][3])
{
    // Direction 0's start is at block + 16 and direction 1's at block + 48, three 32-bit axes
    // each.
    for (size_t d = 0; d < 2; d++) {
        for (size_t axis = 0; axis < 3; axis++) {
            AssetPut32(events, block + 16 + 32 * d + 4 * axis, (uint32_t)start[d][axis]);
        }
    }
}

// Path records of 32-bit axes (20 bytes) or 16-bit ones (12 bytes).
static void PutPathRecords(std::vector<uint8_t> &events, size_t block, const OvalPathRecord *records, size_t count,
                           size_t axisBytes)
{
    // The loop index goes right after the axes, at byte 12 of a position record or byte 6 of a
    // rotation record; key and duration fill the last 4 bytes. Position record 1 is at block + 20,
    // with its loop at +32, key at +36 and duration at +38.
    const size_t size = axisBytes == 4 ? kPositionBytes : kRotationBytes, tail = 3 * axisBytes;
    for (size_t r = 0; r < count; r++) {
        const OvalPathRecord &p = records[r];
        const size_t at = block + size * r;
        for (size_t axis = 0; axis < 3; axis++) {
            if (axisBytes == 4) {
                AssetPut32(events, at + 4 * axis, (uint32_t)p.axis[axis]);
            } else {
                AssetPut16(events, at + 2 * axis, (uint16_t)p.axis[axis]);
            }
        }
        AssetPut16(events, at + tail, p.loop);
        AssetPut16(events, at + size - 4, (uint16_t)p.key);
        AssetPut16(events, at + size - 2, p.duration);
    }
}

void TrackOvalPutMotion(std::vector<uint8_t> &events)
{
    const size_t region = kRegion;
    // The events vector must already hold at least 2916 + 4120 bytes, since it is indexed without
    // resizing. The clear leaves every field left unwritten at zero, including the offset slot at
    // +16.
    for (size_t at = region; at < region + 4120; at++) {
        events[at] = 0;
    }
    AssetPut32(events, region + 0, kOvalRouteBlock);
    AssetPut32(events, region + 4, kOvalCameraBlock);
    AssetPut32(events, region + 8, kOvalPathPositionBlock);
    AssetPut32(events, region + 12, kOvalPathRotationBlock);
    AssetPut32(events, region + 20, kOvalFlybyBlock);

    const size_t flyby = region + kOvalFlybyBlock, route = region + kOvalRouteBlock;
    AssetPut16(events, flyby + 0, kOvalFlybySectionForward);
    AssetPut16(events, flyby + 4, kOvalFlybySectionReverse);
    PutSceneryBlock(events, flyby, g_OvalFlybyStart);
    PutKeys(events, flyby, g_OvalFlybyKeys, kOvalFlybyKeys + 1);
    PutSceneryBlock(events, route, g_OvalRouteStart);
    PutKeys(events, route, g_OvalRouteKeys, kOvalRouteKeys + 1);

    // Sets the 32-bit field at byte 12 of the camera script's first record, which starts 4 bytes
    // into its block.
    AssetPut32(events, region + kOvalCameraBlock + 4 + 12, 1); // a last key until the intro keys are put

    // Records start 4 bytes into each path block.
    PutPathRecords(events, region + kOvalPathPositionBlock + 4, g_OvalPathPositions, kOvalPathPositions + 1, 4);
    PutPathRecords(events, region + kOvalPathRotationBlock + 4, g_OvalPathRotations, kOvalPathRotations + 1, 2);
}
