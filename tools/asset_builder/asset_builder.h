// Game assets built in code: image entries and chains, texture packs, model
// banks, course models, car model assets and car runtime packs, the
// music-select, car-select, option-screen and race-voice containers and the
// sound banks inside them. Each builder writes a small asset that the
// loader's validators accept; the tests then change one field at a time.
// Writers only: nothing here checks what it writes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

using AssetBytes = std::vector<uint8_t>;

// Little-endian words written into bytes at an offset (which must lie
// inside), or appended at the end.
void AssetPut16(AssetBytes &bytes, size_t at, uint32_t value);
void AssetPut32(AssetBytes &bytes, size_t at, uint32_t value);
void AssetAppend16(AssetBytes &bytes, uint32_t value);
void AssetAppend32(AssetBytes &bytes, uint32_t value);

// One console TIM image: an optional palette block and a picture block.
// Pixels follow a pattern of the seed, so two images differ when their
// seeds do.
struct AssetImage {
    bool palette = false;
    uint16_t paletteX = 0;
    uint16_t paletteY = 480;
    uint16_t paletteWidth = 16;
    uint16_t paletteHeight = 1;
    uint16_t x = 640;
    uint16_t y = 0;
    uint16_t width = 4;
    uint16_t height = 2;
    uint16_t seed = 1;
    // When set, the pixels repeat these values instead of the seed's
    // pattern: flat areas a read-back can tell apart.
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> paletteColours;
};

// The 16-bit pixel i of an image's block of the seed (palette blocks use
// seed + 0x100).
uint16_t AssetImagePixel(uint16_t seed, uint32_t i);

AssetBytes AssetBuildImageEntry(const AssetImage &image);
// A chain: an unread word, then each entry behind its length, then a zero
// length.
AssetBytes AssetBuildImageAsset(const std::vector<AssetImage> &images);

// A five-block texture pack: blocks 0, 1, 3 and 4 one-image chains, block 2
// one entry with a palette, block 3 padded so block 4 starts at 0x38000.
// Shared images follow the first image of blocks 0 and 4, so both pages of
// the track texture area hold them.
struct AssetTexturePackLayout {
    uint32_t offsets[5];
};
AssetBytes AssetBuildTexturePack(AssetTexturePackLayout *layout = nullptr,
                                 const std::vector<AssetImage> &shared = {});

// Model banks and course models. A face group's faces get the vertex
// indices i, i + 1, i + 2, i + 3 (mod the vertex count) in their first four
// u16; the rest of each face is zero. A group given face records instead
// holds those, each zero-padded or cut to the type's face size, and as many
// faces as records. Vertices sit in a fixed pattern unless placed.
struct AssetFaceGroup {
    AssetFaceGroup() = default;
    AssetFaceGroup(uint16_t groupType, uint16_t faceCount) : type(groupType), count(faceCount) {}
    AssetFaceGroup(uint16_t groupType, std::vector<AssetBytes> records)
        : type(groupType), count((uint16_t)records.size()), faces(std::move(records))
    {
    }
    uint16_t type = 0;
    uint16_t count = 1;
    std::vector<AssetBytes> faces;
};
struct AssetVertex {
    int16_t x, y, z;
};
struct AssetModel {
    std::vector<AssetFaceGroup> groups;
    uint32_t vertexCount = 4;          // course models only
    std::vector<AssetVertex> vertices; // course models: placed vertices, the count
};
struct AssetModelBankLayout {
    uint32_t vertexTable;
    uint32_t normalTable;
    std::vector<uint32_t> models; // offset of each model's first group
};
// Header, vertex table, normal table (vertexCount 8-byte entries each), then
// the models, each ended by a group of count 0.
AssetBytes AssetBuildModelBank(const std::vector<AssetModel> &models, uint32_t vertexCount = 4,
                               AssetModelBankLayout *layout = nullptr);
