#include "tools/asset_builder/track_pack_builder.h"

#include "tools/asset_builder/asset_builder.h"

#include <stddef.h>

std::vector<uint8_t> TrackBuildRenderTable(void)
{
    std::vector<uint8_t> block(100);
    for (size_t i = 0; i < block.size(); i++) {
        block[i] = (uint8_t)(i * 7 + 1);
    }
    return block;
}

std::vector<uint8_t> TrackBuildEnvPalette(void)
{
    std::vector<uint8_t> block(240);
    for (size_t i = 0; i < block.size(); i++) {
        block[i] = (uint8_t)(255 - i);
    }
    return block;
}

// Sky row base 1, 600 frames; cue 0 at frame 0 in mode 2, cue 1 at frame 300
// in mode 4, then the -1 terminator: 8 + 3 x 48 = 152 bytes.
std::vector<uint8_t> TrackBuildEnvScript(void)
{
    std::vector<uint8_t> block(152);
    AssetPut32(block, 0, 1);
    AssetPut32(block, 4, 600);
    AssetPut32(block, 8, 0);
    AssetPut16(block, 8 + 44, 2);
    AssetPut32(block, 56, 300);
    AssetPut16(block, 56 + 44, 4);
    AssetPut32(block, 104, 0xFFFFFFFFu);
    return block;
}

// N models behind a header of 12 + 4N bytes; a vertex table of 4 vertices
// (32 bytes) and a normal table of 8 bytes follow it; model i is one face of
// type i (strides 16, 24, 24, 32) and an ending group {0, 0}. One model:
// header 16, vertices at 16, normals at 48, model 0 at 56, 80 bytes.
std::vector<uint8_t> TrackBuildModelBank(uint32_t models)
{
    static const uint32_t k_Strides[4] = {16, 24, 24, 32};
    uint32_t header = 12 + 4 * models;
    uint32_t at = header + 32 + 8;
    std::vector<uint8_t> block(at);
    AssetPut32(block, 0, models);
    AssetPut32(block, 4, header);
    AssetPut32(block, 8, header + 32);
    for (uint32_t v = 0; v < 4; v++) {
        AssetPut16(block, header + 8 * v, 100 * v);
    }
    for (uint32_t i = 0; i < models; i++) {
        AssetPut32(block, 12 + 4 * i, at);
        uint32_t stride = k_Strides[i % 4];
        block.resize(at + 4 + stride + 4);
        AssetPut16(block, at, i % 4);
        AssetPut16(block, at + 2, 1);
        for (uint32_t corner = 0; corner < 4; corner++) {
            AssetPut16(block, at + 4 + 2 * corner, corner);
        }
        at += 4 + stride + 4;
    }
    return block;
}

// Four points and one arc centre: 4 + 4 x 24 + 12 = 112 bytes. Point 0 a
// straight of 1000, point 1 an outward arc (flags 1, centre 0) of 1500,
// point 2 a straight of 1000, point 3 an inward arc (flags 2) of 1500;
// length 5000. The arc centre is at (500, -500).
std::vector<uint8_t> TrackBuildRoad(void)
{
    static const int32_t k_X[4] = {0, 1000, 1000, 0};
    static const int32_t k_Z[4] = {0, 0, -1000, -1000};
    static const uint16_t k_Flags[4] = {0, 1, 0, 2};
    static const int16_t k_Length[4] = {1000, 1500, 1000, 1500};
    std::vector<uint8_t> block(112);
    AssetPut32(block, 0, 4);
    for (int i = 0; i < 4; i++) {
        size_t at = 4 + 24 * (size_t)i;
        AssetPut32(block, at, (uint32_t)k_X[i]);
        AssetPut32(block, at + 4, (uint32_t)k_Z[i]);
        AssetPut16(block, at + 8, (uint16_t)(int16_t)(-10 * i)); // height
        AssetPut16(block, at + 10, (uint16_t)(1024 * i)); // heading
        AssetPut16(block, at + 12, (uint16_t)(int16_t)(8 * i - 12)); // grade
        AssetPut16(block, at + 14, 3); // bank
        AssetPut16(block, at + 16, 400);
        AssetPut16(block, at + 18, 420);
        AssetPut16(block, at + 20, k_Flags[i]);
        AssetPut16(block, at + 22, (uint16_t)k_Length[i]);
    }
    AssetPut32(block, 100, 500);
    AssetPut32(block, 104, (uint32_t)-500);
    AssetPut32(block, 108, 0xDEADBEEFu); // unused
    return block;
}

