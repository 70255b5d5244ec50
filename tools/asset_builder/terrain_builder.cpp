/*
 * Serialises a terrain block: a 1024-cell grid of 16-bit model indices at byte 0, zero bytes up to
 * 6144, then a table at 6144 holding the model count, the vertex table's offset and one offset per
 * model, all measured from 6144. Each model follows as face groups with a 4-byte type and count
 * head, closed by an empty group, and the vertex table comes last. AssetTerrainFaceRecord lays out
 * each face, its size chosen by the group type.
 */
#include "tools/asset_builder/terrain_builder.h"

namespace {

enum {
    kGridCells = 1024,
    kModelTable = 6144,
};

size_t FaceBytes(uint16_t type)
{
    // Types 1, 4 and 5 carry the 4-byte window word at 32; every other type is 32 bytes.
    return type == 1 || type == 4 || type == 5 ? 36 : 32;
}

} // namespace

AssetBytes AssetTerrainFaceRecord(uint16_t type, const AssetTerrainFace &face)
{
    AssetBytes out(FaceBytes(type), 0);
    for (size_t k = 0; k < 4; k++) {
        AssetPut16(out, 2 * k, face.vertices[k]);
    }
    // The uv bytes are placed around the CLUT and page words at 10 and 14.
    static const size_t kUvAt[8] = {8, 9, 12, 13, 16, 17, 18, 19};
    for (size_t k = 0; k < 8; k++) {
        out[kUvAt[k]] = face.uv[k];
    }
    AssetPut16(out, 10, face.clut);
    AssetPut16(out, 14, face.page);
    out[20] = face.flags;
    out[21] = (uint8_t)face.bias;
    out[22] = face.columnBase;
    out[23] = face.rowBase;
    AssetPut32(out, 24, face.seam);
    out[28] = face.r;
    out[29] = face.g;
    out[30] = face.b;
    if (out.size() == 36) {
        AssetPut32(out, 32, face.window);
    }
    return out;
}

AssetBytes AssetBuildTerrain(const std::vector<AssetTerrainModel> &models, const std::vector<AssetVertex> &vertices,
                             const std::vector<uint16_t> &grid)
{
    const size_t count = models.size();
    AssetBytes out(kModelTable + 8 + 4 * count, 0);
    for (size_t cell = 0; cell < kGridCells; cell++) {
        // Cell n defaults to model n below the model count and to 0x3FF after it; a given grid
        // overrides its first entries, and grid entries past 1024 are ignored.
        uint32_t model = cell < count ? (uint32_t)cell : (uint32_t)kAssetTerrainEmptyCell;
        model = cell < grid.size() ? grid[cell] : model;
        AssetPut16(out, 2 * cell, model);
    }
    AssetPut32(out, kModelTable, (uint32_t)count);
    for (size_t m = 0; m < count; m++) {
        // With two models, the first model's groups start at 6144 + 8 + 8, so its offset is 16.
        AssetPut32(out, kModelTable + 8 + 4 * m, (uint32_t)(out.size() - kModelTable));
        for (const AssetTerrainGroup &group : models[m]) {
            const size_t header = out.size();
            out.resize(header + 4);
            AssetPut16(out, header, group.type);
            AssetPut16(out, header + 2, (uint32_t)group.faces.size());
            for (const AssetTerrainFace &face : group.faces) {
                const AssetBytes record = AssetTerrainFaceRecord(group.type, face);
                out.insert(out.end(), record.begin(), record.end());
            }
        }
        // Four zero bytes form a group of type 0 and count 0, ending the model.
        out.resize(out.size() + 4, 0); // the ending group
    }
    AssetPut32(out, kModelTable + 4, (uint32_t)(out.size() - kModelTable));
    for (const AssetVertex &v : vertices) {
        const size_t at = out.size();
        // Each vertex takes 8 bytes, its last two left zero.
        out.resize(at + 8, 0);
        AssetPut16(out, at, (uint16_t)v.x);
        AssetPut16(out, at + 2, (uint16_t)v.y);
        AssetPut16(out, at + 4, (uint16_t)v.z);
    }
    return out;
}
