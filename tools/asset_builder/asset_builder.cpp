/*
 * Builds the archive's entries as byte vectors, from little-endian 16- and 32-bit writes into
 * vectors that grow as blocks are appended. Image assets are lists of length-prefixed entries
 * whose pixel and palette blocks carry their own padded lengths; texture packs, model banks,
 * course models and the containers place blocks after a header of offsets, which each builder
 * fills once the blocks' places are known. AssetArchiveEntryKind maps an entry number to a kind,
 * and AssetBuildArchiveEntry picks the builder for that kind. The seed is the entry number plus
 * one, so every build of one entry yields the same bytes.
 */
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/team_logo_samples.h"

#include "data/le_read.h"

#include "data/menu_music.h"
#include "tools/asset_builder/showroom_builder.h"
#include "tools/asset_builder/sound_bank_builder.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_oval_road.h"
#include "tools/sound_builder/sound_builder.h"

#include <string.h>

enum {
    // The texture pack's fifth block starts exactly at this offset, with zero fill before it.
    kTextureAreaBytes = 0x38000,
    // Eight bytes per vertex: x, y and z as 16-bit values, and the last two bytes left zero.
    kModelVertexBytes = 8,
    // 16384 pixels of 16 bits, filled from the seed after the car's model bank.
    kCarImageBytes = 64 * 256 * 2,
    kFrontEndImageEntry = 1, // the image the boot load keeps in the load buffer
    kAssetGrandPrixImageFirst = 74, // 74..85 grand-prix images, 85 also the round screen's
    kAssetRoundImageEntry = 85,
    kSaveScreenImageEntry = 6,
    kCarFrontWheelZ = 42,    // half the car's length: the showroom turns it about its middle
};

// Writes in place: the vector is not grown here, so at + 2 must already lie within it.
void AssetPut16(AssetBytes &bytes, size_t at, uint32_t value)
{
    LeWrite16(bytes.data() + at, value);
}

void AssetPut32(AssetBytes &bytes, size_t at, uint32_t value)
{
    LeWrite32(bytes.data() + at, value);
}

// Grows by two bytes first, so the write lands in the new last two bytes.
void AssetAppend16(AssetBytes &bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 2);
    AssetPut16(bytes, bytes.size() - 2, value);
}

void AssetAppend32(AssetBytes &bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    AssetPut32(bytes, bytes.size() - 4, value);
}

static void Append(AssetBytes &bytes, const AssetBytes &more)
{
    // Grown first and copied after: GCC 12's optimiser sees an overflow in
    // the equivalent vector insertion that is not there.
    const size_t at = bytes.size();
    bytes.resize(at + more.size());
    if (!more.empty()) {
        memcpy(bytes.data() + at, more.data(), more.size());
    }
}

static void PadTo4(AssetBytes &bytes)
{
    // Rounds the size up to a multiple of four with zero bytes: 13 becomes 16, while 16 stays 16.
    bytes.resize((bytes.size() + 3) & ~(size_t)3);
}

uint16_t AssetImagePixel(uint16_t seed, uint32_t i)
{
    // Arithmetic wraps to 16 bits; seed 1 gives 0x9E37 at i = 0 and 0x9E37 + 0x1230 + 1 = 0xB068
    // at i = 16.
    return (uint16_t)(seed * 0x9E37u + i * 0x0123u + (i >> 4));
}

// u32 length (header included), u16 x, y, width, height, pixels.
static void AppendImageBlock(AssetBytes &bytes, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                             uint16_t seed, const std::vector<uint16_t> &pattern)
{
    const uint32_t pixels = (uint32_t)width * height;
    // The length counts the 4-byte length word, the 8-byte rectangle and the pixels, but not the
    // padding: a 4x2 block gives 12 + 16 = 28.
    AssetAppend32(bytes, 12 + 2 * pixels);
    const size_t at = bytes.size();
    bytes.resize(at + 8 + 2 * (size_t)pixels);
    AssetPut16(bytes, at, x);
    AssetPut16(bytes, at + 2, y);
    AssetPut16(bytes, at + 4, width);
    AssetPut16(bytes, at + 6, height);
    for (uint32_t i = 0; i < pixels; i++) {
        // A pattern repeats cyclically over the pixels (one entry fills the block with one value);
        // an empty pattern uses the seeded generator.
        const uint16_t pixel = pattern.empty() ? AssetImagePixel(seed, i) : pattern[i % pattern.size()];
        AssetPut16(bytes, at + 8 + 2 * i, pixel);
    }
    PadTo4(bytes);
}