// The same with the vertex table placed, and the normal table too when
// normals are given (as many as vertices; else it keeps the pattern).
AssetBytes AssetBuildModelBank(const std::vector<AssetModel> &models, const std::vector<AssetVertex> &vertices,
                               AssetModelBankLayout *layout = nullptr, const std::vector<AssetVertex> &normals = {});
// Two models of one group each (types 0 and 3).
AssetBytes AssetBuildMinimalModelBank(AssetModelBankLayout *layout = nullptr);
// A textured (type-1) model-bank face over vertices 0..3 with these CLUT and
// page words, its texture coordinates and bias 0.
AssetBytes AssetTexturedModelFace(uint16_t clut, uint16_t page);

struct AssetCourseModelLayout {
    std::vector<uint32_t> vertexTables;
    std::vector<uint32_t> faceLists;
};
AssetBytes AssetBuildCourseModels(const std::vector<AssetModel> &models, AssetCourseModelLayout *layout = nullptr);
// Two models (types 0 and 1, then 2 and 3) of four vertices.
AssetBytes AssetBuildMinimalCourseModels(AssetCourseModelLayout *layout = nullptr);
// One course-model face, for a group's records: 16 bytes for type 0, 28
// for type 1, 32 (with the level bases and the window word) for 2 and 3.
struct AssetCourseFace {
    uint16_t vertices[4] = {0, 1, 2, 3}; // top left, top right, bottom left, bottom right
    uint8_t r = 0, g = 0, b = 0;
    int8_t bias = 0;
    uint8_t uv[8] = {}; // u0 v0 .. u3 v3
    uint16_t clut = 0;
    uint16_t page = 0;
    uint8_t columnBase = 0, rowBase = 0;
    uint32_t window = 0;
};
AssetBytes AssetCourseFaceRecord(uint16_t type, const AssetCourseFace &face);

// A car model asset: 32-byte header (bank size at 24, availability byte 8
// set to 1), bank and image offsets, the bank, then the 64 x 256 body
// texture image of the seed.
AssetBytes AssetBuildCarModelAsset(const AssetBytes &bank, uint16_t seed = 7);

// The title's and the menu widgets' pieces as the front-end image places
// them (texture pages (576, 256), (768, 256) and (960, 256)): each a flat
// area of one palette index whose palette (at the place its CLUT word
// names) gives the piece a colour of its own. 4-bit
// pieces take halfwords of four texels, the 8-bit logo of two.
struct AssetTitlePiece {
    const char *name;
    uint16_t x, y, width, height; // video memory, halfwords
    uint16_t texel;               // the halfword of its palette index
    uint16_t clut;                // the CLUT word
    uint16_t clutWidth;           // 16, or 256 for the 8-bit logo
    uint16_t index;               // the palette index its texels hold
    uint16_t colour;              // 15-bit colour, red in the low bits
};
extern const AssetTitlePiece kAssetTitlePieces[];
extern const int kAssetTitlePieceCount;
// One piece as an image of the seed's place, its texels flat, with this
// palette at the place its CLUT word names.
AssetImage AssetPieceImage(const AssetTitlePiece &piece, uint16_t seed, const std::vector<uint16_t> &palette);
// The memory-card menu's save-screen image (archive entry 6).
AssetBytes AssetBuildSaveScreenImage(void);
// The large font's cells that the memory-card menu's slot rows show, for
// the front-end image (front_large_font.cpp).
enum { kAssetLargeFontTint = 30 };
void AssetAppendLargeFont(std::vector<AssetImage> &images);

// The boot sound bank: the effects bank of sound_bank_builder.h.
AssetBytes AssetBuildSoundBankHeader(void);
AssetBytes AssetBuildSoundBankBody(void);

// A car runtime pack: the 352-byte specification (car_spec_builder.h's
// disc car, one a player can drive), an engine bank header, a
// 892-byte parameter table, the bank body and a one-image chain.
struct AssetCarRuntimeLayout {
    uint32_t offsets[5];
};
AssetBytes AssetBuildCarRuntimePack(AssetCarRuntimeLayout *layout = nullptr);

