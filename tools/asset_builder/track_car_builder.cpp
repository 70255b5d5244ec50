/*
 * Builds track-pack pieces around car bodies: a bank of seven bodies of five level quads plus
 * three lit scenery quads, the render table's eleven rows, a whole pack from these and the default
 * blocks, and a car model asset with its header words and body image replaced. TrackBuildCarBank
 * grows the model list and the vertex table in step: each model's quad indexes the four vertices
 * PutSquare appends next, so PartModel must get the table size before PutSquare runs.
 */
#include "tools/asset_builder/track_car_builder.h"

#include "data/le_read.h"

enum {
    kDefaultHalf = 400,
    kDefaultPage = 10,
    kFlatFaceBytes = 16,
    kTexturedFaceBytes = 24,
    kLitFaceBytes = 24,
    kCarImageOffsetField = 36,
    kRenderTableHead = 12,
    kRenderRowBytes = 8,
};

uint16_t TrackCarDefaultClut(int32_t part)
{
    // The CLUT word holds y in its upper bits and x / 16 in its low six, so 2 part puts part k at
    // x 32 k; part 3 gives 0x7806.
    return (uint16_t)(480 << 6 | 2 * part); // (32 part, 480): an offset of 1 is the next CLUT
}

TrackCarBankSpec TrackCarBankDefault(bool textured)
{
    TrackCarBankSpec spec{};
    for (int32_t b = 0; b < kTrackCarBodies; b++) {
        for (int32_t k = 0; k < kTrackCarPartsPerBody; k++) {
            TrackCarPart &part = spec.parts[b][k];
            // The parts stack upwards, part 0 at y -40 and part 4 at -200.
            part.y = (int16_t)(-40 * (k + 1));
            part.half = kDefaultHalf;
            // Red reaches 208 for body 6 and green 192 for part 4, both within a byte.
            part.r = (uint8_t)(16 + 32 * b);
            part.g = (uint8_t)(32 + 40 * k);
            part.b = 99;
            part.textured = textured;
            part.clut = TrackCarDefaultClut(k);
            part.page = kDefaultPage;
        }
    }
    spec.sceneryHalf = kDefaultHalf;
    return spec;
}

static void PutSquare(std::vector<AssetVertex> &table, int32_t x, int32_t y, int32_t z, int32_t half)
{
    // With half 400 at the origin the corners are (-400, 0, 400), (400, 0, 400), (-400, 0, -400),
    // (400, 0, -400): far row first.
    const int32_t xs[4] = {x - half, x + half, x - half, x + half};
    const int32_t zs[4] = {z + half, z + half, z - half, z - half};
    for (int32_t k = 0; k < 4; k++) {
        table.push_back({(int16_t)xs[k], (int16_t)y, (int16_t)zs[k]});
    }
}

static AssetBytes Corners(uint32_t first, size_t size)
{
    AssetBytes face(size, 0);
    for (uint32_t k = 0; k < 4; k++) {
        LeWrite16(&face[2 * k], first + k);
    }
    return face;
}

static AssetModel PartModel(const TrackCarPart &part, uint32_t first)
{
    AssetModel model;
    // An untextured part is a 16-byte flat face of group type 0 with its colour at bytes 8..10.
    if (!part.textured) {
        AssetBytes face = Corners(first, kFlatFaceBytes);
        face[8] = part.r, face[9] = part.g, face[10] = part.b;
        model.groups = {{0, {face}}};
        return model;
    }
    AssetBytes face = Corners(first, kTexturedFaceBytes);
    // The words at 8..19 are uv0 (0, 0), the CLUT, uv1 (15, 0), the page, uv2 (0, 15) and uv3 (15,
    // 15), each uv as u in the low byte and v in the high.
    const uint16_t words[6] = {0x0000, part.clut, 0x000F, part.page, 0x0F00, 0x0F0F};
    for (size_t k = 0; k < 6; k++) {
        LeWrite16(&face[8 + 2 * k], words[k]);
    }
    model.groups = {{1, {face}}};
    return model;
}