AssetBytes AssetBuildImageEntry(const AssetImage &image)
{
    AssetBytes bytes;
    // Two leading words: 0x10, then 0x08 when a palette block follows and 0x02 when only the pixel
    // block does.
    AssetAppend32(bytes, 0x10);
    AssetAppend32(bytes, image.palette ? 0x08 : 0x02);
    if (image.palette) {
        const size_t start = bytes.size();
        // The palette's seed is moved by 0x100, so a palette without given colours differs from
        // the image's own seeded pixels.
        AppendImageBlock(bytes, image.paletteX, image.paletteY, image.paletteWidth, image.paletteHeight,
                         (uint16_t)(image.seed + 0x100), image.paletteColours);
        // Replaces the block's length with its padded size: a 3x1 palette block writes 18, pads to
        // 20 and ends up with 20.
        AssetPut32(bytes, start, (uint32_t)(bytes.size() - start));
    }
    const size_t start = bytes.size();
    AppendImageBlock(bytes, image.x, image.y, image.width, image.height, image.seed, image.pixels);
    AssetPut32(bytes, start, (uint32_t)(bytes.size() - start));
    return bytes;
}

AssetBytes AssetBuildImageAsset(const std::vector<AssetImage> &images)
{
    AssetBytes bytes;
    // A zero word before the entries and another after them end the list, so an empty list gives
    // eight zero bytes; each entry is preceded by its byte size.
    AssetAppend32(bytes, 0);
    for (const AssetImage &image : images) {
        const AssetBytes entry = AssetBuildImageEntry(image);
        AssetAppend32(bytes, (uint32_t)entry.size());
        Append(bytes, entry);
    }
    AssetAppend32(bytes, 0);
    return bytes;
}

static AssetImage ImageAt(uint16_t x, uint16_t y, uint16_t seed)
{
    AssetImage image;
    image.x = x;
    image.y = y;
    image.seed = seed;
    return image;
}

AssetBytes AssetBuildTexturePack(AssetTexturePackLayout *layout, const std::vector<AssetImage> &shared)
{
    // The pack's palette-carrying entry, placed between the plain image assets as block 2.
    AssetImage entry = ImageAt(600, 300, 3);
    entry.palette = true;
    entry.paletteX = 576;
    entry.paletteY = 500;
    // Blocks 0..3 make the area's second page, block 4 the first.
    std::vector<AssetImage> second = {ImageAt(576, 256, 1)}, first = {ImageAt(960, 0, 5)};
    // The shared images go into both pages' blocks, after each page's own seeded image.
    second.insert(second.end(), shared.begin(), shared.end());
    first.insert(first.end(), shared.begin(), shared.end());
    const AssetBytes blocks[5] = {
        AssetBuildImageAsset(second),
        AssetBuildImageAsset({ImageAt(700, 256, 2)}),
        AssetBuildImageEntry(entry),
        AssetBuildImageAsset({ImageAt(800, 400, 4)}),
        AssetBuildImageAsset(first),
    };
    // A header of five 32-bit offsets, one per block, filled in as each block is placed.
    AssetBytes bytes(20);
    AssetTexturePackLayout local;
    for (int i = 0; i < 5; i++) {
        if (i == 4) {
            // Zero fill up to the area size before the offset is taken, so block 4's recorded
            // offset is exactly 0x38000.
            bytes.resize(kTextureAreaBytes);
        }
        local.offsets[i] = (uint32_t)bytes.size();
        AssetPut32(bytes, 4 * (size_t)i, local.offsets[i]);
        Append(bytes, blocks[i]);
    }
    if (layout != nullptr) {
        *layout = local;
    }
    return bytes;
}