// Two course models sharing one table of 4 vertices at 28 (header 4 + 2 x
// 12): model 0's faces at 60 are one type-0 face (16 bytes) with vertices
// 0, 1, 2, 3; model 1's at 84 one type-1 face (28 bytes) with 3, 2, 1, 0;
// 120 bytes.
std::vector<uint8_t> TrackBuildCourseModels(void)
{
    std::vector<uint8_t> block(120);
    AssetPut32(block, 0, 2);
    AssetPut32(block, 4, 28);
    AssetPut32(block, 8, 4);
    AssetPut32(block, 12, 60);
    AssetPut32(block, 16, 28);
    AssetPut32(block, 20, 4);
    AssetPut32(block, 24, 84);
    for (uint32_t v = 0; v < 4; v++) {
        AssetPut16(block, 28 + 8 * v, 50 * v);
    }
    AssetPut16(block, 60, 0);
    AssetPut16(block, 62, 1);
    AssetPut16(block, 84, 1);
    AssetPut16(block, 86, 1);
    for (uint32_t corner = 0; corner < 4; corner++) {
        AssetPut16(block, 64 + 2 * corner, corner);
        AssetPut16(block, 88 + 2 * corner, 3 - corner);
    }
    return block;
}

// Two cell models. The model table at 6144: count 2, offsets 16 (vertex
// table), 48 (model 0) and 88 (model 1), counted from 6144. Model 0 is one
// type-0 face (32 bytes) and an ending group; model 1 one type-4 face (36
// bytes) and an ending group; the block ends at 6144 + 132 = 6276. The
// vertex table runs to the end of the block: (132 - 16) / 8 = 14 vertices.
// Grid: cell 0 uses model 0, cell 33 model 1 with visibility group 1
// (0x0401), cell 1023 is empty with every high bit set (0xFFFF); all other
// cells are 0x03FF.
std::vector<uint8_t> TrackBuildTerrain(void)
{
    std::vector<uint8_t> block(6276);
    for (uint32_t cell = 0; cell < 1024; cell++) {
        AssetPut16(block, 2 * cell, 0x3FF);
    }
    AssetPut16(block, 0, 0);
    AssetPut16(block, 2 * 33, 0x0401);
    AssetPut16(block, 2 * 1023, 0xFFFF);
    for (uint32_t i = 0; i < 1024; i++) {
        AssetPut32(block, 2048 + 4 * i, i * 0x01010101u);
    }
    AssetPut32(block, 6144, 2);
    AssetPut32(block, 6148, 16);
    AssetPut32(block, 6152, 48);
    AssetPut32(block, 6156, 88);
    for (uint32_t v = 0; v < 4; v++) {
        AssetPut16(block, 6160 + 8 * v, 2048 * v);
    }
    AssetPut16(block, 6192, 0);
    AssetPut16(block, 6194, 1);
    AssetPut16(block, 6232, 4);
    AssetPut16(block, 6234, 1);
    for (uint32_t corner = 0; corner < 4; corner++) {
        AssetPut16(block, 6196 + 2 * corner, corner);
        AssetPut16(block, 6236 + 2 * corner, 13 - corner);
    }
    return block;
}

// Two course objects: course model 1 at (100, -20, 300), yaw 1024, flags 1;
// no model (-1) at (-5, 0, 7), yaw 0, flags 15.
std::vector<uint8_t> TrackBuildPlacements(void)
{
    std::vector<uint8_t> block(44);
    AssetPut32(block, 0, 2);
    AssetPut16(block, 4, 1);
    AssetPut16(block, 6, 1024);
    AssetPut32(block, 8, 100);
    AssetPut32(block, 12, (uint32_t)-20);
    AssetPut32(block, 16, 300);
    AssetPut32(block, 20, 1);
    AssetPut16(block, 24, 0xFFFF);
    AssetPut16(block, 26, 0);
    AssetPut32(block, 28, (uint32_t)-5);
    AssetPut32(block, 32, 0);
    AssetPut32(block, 36, 7);
    AssetPut32(block, 40, 15);
    return block;
}