// The front end's containers.
// Music select: offsets of the bank header, the song and the bank body; the
// song is a 60 Hz piece of 24 sequencer ticks.
AssetBytes AssetBuildMusicSelectPack(void);
// The music select's bank header: one program of one tone.
AssetBytes AssetBuildMusicSelectBankHeader(void);
// Car select: model bank, 42,240 bytes of team-logo samples, course models,
// image chain.
AssetBytes AssetBuildCarSelectContainer(void);
// Option screen (front_option_screen.cpp): model bank, then an image chain.
// The bank holds the controller models (pad, twist halves, button sets),
// each one flat quad of a colour of its own; models 0..5 of them.
enum { kAssetOptionModelCount = 5 };
struct AssetOptionSheetPiece {
    const char *name;
    uint16_t x, y, width, height; // video memory, halfwords
    uint16_t clut;                // the CLUT word
    uint16_t index;               // the palette index its texels hold
    uint16_t colour;              // 15-bit colour, red in the low bits
};
extern const AssetOptionSheetPiece kAssetOptionSheetPieces[];
extern const int kAssetOptionSheetPieceCount;
AssetBytes AssetBuildOptionScreenContainer(int32_t models = kAssetOptionModelCount);
// The music select bar's image (behind the option screen's pieces in its
// container): 4-bit texels whose value names the row, 12..14 the three
// buttons, 11 the shuffle banner, 1..10 the titles of entries 0..9.
enum {
    kAssetBgmSelectFirstTitleValue = 1,
    kAssetBgmSelectBannerValue = 11,
    kAssetBgmSelectButtonValue = 12,
};
AssetImage AssetBuildBgmSelectImage(void);
// The texel value at (texel, row) of that image.
uint16_t AssetBgmSelectRowValue(int32_t row, int32_t texel);
// Race voice: header size, header offset, body offset, bank header, body.
AssetBytes AssetBuildRaceVoiceContainer(void);

// What an archive entry of the game holds, by its number (0..134), and an
// asset of that kind. A track runtime pack is its course's oval.
const char *AssetArchiveEntryKind(int32_t number);
AssetBytes AssetBuildArchiveEntry(int32_t number);

// The disc courses 0..3 (asset_course.cpp): every class's runtime pack of
// course k holds the oval of TrackOvalRivalRaceSpec with its rivals' race
// data under the day that holds (daySky), turning left (turn 0) on even
// courses and right (turn 1) on odd ones.
// Each direction is built once, on first use; course & 1 picks it.
enum { kAssetDiscCourses = 4 };
struct TrackOvalBuilt;
const TrackOvalBuilt &AssetCourseOval(int32_t course);
// The disc course 0..3 whose texture or runtime pack an archive entry is, by
// the loader's course rule over every class; -1 for any other entry.
int32_t AssetArchiveEntryCourse(int32_t number);

// Gives the test-disc builder an asset for every archive entry that has a
// builder (the rest keep their placeholder bytes) and the manifest the road
// of each disc course.
struct DiscBuilderOptions;
void AssetBuilderFillDiscArchive(DiscBuilderOptions *options);

// The round-screen and grand-prix images (asset_round_images.cpp), entries
// 74..85: on texture page (576, 0), 4-bit, each piece a flat area of one
// palette index (texel holds it four times), its palette at its CLUT word.
struct AssetRoundPiece {
    const char *name;
    uint16_t u, v, width, height; // texels on the page
    uint16_t texel;
    uint16_t clut;
};
extern const AssetRoundPiece kAssetRoundPieces[];
extern const int kAssetRoundPieceCount;
AssetBytes AssetBuildRoundImage(int32_t number);
// Every car runtime pack (the race load's entries) cut to 8 bytes, so the
// race load fails validation.
void AssetBuilderBreakRaceEntries(DiscBuilderOptions *options);