// count faces of the stride, vertex indices from first on.
static void AppendFaces(AssetBytes &bytes, const AssetFaceGroup &group, uint32_t stride, uint32_t vertexCount,
                        uint32_t *next)
{
    // The caller has already reserved the group's 4-byte header; the type goes in its first half
    // and the face count in its second.
    AssetPut16(bytes, bytes.size() - 4, group.type);
    if (!group.faces.empty()) {
        AssetPut16(bytes, bytes.size() - 2, (uint32_t)group.faces.size());
        for (const AssetBytes &face : group.faces) {
            const size_t at = bytes.size();
            bytes.resize(at + stride);
            // Given faces are cut to the stride or left zero-padded up to it, whatever length they
            // have.
            memcpy(&bytes[at], face.data(), face.size() < stride ? face.size() : stride);
        }
        return;
    }
    AssetPut16(bytes, bytes.size() - 2, group.count);
    for (uint32_t face = 0; face < group.count; face++) {
        const size_t at = bytes.size();
        bytes.resize(at + stride);
        for (uint32_t k = 0; k < 4; k++) {
            // Generated faces take four consecutive vertex indices wrapped by vertexCount,
            // starting one further per face: with 4 vertices and *next 2 they are 2, 3, 0, 1; with
            // no vertices all are 0.
            AssetPut16(bytes, at + 2 * k, vertexCount == 0 ? 0 : (*next + k) % vertexCount);
        }
        (*next)++;
    }
}

static void AppendModel(AssetBytes &bytes, const AssetModel &model, const uint32_t strides[4], uint32_t vertexCount)
{
    // The index counter runs on across all of one model's groups, so a model's second group
    // continues where its first stopped.
    uint32_t next = 0;
    for (const AssetFaceGroup &group : model.groups) {
        bytes.resize(bytes.size() + 4);
        // The stride depends on the group's type; types from 4 on get none.
        AppendFaces(bytes, group, group.type < 4 ? strides[group.type] : 0, vertexCount, &next);
    }
    bytes.resize(bytes.size() + 4); // the ending group: type 0, count 0
}

static void AppendPlacedVertices(AssetBytes &bytes, const std::vector<AssetVertex> &vertices)
{
    for (const AssetVertex &v : vertices) {
        const size_t at = bytes.size();
        bytes.resize(at + kModelVertexBytes);
        AssetPut16(bytes, at, (uint16_t)v.x);
        AssetPut16(bytes, at + 2, (uint16_t)v.y);
        AssetPut16(bytes, at + 4, (uint16_t)v.z);
    }
}

static void AppendVertices(AssetBytes &bytes, uint32_t count, int32_t scale)
{
    for (uint32_t i = 0; i < count; i++) {
        const size_t at = bytes.size();
        bytes.resize(at + kModelVertexBytes);
        // Vertex i lies at (scale·(i&1), scale·((i>>1)&1), −scale·i), cut to 16 bits: scale 100
        // and i = 3 give (100, 100, −300).
        AssetPut16(bytes, at, (uint16_t)(int16_t)(scale * (int32_t)(i & 1)));
        AssetPut16(bytes, at + 2, (uint16_t)(int16_t)(scale * (int32_t)((i >> 1) & 1)));
        AssetPut16(bytes, at + 4, (uint16_t)(int16_t)(-scale * (int32_t)i));
    }
}