// 7412 bytes. The motion region at 2916 holds the flyby block at 24, route
// 128, intro camera script 232, path positions 276 and rotations 320. Each
// block's records make one short sequence from start index 0: a scenery
// record of 5 frames and a -1 record; a camera record of kind 1; a position
// and a rotation key 0 followed by key -1 with loop index 0.
std::vector<uint8_t> TrackBuildEvents(void)
{
    std::vector<uint8_t> block(7412);
    const size_t region = 2916;
    AssetPut32(block, 0, 2); // start point
    AssetPut32(block, region + 0, 128);
    AssetPut32(block, region + 4, 232);
    AssetPut32(block, region + 8, 276);
    AssetPut32(block, region + 12, 320);
    AssetPut32(block, region + 20, 24);
    for (size_t scenery : {(size_t)24, (size_t)128}) {
        size_t at = region + scenery;
        AssetPut16(block, at + 80 + 6, 5);
        AssetPut16(block, at + 80 + 12 + 6, 0xFFFF);
    }
    AssetPut32(block, region + 232 + 4 + 12, 1); // camera record 0: kind 1, i16 at +18 = 0
    AssetPut16(block, region + 276 + 4 + 20 + 16, 0xFFFF); // position record 1: key -1
    AssetPut16(block, region + 320 + 4 + 12 + 8, 0xFFFF); // rotation record 1: key -1
    return block;
}

// Header of three offsets: forward list 12, reverse 84, outside races 156;
// each list is one camera (mode 3, 1, 5; +34 = 0) and a terminator (+34 = -1).
std::vector<uint8_t> TrackBuildCameras(void)
{
    static const uint16_t k_Modes[3] = {3, 1, 5};
    std::vector<uint8_t> block(228);
    for (uint32_t list = 0; list < 3; list++) {
        uint32_t at = 12 + 72 * list;
        AssetPut32(block, 4 * list, at);
        AssetPut32(block, at, 1000 * (list + 1)); // a field of the camera for telling lists apart
        AssetPut16(block, at + 32, k_Modes[list]);
        AssetPut16(block, at + 36 + 34, 0xFFFF);
    }
    return block;
}

std::vector<uint8_t> TrackBuildRoadSized(uint32_t points)
{
    std::vector<uint8_t> block(4 + 24 * (size_t)points);
    AssetPut32(block, 0, points);
    for (uint32_t i = 0; i < points; i++) {
        AssetPut16(block, 4 + 24 * (size_t)i + 22, 100);
    }
    return block;
}

std::vector<uint8_t> TrackBuildTerrainSized(uint32_t models, uint32_t faces, uint32_t cluts)
{
    const uint32_t vertices = 256;
    uint32_t table = 8 + 4 * models; // offsets counted from 6144
    uint32_t model = table + 8 * vertices;
    uint32_t modelSize = 4 + 36 * faces + 4;
    std::vector<uint8_t> block(6144 + (size_t)model + (size_t)models * modelSize);
    for (uint32_t cell = 0; cell < 1024; cell++) {
        AssetPut16(block, 2 * cell, models > 0 ? cell % models : 0x3FF);
    }
    AssetPut32(block, 6144, models);
    AssetPut32(block, 6148, table);
    for (uint32_t i = 0; i < models; i++) {
        uint32_t at = model + i * modelSize;
        AssetPut32(block, 6152 + 4 * (size_t)i, at);
        AssetPut16(block, 6144 + (size_t)at, 5);
        AssetPut16(block, 6144 + (size_t)at + 2, faces);
        for (uint32_t f = 0; f < faces; f++) {
            for (uint32_t corner = 0; corner < 4; corner++) {
                AssetPut16(block, 6144 + (size_t)at + 4 + 36 * f + 2 * corner, (f + corner) % vertices);
            }
            AssetPut16(block, 6144 + (size_t)at + 4 + 36 * f + 10, (i * faces + f) % (cluts ? cluts : 1));
        }
    }
    return block;
}

TrackPackBuilt TrackPackAssemble(const std::vector<uint8_t> blocks[kTrackBuiltBlocks], uint32_t gap)
{
    TrackPackBuilt built;
    built.bytes.assign(44, 0);
    for (int i = 0; i < kTrackBuiltBlocks; i++) {
        built.offsets[i] = (uint32_t)built.bytes.size();
        built.sizes[i] = (uint32_t)blocks[i].size() + gap;
        AssetPut32(built.bytes, 4 * (size_t)i, built.offsets[i]);
        built.bytes.insert(built.bytes.end(), blocks[i].begin(), blocks[i].end());
        built.bytes.insert(built.bytes.end(), gap, 0xA5);
    }
    return built;
}

TrackPackBuilt TrackPackBuildMinimal(uint32_t gap)
{
    std::vector<uint8_t> blocks[kTrackBuiltBlocks] = {
        TrackBuildRenderTable(), TrackBuildEnvPalette(),   TrackBuildEnvScript(),
        TrackBuildModelBank(1),  TrackBuildRoad(),         TrackBuildCourseModels(),
        TrackBuildModelBank(2),  TrackBuildTerrain(),      TrackBuildPlacements(),
        TrackBuildEvents(),      TrackBuildCameras(),
    };
    return TrackPackAssemble(blocks, gap);
}
