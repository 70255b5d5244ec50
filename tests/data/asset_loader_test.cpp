// The asset-load transactions on the asset builder's disc: request and
// collection rules, each request type's steps frame by frame with what they
// upload and install, the publication table, the generation, the course
// values and mod overrides.
#include "game/data/menu_sprites.h"
#include "tests/data/asset_loader_fixture.h"
#include "tools/asset_builder/showroom_builder.h"

namespace {

using assettest::AssetLoaderTest;
using assettest::GpuLogText;
using assettest::AssetDisc;

TEST_F(AssetLoaderTest, GenerationWrapsPastTheLargestAndSkipsZero)
{
    // Each row is a generation and the one after it: normally one more, but INT32_MAX wraps to
    // INT32_MIN, and -1 steps over 0 to land on 1, so none of these rows yields 0.
    const struct {
        int32_t from, to;
    } cases[] = {{0, 1}, {5, 6}, {INT32_MAX, INT32_MIN}, {-2, -1}, {-1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(AssetLoadNextGeneration(c.from), c.to) << c.from;
    }
    // Resetting the transaction returns the new generation, which is the successor of the one
    // current just before.
    const int32_t before = AssetLoadTransactionGeneration();
    EXPECT_EQ(ResetAssetLoadTransaction(), AssetLoadNextGeneration(before));
}

TEST_F(AssetLoaderTest, CourseValuesAndTheirPacks)
{
    // Series 0 keeps courses 0..3 and 8..39 as they are. Series 1 adds 4 to courses 0..3, giving
    // 4..7, and adds 32 to courses 8..39, giving 40..71. Courses 4..7 and 40 or more give -1, as
    // do series 2 and a negative series.
    const struct {
        int32_t series, course, value;
    } values[] = {{0, 0, 0}, {0, 3, 3}, {1, 0, 4}, {1, 3, 7}, {0, 8, 8}, {0, 39, 39}, {1, 8, 40}, {1, 39, 71},
                  {0, 4, -1}, {2, 0, -1}, {0, 7, -1}, {0, 40, -1}, {-1, 1, -1}};
    for (const auto &c : values) {
        EXPECT_EQ(AssetCourseValue(c.series, c.course), c.value) << c.series << "," << c.course;
    }
    // Values that differ only by series share a pack: 0 and 4, 3 and 7, 8 and 40, 39 and 71. Rows
    // 39/3 and 71/2 both give 197. A value of 72 or more, a negative value, class 6 and a negative
    // class all give -1.
    const struct {
        int32_t value, classIndex, pack;
    } packs[] = {{0, 0, 87}, {3, 5, 133}, {4, 0, 87}, {7, 5, 133}, {8, 0, 135}, {39, 3, 197}, {40, 0, 135},
                 {71, 2, 197}, {72, 0, -1}, {-1, 0, -1}, {0, 6, -1}, {8, -1, -1}};
    for (const auto &c : packs) {
        EXPECT_EQ(AssetCourseTexturePack(c.value, c.classIndex), c.pack) << c.value << "/" << c.classIndex;
    }
}

TEST_F(AssetLoaderTest, LoadAssetRefusesWhatCannotFit)
{
    OpenDisc();
    // Each refusal returns -1. This covers an index of 199 or -1, a null destination, and a
    // destination outside the load buffer, such as this stack array.
    EXPECT_EQ(LoadAsset(199, g_AssetBase), -1);
    EXPECT_EQ(LoadAsset(-1, g_AssetBase), -1);
    EXPECT_EQ(LoadAsset(0, nullptr), -1);
    uint8_t outside[64];
    EXPECT_EQ(LoadAsset(0, outside), -1);
    EXPECT_EQ(LoadAsset(135, g_AssetBase), -1) << "a custom-course slot without an override";
    // Only 100 bytes remain before the buffer's end, which is less than asset 10 needs.
    EXPECT_EQ(LoadAsset(10, g_LoadBuffer + kLoadBufferBytes - 100), -1) << "no room left";
    EXPECT_EQ(LoadAssetWithin(10, g_AssetBase, 1000), -1) << "the car slot's bound";
    // A successful load returns the entry's size rounded down to a multiple of 4, so a trailing
    // partial word is not counted.
    EXPECT_EQ(LoadAsset(0, g_AssetBase), (int32_t)Size4(AssetBuildArchiveEntry(0)));
}

// Copies the bytes into a string so that WriteFile can store them as a file's contents.
static std::string Text(const AssetBytes &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(AssetLoaderTest, ModOverridesComeFirstAndTheirGeometryIsCompared)
{
    zvtest::TempDir mods;
    zvtest::MakeDirectories(mods.sub("raw"));
    // Asset 10 is replaced by a model built from the unchanged body bank. Asset 12 gets the same
    // model with one byte changed, so only 12 counts as new geometry.
    const AssetBytes repainted = AssetBuildCarModelAsset(AssetBuildCarBodyBank(), 99);
    AssetBytes reshaped = repainted;
    // The body bank starts at byte 40 of the car model asset, as the comparisons in
    // EveryImageFormLoadsTheSame also take it, so this bumps byte 21 inside the bank.
    reshaped[40 + 21]++; // a vertex of the bank
    const AssetBytes track = AssetBuildArchiveEntry(88);
    AssetBytes texture = AssetBuildTexturePack();
    // The folder counts as a mod with its own boot logo.
    zvtest::WriteFile(mods.sub("raw/asset_000.bin"), Text(AssetBuildArchiveEntry(0)));
    zvtest::WriteFile(mods.sub("raw/asset_010.bin"), Text(repainted));
    zvtest::WriteFile(mods.sub("raw/asset_012.bin"), Text(reshaped));
    // Slot 135 is the custom-course slot that LoadAsset refuses when there is no override.
    zvtest::WriteFile(mods.sub("raw/asset_135.bin"), Text(texture));
    zvtest::WriteFile(mods.sub("raw/asset_136.bin"), Text(track));
    // The mods folder is set, and mod assets are restarted with the fixture's region and
    // fingerprint. Both happen before the disc is opened, so InitAssetSystem already sees the
    // overrides.
    Store("mods.directory", mods.path().c_str());
    ModAssetsShutdown();
    ModAssetsSetSource(zvtest::kFixtureRegion, zvtest::kFixtureFingerprint);
    OpenDisc();
    {
        // Whatever is printed while the overrides load is captured, then taken and dropped at the
        // end of the block.
        zvtest::StderrCapture quiet;
        uint8_t *base = g_AssetBase;
        // An override loads at its own exact size, not rounded to a word like a disc entry, and
        // its bytes land unchanged at the base.
        EXPECT_EQ(LoadAsset(10, base), (int32_t)repainted.size());
        EXPECT_EQ(memcmp(base, repainted.data(), repainted.size()), 0);
        EXPECT_EQ(ModAssetWasReplaced(10), 1);
        EXPECT_EQ(ModAssetGeometryChanged(10), 0) << "same bank, new paint";
        EXPECT_EQ(LoadAsset(12, base), (int32_t)reshaped.size());
        EXPECT_EQ(ModAssetGeometryChanged(12), 1);
        EXPECT_EQ(LoadAsset(135, base), (int32_t)texture.size()) << "a custom-course slot filled by a mod";
        EXPECT_EQ(LoadAsset(136, base), (int32_t)track.size());
        EXPECT_EQ(ModAssetGeometryChanged(136), 0) << "compared with the disc's pack 88";
        EXPECT_EQ(LoadAssetWithin(10, base, 0x8000), -1) << "the override does not fit the bound";
        quiet.take();
    }
    // Mod assets are shut down so that no override from this test's folder stays active after it.
    ModAssetsShutdown();
}

TEST_F(AssetLoaderTest, StartUpWithoutADiscReportsOnce)
{
    // With no disc open, start-up prints one line, sets the failure flag and uploads nothing.
    zvtest::StderrCapture capture;
    InitAssetSystem();
    const std::string printed = capture.take();
    EXPECT_EQ(printed, "zorv-port: unable to load the disc archive index\n");
    EXPECT_EQ(g_AssetLoadFailed, 1);
    EXPECT_EQ(GpuLogText(), "");
}

// The front-end image's uploads after its first image: each title piece's
// palette, at the place its CLUT word names, then its picture.
std::string TitlePieceUploads(void)
{
    std::string text;
    for (int i = 0; i < kAssetTitlePieceCount; i++) {
        const AssetTitlePiece &piece = kAssetTitlePieces[i];
        // The low 6 bits of a CLUT word give x in units of 16, and the bits above give the row.
        // For example 0x7F81 gives x (0x7F81 & 63) × 16 = 16 and row 0x7F81 >> 6 = 510. Each
        // upload is logged as an L line (x, y, width, height) followed by a D line.
        text += "L " + std::to_string((piece.clut & 63) * 16) + " " + std::to_string(piece.clut >> 6) + " " +
                std::to_string(piece.clutWidth) + " 1\nD\n";
        text += "L " + std::to_string(piece.x) + " " + std::to_string(piece.y) + " " + std::to_string(piece.width) +
                " " + std::to_string(piece.height) + "\nD\n";
    }
    // Then the showroom's sprites, 4-bit pieces of the page at (896, 256),
    // each with the palette of CLUT index 590 (row 480 + 29, x 16 x 10).
    for (const ShowroomSprite &sprite : g_ShowroomSprites) {
        text += "L 160 509 16 1\nD\n";
        // 4-bit texels pack four to a halfword, so u and the width are divided by 4. A sprite at u
        // 64, v 10 goes to x 896 + 16 = 912, y 266.
        text += "L " + std::to_string(896 + sprite.u / 4) + " " + std::to_string(256 + sprite.v) + " " +
                std::to_string(sprite.width / 4) + " " + std::to_string(sprite.height) + "\nD\n";
    }
    // Then the large font's 49 fixed cells of 8 x 16 texels on the page at
    // (832, 256): glyph g at u 8g (as 8 bits), v 24 + 16 (g / 32), two
    // halfwords wide; the first with the palette 0x7F81 (x 16 x 1, row 510).
    text += "L 16 510 16 1\nD\n";
    for (int g = 0; g < 49; g++) {
        // (8g & 255) wraps u within a 256-texel row. Glyph 33 gets u 8, so x 832 + 2 = 834, and
        // moves to the second row at y 256 + 24 + 16 = 296.
        text += "L " + std::to_string(832 + (8 * g & 255) / 4) + " " + std::to_string(256 + 24 + 16 * (g / 32)) +
                " 2 16\nD\n";
    }
    return text;
}

TEST_F(AssetLoaderTest, BootRunsSixStepsAndMovesTheAssetBase)
{
    OpenDisc();
    EXPECT_EQ(GpuLogText(), "L 512 0 4 2\nD\n") << "the boot logo";
    assettest::GpuLog().clear();
    ASSERT_EQ(RequestBootAssets(), 1);
    // Boot needs six service calls to finish, one for each step.
    EXPECT_EQ(Run(), 6);
    EXPECT_EQ(g_AssetLoadFailed, 0);
    // The uploads, in order: the image at (520, 8), the title pieces, sprites and font, the image
    // at (552, 8), then two S lines and a final D.
    EXPECT_EQ(GpuLogText(), "L 520 8 4 2\nD\n" + TitlePieceUploads() + "L 552 8 4 2\nD\nS 16 480 16 1\nS 656 48 16 64\nD\n");
    EXPECT_EQ(g_Audio.loadedSlots, 1) << "the effects bank in slot 0";
    EXPECT_GE(g_SoundScale.bankIds[0], 0);
    // The asset base ends past three things: the front-end image, the effects bank header and 64
    // more bytes, with each size rounded down to a word.
    const uint64_t image = Size4(AssetBuildArchiveEntry(1));
    EXPECT_EQ(g_LoadBufferImageSize, image);
    EXPECT_EQ(g_AssetBase, g_LoadBuffer + image + Size4(AssetBuildSoundBankHeader()) + 64);
    // A request returns 1 while it starts or runs, 0 when it collects a success, and -1 once after
    // a failure. A further call therefore starts a new transaction.
    EXPECT_EQ(RequestBootAssets(), 0) << "collected";
    EXPECT_EQ(RequestBootAssets(), 1) << "and started again";
}

TEST_F(AssetLoaderTest, EveryImageFormLoadsTheSame)
{
    // Every disc form that DiscForms lists for the asset disc must give the same loads and the
    // same upload log.
    for (const zvtest::DiscForm &form : zvtest::DiscForms(AssetDisc())) {
        SCOPED_TRACE(form.name);
        // All loader, disc, install and log state is reset for each form, so the boot logo upload
        // appears again at the head of the log.
        HostCloseDiscImage();
        Tesk_CdResetForTests();
        ResetLoader();
        assettest::ResetInstallations();
        assettest::GpuLog().clear();
        OpenDisc(form.path);
        ASSERT_EQ(RequestRunCollect(RequestBootAssets), 0);
        ASSERT_EQ(RequestRunCollect(RequestSelectBgmAssets), 0);
        g_CarTable = &table;
        // Car 5 at tune-up stage 0 takes variant 18, whose archive entry is 10 + 2 × 18 = 46.
        g_PlayerCarIndex = 5;
        ASSERT_EQ(RequestRunCollect(RequestCarSelectAssets), 0);
        EXPECT_EQ(g_CarModelSlotAssetIndex[0], 18);
        const AssetBytes car = AssetBuildArchiveEntry(10 + 2 * 18);
        // The bank, and the image outside its palette area (car 5 takes body
        // colours; the catalog owns header byte 8).
        const uint8_t *loaded = FindSerializedCarModelAsset(g_CarModelSlots[0]);
        ASSERT_NE(loaded, nullptr);
        // The bank follows the 40-byte header, and the image follows the bank.
        const size_t image = 40 + AssetBuildCarBodyBank().size();
        EXPECT_EQ(memcmp(loaded + 40, car.data() + 40, image - 40), 0);
        // Halfwords 14384 to 15416 of the image hold the body colours, which are rewritten for car
        // 5. Only the bytes before and after them are compared with the disc's entry.
        const size_t paint = image + 2 * 14384, paintEnd = image + 2 * 15417; // image words 14384 .. 15416
        EXPECT_EQ(memcmp(loaded + image, car.data() + image, paint - image), 0);
        EXPECT_EQ(memcmp(loaded + paintEnd, car.data() + paintEnd, car.size() - paintEnd), 0);
        // The final upload at (640, 256) is the car-select image.
        EXPECT_EQ(GpuLogText(), "L 512 0 4 2\nD\nL 520 8 4 2\nD\n" + TitlePieceUploads() +
                                    "L 552 8 4 2\nD\nS 16 480 16 1\nS 656 48 16 64\nD\nL 640 256 4 2\nD\n");
    }
}

TEST_F(AssetLoaderTest, ABadArchiveEntryIsReportedOnceAndNothingLoads)
{
    zvtest::TempDir directory;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    options.audioTracks.clear();
    // Entry 40 is written bad, so the archive index as a whole fails to load at start-up.
    options.archiveBadEntry = 40;
    AssetBuilderFillDiscArchive(&options);
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, directory.sub("bad"), &disc));
    ASSERT_EQ(HostOpenDiscImage(disc.cuePath.c_str()), 1);
    zvtest::StderrCapture capture;
    InitAssetSystem();
    // The boot request still starts, but it ends failed. The next request reports -1, and nothing
    // reaches the GPU.
    EXPECT_EQ(RequestBootAssets(), 1);
    Run();
    const std::string printed = capture.take();
    EXPECT_EQ(printed, "zorv-port: unable to load the disc archive index\n");
    EXPECT_EQ(AssetLoadHasFailed(), 1);
    EXPECT_EQ(RequestBootAssets(), -1);
    EXPECT_EQ(GpuLogText(), "");
}

TEST_F(AssetLoaderTest, RequestsWhileRunningAndAfterAFailure)
{
    OpenDisc();
    ASSERT_EQ(RequestBootAssets(), 1);
    // After one service step the boot is still running. A second request returns 1 without taking
    // over the type, a restart returns 0, and RequestCarModel returns 0.
    ServiceAssetLoad();
    EXPECT_EQ(RequestSaveScreenAssets(), 1) << "busy";
    EXPECT_EQ(g_AssetRequestType, kAssetRequestBoot);
    EXPECT_EQ(RestartAssetLoad(kAssetRequestSaveScreen, 1, 0), 0) << "refused";
    EXPECT_EQ(RequestCarModel(1), 0);
    Run();

    // A save screen with no room at the asset base fails.
    g_AssetBase = g_LoadBuffer + kLoadBufferBytes - 8;
    EXPECT_EQ(RequestSaveScreenAssets(), 1);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(AssetLoadHasFailed(), 1);
    EXPECT_EQ(AssetLoadCompletedSuccessfully(), 0);
    // A failed transaction leaves no result under its generation.
    EXPECT_EQ(AssetLoadTransactionCurrentResult(AssetLoadTransactionGeneration()), nullptr);
    // The failure is reported once with -1. The following request starts afresh and clears the
    // failure flag.
    EXPECT_EQ(RequestSaveScreenAssets(), -1);
    EXPECT_EQ(RequestSaveScreenAssets(), 1) << "a new transaction";
    EXPECT_EQ(AssetLoadHasFailed(), 0);
    ResetAssetLoader();
    EXPECT_EQ(g_AssetLoadState, 0);
    EXPECT_EQ(g_AssetRequestType, 0);

    // An unknown request type resets the loader and fails.
    g_AssetRequestType = 14;
    g_AssetLoadState = 1;
    ServiceAssetLoad();
    EXPECT_EQ(g_AssetLoadState, 0);
    EXPECT_EQ(g_AssetRequestType, 0);
    EXPECT_EQ(AssetLoadHasFailed(), 1);
}

// Each type's published blocks, from registers set by hand as a finished
// transaction of that type left them: B base, I image, K block, K2 block 2,
// S sub-block.
TEST_F(AssetLoaderTest, PublicationTable)
{
    // Each register gets its own pointer and size, so each published entry shows which register
    // fed it.
    uint8_t *base = AssetMemoryArea();
    const AssetBlockRef B = {base, 0x100}, I = {base + 0x100, 11}, K = {base + 0x200, 22}, K2 = {base + 0x300, 33},
                        S = {base + 0x400, 44}, none = {nullptr, 0};
    const struct {
        int32_t type;
        AssetBlockRef published[4];
    } cases[] = {
        {1, {none, none, none, none}}, {2, {I, none, none, none}}, {3, {B, K, K2, S}},
        {4, {I, none, none, none}},    {5, {none, none, none, none}}, {6, {none, none, none, none}},
        {7, {I, none, none, none}},    {8, {I, K2, S, none}},       {9, {B, K, S, none}},
        {10, {none, none, none, none}}, {11, {B, K, S, none}},     {12, {B, K, S, none}},
        {13, {none, none, none, none}},
    };
    for (const auto &c : cases) {
        ResetAssetLoader();
        g_AssetBase = base;
        g_ImageBlockBuffer = I.pointer;
        g_ImageBlockSize = I.size;
        g_AssetBlockPtr = K.pointer;
        g_AssetBlockSize = K.size;
        g_AssetBlockPtr2 = K2.pointer;
        g_AssetBlock2Size = K2.size;
        g_AssetSubBlockPtr = S.pointer;
        g_AssetSubBlockSize = S.size;
        // The restart is accepted, and the state is then marked finished by hand, so completion
        // publishes the registers without any load.
        ASSERT_EQ(RestartAssetLoad(c.type, 1, 0), 1);
        const int32_t generation = AssetLoadTransactionGeneration();
        g_AssetLoadState = 0; // finished
        ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
        const AssetLoadTransaction *t = AssetLoadTransactionResult(c.type, generation);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->completed, 1);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(t->published[i].pointer, c.published[i].pointer) << c.type << "[" << i << "]";
            EXPECT_EQ(t->published[i].size, c.published[i].size) << c.type << "[" << i << "]";
        }
        // raw[0] holds the base together with the image block's offset from it, here base + 0x100
        // gives 0x100.
        EXPECT_EQ(t->raw[0].pointer, base);
        EXPECT_EQ(t->raw[0].size, 0x100u) << "the image block's offset from the base";
        // A later change of the registers does not reach a published result.
        g_ImageBlockSize = 999;
        EXPECT_EQ(AssetLoadCompletedSuccessfully(), 1);
        EXPECT_EQ(t->raw[1].size, 11u);
    }
    // An image block at or before the base, or none, has offset 0; a null
    // pointer has size 0.
    ResetAssetLoader();
    // The image block sits at the base, giving offset 0. The sub-block pointer is null with a size
    // register of 7, and type 3 publishes it as its fourth entry.
    g_ImageBlockBuffer = base;
    g_AssetSubBlockPtr = nullptr;
    g_AssetSubBlockSize = 7;
    ASSERT_EQ(RestartAssetLoad(3, 1, 0), 1);
    g_AssetLoadState = 0;
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    const AssetLoadTransaction *t = AssetLoadTransactionCurrentResult(AssetLoadTransactionGeneration());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->raw[0].size, 0u);
    EXPECT_EQ(t->published[3].pointer, nullptr);
    EXPECT_EQ(t->published[3].size, 0u);
}