static AssetBytes BuildModelBank(const std::vector<AssetModel> &models, uint32_t vertexCount,
                                 const std::vector<AssetVertex> *placed, const std::vector<AssetVertex> *normals,
                                 AssetModelBankLayout *layout)
{
    static const uint32_t kStrides[4] = {16, 24, 24, 32};
    AssetModelBankLayout local;
    // Header: model count, vertex table offset, normal table offset, then one offset per model;
    // the vertex table follows at 12 + 4·count.
    AssetBytes bytes(12 + 4 * models.size());
    AssetPut32(bytes, 0, (uint32_t)models.size());
    local.vertexTable = (uint32_t)bytes.size();
    if (placed != nullptr) {
        AppendPlacedVertices(bytes, *placed);
    } else {
        AppendVertices(bytes, vertexCount, 100);
    }
    local.normalTable = (uint32_t)bytes.size();
    // An empty normal list falls back to generated normals just as a missing one does.
    if (normals != nullptr && !normals->empty()) {
        AppendPlacedVertices(bytes, *normals);
    } else {
        // Generated normals use the same pattern as the vertices with scale 4096.
        AppendVertices(bytes, vertexCount, 4096);
    }
    AssetPut32(bytes, 4, local.vertexTable);
    AssetPut32(bytes, 8, local.normalTable);
    for (size_t i = 0; i < models.size(); i++) {
        local.models.push_back((uint32_t)bytes.size());
        AssetPut32(bytes, 12 + 4 * i, (uint32_t)bytes.size());
        // Face indices wrap by vertexCount, which for placed vertices is the list's length.
        AppendModel(bytes, models[i], kStrides, vertexCount);
    }
    if (layout != nullptr) {
        *layout = local;
    }
    return bytes;
}

AssetBytes AssetBuildModelBank(const std::vector<AssetModel> &models, uint32_t vertexCount,
                               AssetModelBankLayout *layout)
{
    return BuildModelBank(models, vertexCount, nullptr, nullptr, layout);
}

AssetBytes AssetBuildModelBank(const std::vector<AssetModel> &models, const std::vector<AssetVertex> &vertices,
                               AssetModelBankLayout *layout, const std::vector<AssetVertex> &normals)
{
    return BuildModelBank(models, (uint32_t)vertices.size(), &vertices, &normals, layout);
}

AssetBytes AssetTexturedModelFace(uint16_t clut, uint16_t page)
{
    // A 24-byte record (type 1 and 2's stride in a model bank) with indices 0..3, the CLUT at 10
    // and the page at 14; every other byte is zero.
    AssetBytes face(24, 0);
    for (uint32_t k = 0; k < 4; k++) {
        AssetPut16(face, 2 * k, k);
    }
    AssetPut16(face, 10, clut);
    AssetPut16(face, 14, page);
    return face;
}

AssetBytes AssetBuildMinimalModelBank(AssetModelBankLayout *layout)
{
    AssetModel first;
    first.groups = {{0, 1}};
    AssetModel second;
    second.groups = {{3, 1}};
    // Four generated vertices; the first model has one group of type 0, the second one group of
    // type 3.
    return AssetBuildModelBank({first, second}, 4, layout);
}

AssetBytes AssetBuildCourseModels(const std::vector<AssetModel> &models, AssetCourseModelLayout *layout)
{
    static const uint32_t kStrides[4] = {16, 28, 32, 32};
    AssetCourseModelLayout local;
    // Header: the model count, then 12 bytes per model: its vertex table offset, its vertex count
    // and its face list offset.
    AssetBytes bytes(4 + 12 * models.size());
    AssetPut32(bytes, 0, (uint32_t)models.size());
    for (size_t i = 0; i < models.size(); i++) {
        local.vertexTables.push_back((uint32_t)bytes.size());
        AssetPut32(bytes, 4 + 12 * i, (uint32_t)bytes.size());
        if (!models[i].vertices.empty()) {
            AssetPut32(bytes, 8 + 12 * i, (uint32_t)models[i].vertices.size());
            AppendPlacedVertices(bytes, models[i].vertices);
        } else {
            AssetPut32(bytes, 8 + 12 * i, models[i].vertexCount);
            // Without placed vertices, the count is generated with scale 256.
            AppendVertices(bytes, models[i].vertexCount, 256);
        }
        local.faceLists.push_back((uint32_t)bytes.size());
        AssetPut32(bytes, 12 + 12 * i, (uint32_t)bytes.size());
        AppendModel(bytes, models[i], kStrides,
                    models[i].vertices.empty() ? models[i].vertexCount : (uint32_t)models[i].vertices.size());
    }
    if (layout != nullptr) {
        *layout = local;
    }
    return bytes;
}

AssetBytes AssetBuildMinimalCourseModels(AssetCourseModelLayout *layout)
{
    AssetModel first;
    first.groups = {{0, 1}, {1, 2}};
    AssetModel second;
    second.groups = {{2, 1}, {3, 1}};
    return AssetBuildCourseModels({first, second}, layout);
}