AssetBytes TrackBuildCarBank(const TrackCarBankSpec &spec, std::vector<AssetVertex> *vertices)
{
    std::vector<AssetVertex> table;
    std::vector<AssetModel> models;
    for (int32_t b = 0; b < kTrackCarBodies; b++) {
        for (int32_t k = 0; k < kTrackCarPartsPerBody; k++) {
            const TrackCarPart &part = spec.parts[b][k];
            models.push_back(PartModel(part, (uint32_t)table.size()));
            PutSquare(table, part.x, part.y, part.z, part.half);
        }
    }
    // Scenery: a lit face in grey over normals 0..3.
    for (int32_t s = 0; s < kTrackCarSceneryModels; s++) {
        AssetBytes face = Corners((uint32_t)table.size(), kLitFaceBytes);
        for (uint32_t k = 0; k < 4; k++) {
            // Bytes 8..15 name normals 0..3, while the face's own vertex indices stay at 0..7.
            LeWrite16(&face[8 + 2 * k], k);
        }
        face[16] = face[17] = face[18] = 128;
        face[19] = 0x38;
        AssetModel model;
        model.groups = {{2, {face}}};
        models.push_back(model);
        PutSquare(table, 0, 0, 0, spec.sceneryHalf);
    }
    if (vertices != nullptr) {
        *vertices = table;
    }
    return AssetBuildModelBank(models, table);
}

TrackCarRow TrackCarRowDefault(int32_t entry)
{
    // Entry 2 gives wheel offset (320, 20, 500) and ride height 18.
    return {(int16_t)(300 + 10 * entry), 20, 500, (int16_t)(16 + entry)};
}

std::vector<uint8_t> TrackBuildCarRenderTable(const TrackCarRow rows[kTrackCarRenderRows])
{
    // Its 12 + 8 × 11 = 100 bytes start zeroed, leaving the head all zero.
    std::vector<uint8_t> block((size_t)kRenderTableHead + (size_t)kRenderRowBytes * kTrackCarRenderRows, 0);
    for (int32_t e = 0; e < kTrackCarRenderRows; e++) {
        uint8_t *row = &block[kRenderTableHead + kRenderRowBytes * (size_t)e];
        LeWrite16(row, (uint16_t)rows[e].wheelX);
        LeWrite16(row + 2, (uint16_t)rows[e].wheelY);
        LeWrite16(row + 4, (uint16_t)rows[e].wheelZ);
        LeWrite16(row + 6, (uint16_t)rows[e].rideHeight);
    }
    return block;
}

TrackPackBuilt TrackPackBuildWithCars(const TrackCarBankSpec &spec, const TrackCarRow rows[kTrackCarRenderRows],
                                      uint32_t gap)
{
    // The blocks are handed to TrackPackAssemble in this fixed order, with the car bank built from
    // spec in the primary bank's place.
    std::vector<uint8_t> blocks[kTrackBuiltBlocks] = {
        TrackBuildCarRenderTable(rows), TrackBuildEnvPalette(),   TrackBuildEnvScript(),
        TrackBuildCarBank(spec),        TrackBuildRoad(),         TrackBuildCourseModels(),
        TrackBuildModelBank(2),         TrackBuildTerrain(),      TrackBuildPlacements(),
        TrackBuildEvents(),             TrackBuildCameras(),
    };
    return TrackPackAssemble(blocks, gap);
}

AssetBytes AssetBuildCarModelAssetWithImage(const AssetBytes &bank, const int16_t header[4],
                                            const std::vector<uint16_t> &image)
{
    AssetBytes bytes = AssetBuildCarModelAsset(bank);
    for (size_t k = 0; k < 4; k++) {
        LeWrite16(&bytes[2 * k], (uint16_t)header[k]);
    }
    // The body image goes where the asset's own field at 36 points; writes stop at the asset's
    // end, so a long image is cut short and a short one leaves the remainder as built.
    const size_t at = LeRead32(&bytes[kCarImageOffsetField]);
    for (size_t i = 0; i < image.size() && at + 2 * i + 1 < bytes.size(); i++) {
        LeWrite16(&bytes[at + 2 * i], image[i]);
    }
    return bytes;
}