TEST_F(AssetLoaderTest, NothingRanCountsAsSuccessWithoutResults)
{
    // When no transaction was ever started, the loader counts as succeeded but has no result under
    // the current generation.
    const int32_t generation = AssetLoadTransactionGeneration();
    EXPECT_EQ(AssetLoadCompletedSuccessfully(), 1);
    EXPECT_EQ(AssetLoadTransactionCurrentResult(generation), nullptr);
}

TEST_F(AssetLoaderTest, ScreenRequestsResetTheCdMusicAndOthersDoNot)
{
    Boot();
    const struct {
        const char *name;
        int (*request)(void);
        int resets;
    } cases[] = {
        {"save screen", RequestSaveScreenAssets, 1},   {"music select", RequestSelectBgmAssets, 1},
        {"option screen", RequestOptionScreenAssets, 1}, {"grand-prix screen", RequestRaceStart, 1},
        {"course textures", RequestCourseTextureAssets, 0},
    };
    for (const auto &c : cases) {
        // These CD values get changed by a resetting request. A reset leaves current track 2,
        // requested track -1 and play request -1.
        g_Cd.currentTrack = 9;
        g_Cd.requestedTrack = 3;
        g_Cd.playRequest = 1;
        ASSERT_EQ(c.request(), 1) << c.name;
        EXPECT_EQ(g_Cd.currentTrack, c.resets ? 2 : 9) << c.name;
        EXPECT_EQ(g_Cd.requestedTrack, c.resets ? -1 : 3) << c.name;
        EXPECT_EQ(g_Cd.playRequest, c.resets ? -1 : 1) << c.name;
        // The loader is reset so that the next case's request starts instead of finding the loader
        // busy.
        ResetAssetLoader();
    }
}