AssetBytes AssetCourseFaceRecord(uint16_t type, const AssetCourseFace &face)
{
    static const uint32_t kStrides[4] = {16, 28, 32, 32};
    // The record's size is its type's stride in course models, so a type-1 record of 28 bytes
    // leaves bytes 26 and 27 zero.
    AssetBytes bytes(type < 4 ? kStrides[type] : 16);
    for (uint32_t k = 0; k < 4; k++) {
        AssetPut16(bytes, 2 * k, face.vertices[k]);
    }
    bytes[8] = face.r;
    bytes[9] = face.g;
    bytes[10] = face.b;
    if (type == 0) {
        // Type 0 records carry only indices, colour and the bias at 13.
        bytes[13] = (uint8_t)face.bias;
        return bytes;
    }
    // u, v pairs at 12, 16, 20, 22; CLUT after the first, page after the second.
    static const uint32_t kUv[4] = {12, 16, 20, 22};
    for (uint32_t k = 0; k < 4; k++) {
        bytes[kUv[k]] = face.uv[2 * k];
        bytes[kUv[k] + 1] = face.uv[2 * k + 1];
    }
    AssetPut16(bytes, 14, face.clut);
    AssetPut16(bytes, 18, face.page);
    bytes[25] = (uint8_t)face.bias;
    // Types 2 and 3 fill the last four bytes of their 32-byte record with the window word.
    if (type >= 2) {
        bytes[26] = face.columnBase;
        bytes[27] = face.rowBase;
        AssetPut32(bytes, 28, face.window);
    }
    return bytes;
}

AssetBytes AssetBuildCarModelAsset(const AssetBytes &bank, uint16_t seed)
{
    // The 40-byte header gets 0x40 + i in its first 32 bytes; the later writes override those
    // bytes at 4..5, 8 and 24..27, and the bank's and image's offsets go in at 32 and 36.
    AssetBytes bytes(40);
    for (size_t i = 0; i < 32; i++) {
        bytes[i] = (uint8_t)(0x40 + i);
    }
    bytes[8] = 1;
    AssetPut16(bytes, 4, kCarFrontWheelZ);
    AssetPut32(bytes, 24, (uint32_t)bank.size());
    AssetPut32(bytes, 32, 40);
    // The image starts directly after the bank, without padding: 40 plus the bank's size.
    AssetPut32(bytes, 36, (uint32_t)(40 + bank.size()));
    Append(bytes, bank);
    const size_t image = bytes.size();
    bytes.resize(image + kCarImageBytes);
    for (uint32_t i = 0; i < kCarImageBytes / 2; i++) {
        AssetPut16(bytes, image + 2 * i, AssetImagePixel(seed, i));
    }
    return bytes;
}

struct SoundBankPair {
    AssetBytes header;
    AssetBytes body;
};

static SoundBankPair MinimalSoundBank(void)
{
    SoundBank bank;
    SoundProgram program;
    // One program with one default tone and one sample; header and body come from this same bank,
    // so they match.
    program.tones.push_back(SoundTone{});
    bank.programs.push_back(program);
    bank.samples.push_back(SoundEncodeSample(SoundSine(56, 28.0, 8000), true));
    return {SoundBuildVabHeader(bank), SoundBuildVabBody(bank)};
}

AssetBytes AssetBuildSoundBankHeader(void)
{
    // Builds the whole effects bank and keeps only its header; the body below builds it again.
    return AssetBuildEffectsSoundBank().header;
}

AssetBytes AssetBuildSoundBankBody(void)
{
    return AssetBuildEffectsSoundBank().body;
}

// A header of offsets to blocks placed one after another from the header's
// end, each padded to 4 bytes.
static AssetBytes AssetBuildBlocks(const std::vector<AssetBytes> &blocks, size_t header, uint32_t *offsets)
{
    // The header's bytes stay zero for the caller to fill from offsets, which must have room for
    // one entry per block.
    AssetBytes bytes(header);
    for (size_t i = 0; i < blocks.size(); i++) {
        offsets[i] = (uint32_t)bytes.size();
        Append(bytes, blocks[i]);
        PadTo4(bytes);
    }
    return bytes;
}