TEST_F(AssetLoaderTest, GrandPrixScreenOfClassAndSeries)
{
    Boot();
    uint8_t *image = g_AssetBase + 4096;
    const struct {
        int32_t series, classIndex, asset;
    } cases[] = {{0, 0, 74}, {0, 5, 79}, {1, 0, 80}, {1, 5, 85}, {2, 0, -1}, {0, 6, -1}, {-1, 0, -1}};
    for (const auto &c : cases) {
        g_GrandPrixSeries = (int16_t)c.series;
        g_GrandPrixClass = c.classIndex;
        // The image loads where the image block pointer points, which is set before each request
        // to 4096 bytes past the asset base.
        g_ImageBlockBuffer = image;
        ASSERT_EQ(RequestRaceStart(), 1);
        EXPECT_EQ(Run(), 1);
        if (c.asset < 0) {
            EXPECT_EQ(AssetLoadHasFailed(), 1) << c.series << "/" << c.classIndex;
        } else {
            const AssetBytes expected = AssetBuildArchiveEntry(c.asset);
            EXPECT_EQ(g_ImageBlockSize, Size4(expected));
            EXPECT_EQ(memcmp(image, expected.data(), (size_t)Size4(expected)), 0) << c.asset;
        }
        // The reset clears the failed or finished state before the next case's request.
        ResetAssetLoader();
    }
}