AssetBytes AssetBuildCarRuntimePack(AssetCarRuntimeLayout *layout)
{
    const AssetSoundBank bank = AssetBuildEngineSoundBank();
    const AssetBytes specification = BuildCarSpec(CarSpecBuilderDiscCar());
    const AssetBytes parameters = AssetBuildEngineParameterTable();
    AssetCarRuntimeLayout local;
    // Block order behind the 20-byte header: specification, engine bank header, parameter table,
    // bank body, image asset.
    AssetBytes bytes = AssetBuildBlocks(
        {specification, bank.header, parameters, bank.body, AssetBuildImageAsset({ImageAt(768, 256, 9)})}, 20,
        local.offsets);
    for (int i = 0; i < 5; i++) {
        // Each block's offset goes into the header slot of the same index.
        AssetPut32(bytes, 4 * (size_t)i, local.offsets[i]);
    }
    if (layout != nullptr) {
        *layout = local;
    }
    return bytes;
}

AssetBytes AssetBuildMusicSelectBankHeader(void)
{
    return MinimalSoundBank().header;
}

AssetBytes AssetBuildMusicSelectPack(void)
{
    const SoundBankPair bank = MinimalSoundBank();
    // The 60 Hz piece's tempo, so the menu music renders it: one note from
    // MIDI tick 1, the end at MIDI tick 481, in sequencer tick 24.
    SoundSeq song = SoundSeqBegin(480, kMenuMusicRate60Tempo);
    SoundSeqNoteOn(&song, 0, 0, 60, 100);
    SoundSeqNoteOff(&song, 480, 0, 60);
    SoundSeqEnd(&song, 0);
    uint32_t offsets[3];
    // Behind a 12-byte header: bank header, song, bank body, each padded to four bytes.
    AssetBytes bytes = AssetBuildBlocks({bank.header, song.bytes, bank.body}, 12, offsets);
    for (int i = 0; i < 3; i++) {
        AssetPut32(bytes, 4 * (size_t)i, offsets[i]);
    }
    return bytes;
}

// The car-select bank: six models of their own shapes, the turntable base
// at 5; four course previews, one of each face type.
static AssetBytes BuildCarSelectBank(void)
{
    std::vector<AssetModel> models(6);
    for (size_t i = 0; i < models.size(); i++) {
        // Model i gets one group of type i % 4 with 1 + i / 4 faces: models 0..3 one face each,
        // models 4 and 5 two faces of types 0 and 1.
        models[i].groups = {{(uint16_t)(i % 4), (uint16_t)(1 + i / 4)}};
    }
    return AssetBuildModelBank(models, 4);
}

static AssetBytes BuildCoursePreviews(void)
{
    std::vector<AssetModel> models(4);
    for (size_t i = 0; i < models.size(); i++) {
        // Preview i has one face of type i, so the four previews cover types 0 to 3.
        models[i].groups = {{(uint16_t)i, 1}};
    }
    return AssetBuildCourseModels(models);
}

AssetBytes AssetBuildCarSelectContainer(void)
{
    AssetBytes samples = AssetBuildTeamLogoSamples();
    uint32_t offsets[4];
    AssetBytes bytes = AssetBuildBlocks({BuildCarSelectBank(), samples, BuildCoursePreviews(),
                                         AssetBuildImageAsset({ImageAt(640, 256, 11)})},
                                        12, offsets);
    // The model bank starts at 12; h0, h1, h2 are where the next three begin.
    for (int i = 0; i < 3; i++) {
        AssetPut32(bytes, 4 * (size_t)i, offsets[i + 1]);
    }
    return bytes;
}

AssetBytes AssetBuildRaceVoiceContainer(void)
{
    const AssetSoundBank bank = AssetBuildRaceVoiceSoundBank();
    AssetBytes bytes(12);
    // Header: the bank header's size, then its offset 12 and the body's offset right after it; the
    // two parts are not padded.
    AssetPut32(bytes, 0, (uint32_t)bank.header.size());
    AssetPut32(bytes, 4, 12);
    AssetPut32(bytes, 8, (uint32_t)(12 + bank.header.size()));
    Append(bytes, bank.header);
    Append(bytes, bank.body);
    return bytes;
}

const char *AssetArchiveEntryKind(int32_t number)
{
    // Numbers outside 0..134 are "none", and AssetBuildArchiveEntry returns no bytes for them.
    if (number < 0 || number > 134) {
        return "none";
    }
    if (number == 0 || number == 1 || number == 5 || number == 6 || (number >= 74 && number <= 85)) {
        return "image";
    }
    switch (number) {
    case 2:
        return "sound-bank-header";
    case 3:
        return "sound-bank-body";
    case 4:
        return "boot-data";
    case 7:
        return "music-select";
    case 8:
        return "car-select";
    case 9:
        return "option-screen";
    case 86:
        return "race-voice";
    default:
        break;
    }
    // 10..73: even numbers are car models and odd ones car runtime packs, so 10 is "car-model" and
    // 11 "car-runtime".
    if (number <= 73) {
        return number % 2 == 0 ? "car-model" : "car-runtime";
    }
    // 87..134: odd numbers are texture packs and even ones runtime packs, so 87 is
    // "track-texture-pack" and 88 "track-runtime-pack".
    return number % 2 == 1 ? "track-texture-pack" : "track-runtime-pack";
}

// Texture page (576, 256): the banner's two strips and its mark (4-bit,
// palettes 0x7DC0 and 0x7DC1), the logo (8-bit, 0x7E00, or 0x7D80 once the
// classes are won), "press start" (4-bit, 0x7E84) and the menu's browse
// arrows (4-bit, 0x7F82, CLUT index 602). The menu's time-attack plate on
// page (768, 256) (0x7E87, CLUT index 527); the option pages' first hint
// caption and its brackets on page (960, 256) (0x7F40).
const AssetTitlePiece kAssetTitlePieces[] = {
    {"arrow-left", 594, 440, 4, 32, 0x1111, 0x7F82, 16, 1, 0x001F},
    {"arrow-right", 598, 440, 4, 32, 0x2222, 0x7F82, 16, 2, 0x03E0},
    {"plate", 819, 312, 12, 24, 0x1111, 0x7E87, 16, 1, 0x7C00},
    {"hint-caption-0", 960, 328, 15, 24, 0x3333, 0x7F40, 16, 3, 0x7FE0},
    {"hint-bracket-left", 1016, 376, 3, 24, 0x1111, 0x7F40, 16, 1, 0x7C1F},
    {"hint-bracket-right", 1019, 376, 3, 24, 0x2222, 0x7F40, 16, 2, 0x03FF},
    {"banner", 576, 392, 60, 24, 0x1111, 0x7DC0, 16, 1, 0x001F},
    {"banner-lower", 576, 496, 64, 16, 0x1111, 0x7DC1, 16, 1, 0x03E0},
    {"banner-mark", 632, 432, 3, 8, 0x2222, 0x7DC0, 16, 2, 0x03FF},
    {"logo", 576, 256, 54, 136, 0x0101, 0x7E00, 256, 1, 0x7C00},
    {"logo-perfect", 576, 256, 1, 1, 0x0101, 0x7D80, 256, 1, 0x7C1F},
    {"prompt", 604, 416, 28, 16, 0x1111, 0x7E84, 16, 1, 0x7FFF},
};
// Counts the table's entries from its size, twelve as listed.
const int kAssetTitlePieceCount = (int)(sizeof kAssetTitlePieces / sizeof kAssetTitlePieces[0]);

AssetImage AssetPieceImage(const AssetTitlePiece &piece, uint16_t seed, const std::vector<uint16_t> &palette)
{
    AssetImage image = ImageAt(piece.x, piece.y, seed);
    image.width = piece.width;
    image.height = piece.height;
    // The single texel value repeats over the whole piece, so every pixel points at the same
    // palette index.
    image.pixels = {piece.texel};
    image.palette = true;
    // The CLUT word gives the palette's place: 0x7F82 has low six bits 2, giving x = 32, and
    // 0x7F82 >> 6 = 510 as y.
    image.paletteX = (uint16_t)((piece.clut & 63) * 16);
    image.paletteY = (uint16_t)(piece.clut >> 6);
    image.paletteWidth = piece.clutWidth;
    image.paletteColours = palette;
    return image;
}