TEST_F(AssetLoaderTest, SaveScreenPublishesItsImage)
{
    Boot();
    ASSERT_EQ(RequestSaveScreenAssets(), 1);
    const int32_t generation = AssetLoadTransactionGeneration();
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    const AssetLoadTransaction *result = AssetLoadTransactionResult(kAssetRequestSaveScreen, generation);
    ASSERT_NE(result, nullptr);
    // The save screen image is archive entry 6. It loads at the asset base, is rounded to a word
    // and is published as entry 0 only.
    EXPECT_EQ(result->published[0].pointer, g_AssetBase);
    EXPECT_EQ(result->published[0].size, Size4(AssetBuildArchiveEntry(6)));
    EXPECT_EQ(result->published[1].pointer, nullptr);
    // Results are looked up by type and generation, so the wrong type or the next generation finds
    // nothing.
    EXPECT_EQ(AssetLoadTransactionResult(kAssetRequestMusicSelect, generation), nullptr);
    EXPECT_EQ(AssetLoadTransactionResult(kAssetRequestSaveScreen, generation + 1), nullptr);
}

TEST_F(AssetLoaderTest, MusicSelectThenCarSelectAtItsSubBlock)
{
    Boot();
    ASSERT_EQ(RequestSelectBgmAssets(), 1);
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    const AssetLoadTransaction *music =
        AssetLoadTransactionResult(kAssetRequestMusicSelect, AssetLoadTransactionGeneration());
    ASSERT_NE(music, nullptr);
    const uint64_t header = AssetBuildMusicSelectBankHeader().size();
    // The music pack's bank header is published 12 bytes into the base as entry 1. Its sub-block,
    // entry 3, is where the car-select container goes.
    EXPECT_EQ(music->published[1].pointer, g_AssetBase + 12);
    EXPECT_EQ(music->published[1].size, header);
    uint8_t *body = music->published[3].pointer;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(RequestSelectBgmAssets(), 0);

    g_PlayerCarIndex = 2;
    table.cars[2].tuneUpStage = 1; // variant 7 + 1
    ASSERT_EQ(RequestCarSelectAssets(), 1);
    // Car select takes three steps and uploads only its own image.
    EXPECT_EQ(Run(), 3);
    ASSERT_EQ(g_AssetLoadFailed, 0);
    EXPECT_EQ(GpuLogText(), "L 640 256 4 2\nD\n") << "the car-select image; the car image is not uploaded";
    EXPECT_EQ(g_ModelBanks[kModelBankSlotCarSelect].count, 6) << "the turntable base at 5";
    EXPECT_EQ(g_CourseModelCount, 4);
    ASSERT_NE(g_CarModelSlots[0], nullptr);
    EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[0]);
    EXPECT_EQ(g_CarModelSlotAssetIndex[0], 8);
    EXPECT_EQ(g_ModelBanks[0].count, 2) << "car slot 0's model bank";
    // Who registered them: the car's asset 10 + 2 × 8; the container is no
    // car or track, its course previews no track's course models.
    EXPECT_EQ(g_ModelBanks[0].owner, 26);
    EXPECT_EQ(g_ModelBanks[kModelBankSlotCarSelect].owner, kModelOwnerFrontEnd);
    EXPECT_EQ(g_CourseModelOwner, kModelOwnerFrontEnd);
    // The container sits at the music pack's sub-block; the car model buffer
    // at its image.
    const AssetBytes container = AssetBuildCarSelectContainer();
    // The container's word at 8 gives the car model buffer's offset, and its word at 0 gives the
    // team logo samples' offset, both counted from the sub-block.
    EXPECT_EQ(g_CarModelBuffer, body + LeRead32(container.data() + 8));
    EXPECT_EQ(g_TeamLogoSampleData, body + LeRead32(container.data()));
    EXPECT_EQ(FindSerializedCarModelAsset(g_CarModelSlots[0]), g_CarModelBuffer);
    EXPECT_EQ(RequestCarSelectAssets(), 0);

    // The next car goes into the other slot; the current one stays.
    EXPECT_EQ(RequestCarModel(-1), 0);
    EXPECT_EQ(RequestCarModel(13), 0);
    ASSERT_EQ(RequestCarModel(1), 1);
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    EXPECT_EQ(g_CarModelSlotAssetIndex[1], 4);
    EXPECT_EQ(g_ModelBanks[1].owner, 18);
    // Slot 1's model lies kCarModelSlotBytes past slot 0's model in the car model buffer.
    EXPECT_EQ(FindSerializedCarModelAsset(g_CarModelSlots[1]), g_CarModelBuffer + kCarModelSlotBytes);
    EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[0]);
    // The upgraded model of car 1 is the next variant, 5, with owner 10 + 2 × 5 = 20.
    ASSERT_EQ(RequestUpgradedCarModel(1), 1);
    Run();
    EXPECT_EQ(g_CarModelSlotAssetIndex[1], 5);
    EXPECT_EQ(g_ModelBanks[1].owner, 20);

    // A car past its last variant fails and leaves slot 1 empty.
    table.cars[12].tuneUpStage = 0;
    ASSERT_EQ(RequestUpgradedCarModel(12), 1);
    Run();
    EXPECT_EQ(AssetLoadHasFailed(), 1);
    EXPECT_NE(g_CarModelSlots[1], nullptr) << "refused before anything was loaded";
    EXPECT_EQ(g_TeamLogoSampleData, body + LeRead32(container.data()))
        << "the car models fill the container's own slots: the samples stay";

    // Any other load may write over the container: the samples go with its
    // start, before a byte is read.
    ASSERT_EQ(RequestOptionScreenAssets(), 1);
    EXPECT_EQ(g_TeamLogoSampleData, nullptr);
}

TEST_F(AssetLoaderTest, OptionScreenSelectsItsModelBank)
{
    Boot();
    ASSERT_EQ(RequestOptionScreenAssets(), 1);
    Run();
    ASSERT_EQ(AssetLoadCompletedSuccessfully(), 1);
    const AssetBytes container = AssetBuildOptionScreenContainer();
    // The container's first word, h, is the offset of its image block. Everything from h to the
    // word-rounded end is the image, published as entry 0.
    const uint32_t h = LeRead32(container.data());
    // The bank's head: 12 bytes, five model offsets, four vertices and four
    // normals of 8 bytes.
    EXPECT_EQ(g_ModelBanks[0].models[0], g_AssetBase + 4 + 96);
    EXPECT_EQ(g_ModelBanks[0].owner, kModelOwnerFrontEnd) << "the controller models are no car";
    EXPECT_EQ(g_ImageBlockBuffer, g_AssetBase + h);
    EXPECT_EQ(g_ImageBlockSize, Size4(container) - h);
    const AssetLoadTransaction *result =
        AssetLoadTransactionResult(kAssetRequestOptionScreen, AssetLoadTransactionGeneration());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->published[0].pointer, g_AssetBase + h);
}

} // namespace