// The front-end image: the title's pieces after one image of the seed.
static AssetBytes BuildFrontEndImage(uint16_t x, uint16_t y, uint16_t seed)
{
    std::vector<AssetImage> images = {ImageAt(x, y, seed)};
    for (const AssetTitlePiece &piece : kAssetTitlePieces) {
        // Every entry but 0 (transparent) the piece's colour, except where
        // two pieces share a palette: each index its own.
        std::vector<uint16_t> palette(piece.clutWidth, 0);
        // With 0x7F40 the caption writes index 3 and the two brackets indices 1 and 2, while index
        // 0 stays 0.
        for (const AssetTitlePiece &other : kAssetTitlePieces) {
            if (other.clut == piece.clut) {
                palette[other.index] = other.colour;
            }
        }
        images.push_back(AssetPieceImage(piece, seed, palette));
    }
    // Showroom pieces and the large font follow the title pieces in the same image asset.
    AssetAppendShowroomPieces(images, seed);
    AssetAppendLargeFont(images);
    return AssetBuildImageAsset(images);
}

AssetBytes AssetBuildArchiveEntry(int32_t number)
{
    const std::string kind = AssetArchiveEntryKind(number);
    // The seed is the number plus one, so entry 0 gets seed 1.
    const uint16_t seed = (uint16_t)(number + 1);
    if (kind == "image" && number == kSaveScreenImageEntry) {
        return AssetBuildSaveScreenImage();
    }
    if (kind == "image" && number == kFrontEndImageEntry) {
        // Entry 1 places its seeded image at (520, 8): 512 + 1·8 and 1 % 4 · 8.
        return BuildFrontEndImage((uint16_t)(512 + (number % 8) * 8), (uint16_t)(number % 4 * 8), seed);
    }
    if (kind == "image" && number >= kAssetGrandPrixImageFirst && number <= kAssetRoundImageEntry) {
        return AssetBuildRoundImage(number);
    }
    if (kind == "image") {
        // Other plain images land at x = 512 + (n % 8)·8 and y = (n % 4)·8: entry 5 at (552, 8).
        return AssetBuildImageAsset({ImageAt((uint16_t)(512 + (number % 8) * 8), (uint16_t)(number % 4 * 8), seed)});
    }
    if (kind == "sound-bank-header") {
        return AssetBuildSoundBankHeader();
    }
    if (kind == "sound-bank-body") {
        return AssetBuildSoundBankBody();
    }
    if (kind == "boot-data") {
        // Sixty-four bytes counting 1 to 64.
        AssetBytes bytes(64);
        for (size_t i = 0; i < bytes.size(); i++) {
            bytes[i] = (uint8_t)(i + 1);
        }
        return bytes;
    }
    if (kind == "music-select") {
        return AssetBuildMusicSelectPack();
    }
    if (kind == "car-select") {
        return AssetBuildCarSelectContainer();
    }
    if (kind == "option-screen") {
        return AssetBuildOptionScreenContainer();
    }
    if (kind == "race-voice") {
        return AssetBuildRaceVoiceContainer();
    }
    if (kind == "car-model") {
        return AssetBuildShowroomCarModel(number, seed);
    }
    if (kind == "car-runtime") {
        // Every car runtime number gets the same pack, whatever its number.
        return AssetBuildCarRuntimePack();
    }
    if (kind == "track-texture-pack") {
        // Every texture pack number likewise gets the same pack, with the oval road's images
        // shared into both pages.
        return AssetBuildTexturePack(nullptr, TrackOvalRoadImages());
    }
    if (kind == "track-runtime-pack") {
        return AssetCourseOval(AssetArchiveEntryCourse(number)).pack.bytes;
    }
    // Reached only for the "none" kind: an empty entry.
    return {};
}
