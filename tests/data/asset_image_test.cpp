// Image entries, image chains and texture packs: a minimal asset from the
// builder, then one field changed at a time at the limits of each rule, with
// the verdict worked out by hand from the layout; and what the installers
// send to the GPU library, in order.
#include "data/asset_install.h"
#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/track/track_texture_swap.h"
#include "render/game_render_world.h"
#include "tests/data/asset_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using assettest::AssetTest;
using assettest::ExpectVerdicts;
using assettest::FieldCase;
using assettest::GpuLog;
using assettest::GpuLogText;

// A palette of 16 x 1 at (0, 480) and a 4 x 2 picture at (640, 0):
// flags at 4, palette block at 8 (length 44: header 12 + 32 bytes), picture
// block at 52 (length at 52, x 56, y 58, width 60, height 62, 16 bytes of
// pixels from 64); 80 bytes.
static AssetBytes PaletteEntry(void)
{
    AssetImage image;
    image.palette = true;
    return AssetBuildImageEntry(image);
}

TEST_F(AssetTest, ImageEntryFieldsAtTheirLimits)
{
    const AssetBytes entry = PaletteEntry();
    ASSERT_EQ(entry.size(), 80u);
    ASSERT_TRUE(IsValidImageEntry(entry.data(), entry.size()));
    const FieldCase cases[] = {
        {"magic is not read", 0, 4, 0xDEADBEEF, 1},
        // Without the palette bit the palette block is read as the picture:
        // 16 x 1 at (0, 480) with 60 bytes after its header.
        {"palette bit clear", 4, 4, 0, 1},
        {"palette length below its header", 8, 4, 8, 0},
        {"palette length not a multiple of 4", 8, 4, 46, 0},
        {"palette length too short for its colours", 8, 4, 40, 0},
        {"palette length leaves no picture header", 8, 4, 72, 0},
        {"palette length past the entry", 8, 4, 0x7FFFFFFC, 0},
        {"palette ends at x 1024", 12, 2, 1008, 1},
        {"palette ends past x 1024", 12, 2, 1009, 0},
        {"palette ends at y 512", 14, 2, 511, 1},
        {"palette ends past y 512", 14, 2, 512, 0},
        {"palette width 0", 16, 2, 0, 1},
        {"palette width 0 anywhere", 16, 2, 0, 1},
        {"palette wider than its colours", 16, 2, 17, 0},
        {"palette height 0", 18, 2, 0, 1},
        {"palette taller than its colours", 18, 2, 2, 0},
        {"picture length is not read", 52, 4, 0xFFFFFFFF, 1},
        {"picture ends at x 1024", 56, 2, 1020, 1},
        {"picture ends past x 1024", 56, 2, 1021, 0},
        {"picture ends at y 512", 58, 2, 510, 1},
        {"picture ends past y 512", 58, 2, 511, 0},
        {"picture width 0", 60, 2, 0, 1},
        {"picture wider than its pixels", 60, 2, 5, 0},
        {"picture height 0", 62, 2, 0, 1},
        {"picture taller than its pixels", 62, 2, 3, 0},
    };
    ExpectVerdicts(entry, cases, IsValidImageEntry, UploadImageEntry);
    EXPECT_FALSE(IsValidImageEntry(entry.data(), 79)) << "one byte short of the picture";
    EXPECT_FALSE(IsValidImageEntry(nullptr, 80));
}

TEST_F(AssetTest, ImageEntryRectangleEndsExactlyAtTheRightEdge)
{
    AssetImage image;
    image.x = 1000;
    image.width = 24;
    image.height = 2; // 96 bytes of pixels: room for width 25 at height 1
    AssetBytes entry = AssetBuildImageEntry(image);
    EXPECT_TRUE(IsValidImageEntry(entry.data(), entry.size()));
    LeWrite16(entry.data() + 18, 1);
    EXPECT_TRUE(IsValidImageEntry(entry.data(), entry.size())) << "24 wide at 1000";
    LeWrite16(entry.data() + 16, 25);
    EXPECT_FALSE(IsValidImageEntry(entry.data(), entry.size())) << "25 wide at 1000";
}

TEST_F(AssetTest, SmallestImageEntries)
{
    // 20 bytes: flags without a palette and an empty picture header.
    AssetBytes entry(20, 0);
    EXPECT_TRUE(IsValidImageEntry(entry.data(), 20));
    EXPECT_FALSE(IsValidImageEntry(entry.data(), 19));
    LeWrite16(entry.data() + 16, 1); // width 1, height 0 at (0, 0)
    EXPECT_TRUE(IsValidImageEntry(entry.data(), 20));
    LeWrite16(entry.data() + 18, 1); // 1 x 1 needs 2 bytes more
    EXPECT_FALSE(IsValidImageEntry(entry.data(), 20));
}

TEST_F(AssetTest, ImageEntryUploadsPaletteThenPictureEachWithDrawSync)
{
    const AssetBytes entry = PaletteEntry();
    ASSERT_TRUE(UploadImageEntry(entry.data(), entry.size()));
    EXPECT_EQ(GpuLogText(), "L 0 480 16 1\nD\nL 640 0 4 2\nD\n");
    ASSERT_EQ(GpuLog().size(), 4u);
    EXPECT_EQ(GpuLog()[0].pixels, entry.data() + 20);
    EXPECT_EQ(GpuLog()[2].pixels, entry.data() + 64);
    EXPECT_EQ(GpuLog()[2].loaded[0], LeRead16(entry.data() + 64));
    EXPECT_EQ(GpuLog()[2].loaded[7], LeRead16(entry.data() + 78));
}

TEST_F(AssetTest, EmptyBlocksAreNotUploaded)
{
    AssetBytes entry = PaletteEntry();
    LeWrite16(entry.data() + 16, 0); // palette width 0
    LeWrite16(entry.data() + 62, 0); // picture height 0
    ASSERT_TRUE(UploadImageEntry(entry.data(), entry.size()));
    EXPECT_EQ(GpuLogText(), "");
}

// A chain of one 36-byte entry: unread word, length 36 at 4, the entry from
// 8, a zero length at 44; 48 bytes.
TEST_F(AssetTest, ImageChainRecordLengths)
{
    const AssetBytes chain = AssetBuildImageAsset({AssetImage{}});
    ASSERT_EQ(chain.size(), 48u);
    ASSERT_TRUE(IsValidImageAsset(chain.data(), chain.size()));
    const FieldCase cases[] = {
        {"unread first word", 0, 4, 0xFFFFFFFF, 1},
        {"length 0 ends the chain at once", 4, 4, 0, 1},
        {"negative length ends the chain at once", 4, 4, 0xFFFFFFFF, 1},
        {"length 18 below an entry", 4, 4, 18, 0},
        {"length 22 not a multiple of 4", 4, 4, 22, 0},
        {"length 32 too short for the pixels", 4, 4, 32, 0},
        {"length 40 leaves no next length", 4, 4, 40, 0},
        {"length past the asset", 4, 4, 0x7FFFFFF0, 0},
        {"next length not zero runs off the end", 44, 4, 20, 0},
        {"next length negative ends the chain", 44, 4, 0x80000000, 1},
    };
    ExpectVerdicts(chain, cases, IsValidImageAsset, UploadImageAsset);
    EXPECT_FALSE(IsValidImageAsset(chain.data(), 47)) << "the ending length cut short";
}

TEST_F(AssetTest, EightByteChainIsEmptyAndSevenIsInvalid)
{
    const uint8_t bytes[8] = {};
    EXPECT_TRUE(UploadImageAsset(bytes, 8));
    EXPECT_EQ(GpuLogText(), "");
    EXPECT_FALSE(IsValidImageAsset(bytes, 7));
    EXPECT_FALSE(UploadImageAsset(bytes, 7));
}

TEST_F(AssetTest, ChainUploadsInOrderAndNothingWhenALaterRecordIsBad)
{
    AssetImage first;
    first.palette = true;
    AssetImage second;
    second.x = 100;
    second.y = 200;
    AssetBytes chain = AssetBuildImageAsset({first, second});
    ASSERT_TRUE(UploadImageAsset(chain.data(), chain.size()));
    EXPECT_EQ(GpuLogText(), "L 0 480 16 1\nD\nL 640 0 4 2\nD\nL 100 200 4 2\nD\n");

    GpuLog().clear();
    // The second record's picture width (length at 88, entry from 92, its
    // picture block at 100, width at 108) made too wide for its pixels.
    LeWrite16(chain.data() + 108, 9);
    EXPECT_FALSE(UploadImageAsset(chain.data(), chain.size()));
    EXPECT_EQ(GpuLogText(), "");
}

// The round-screen and grand-prix images: each course name row and place
// sprite reaches its own rectangle of page (576, 0) (u / 4 halfwords to the
// right, 4-bit), every texel of it the piece's own, with its palette at the
// CLUT word the screens draw it with.
TEST_F(AssetTest, RoundImagesPutEachPieceOnItsPage)
{
    for (int32_t number : {74, 79, 85}) {
        const AssetBytes asset = AssetBuildRoundImage(number);
        ASSERT_TRUE(IsValidImageAsset(asset.data(), asset.size())) << number;
        GpuLog().clear();
        ASSERT_TRUE(UploadImageAsset(asset.data(), asset.size())) << number;
        std::vector<uint16_t> texels;
        for (int i = 0; i < kAssetRoundPieceCount; i++) {
            const AssetRoundPiece &piece = kAssetRoundPieces[i];
            texels.push_back(piece.texel);
            const int16_t x = (int16_t)(576 + piece.u / 4);
            const int16_t paletteX = (int16_t)((piece.clut & 63) * 16);
            const int16_t paletteY = (int16_t)(piece.clut >> 6);
            bool picture = false, palette = false;
            for (const assettest::GpuCall &call : GpuLog()) {
                if (call.op != 'L') {
                    continue;
                }
                if (call.rect.x == x && call.rect.y == (int16_t)piece.v && call.rect.w == piece.width / 4 &&
                    call.rect.h == piece.height) {
                    picture = !call.loaded.empty() &&
                              std::all_of(call.loaded.begin(), call.loaded.end(),
                                          [&](uint16_t t) { return t == piece.texel; });
                }
                palette = palette || (call.rect.x == paletteX && call.rect.y == paletteY && call.rect.w == 16);
            }
            EXPECT_TRUE(picture) << number << " " << piece.name;
            EXPECT_TRUE(palette) << number << " " << piece.name;
        }
        std::sort(texels.begin(), texels.end());
        EXPECT_EQ(std::unique(texels.begin(), texels.end()), texels.end()) << "each piece its own texel";
    }
    // The course rows the round screen reads: v = 156 + 12 x course.
    for (int course = 0; course < 4; course++) {
        EXPECT_EQ(kAssetRoundPieces[course].v, 156 + 12 * course);
        EXPECT_EQ(kAssetRoundPieces[course].width, 132);
    }
}

TEST_F(AssetTest, LoadBufferImageUsesTheRememberedSize)
{
    const AssetBytes chain = AssetBuildImageAsset({AssetImage{}});
    memcpy(g_LoadBuffer, chain.data(), chain.size());
    g_LoadBufferImageSize = chain.size();
    EXPECT_TRUE(UploadLoadBufferImage());
    EXPECT_EQ(GpuLogText(), "L 640 0 4 2\nD\n");
    GpuLog().clear();
    g_LoadBufferImageSize = 7;
    EXPECT_FALSE(UploadLoadBufferImage());
    g_LoadBufferImageSize = sizeof(g_LoadBuffer) + 1;
    EXPECT_FALSE(UploadLoadBufferImage());
    EXPECT_EQ(GpuLogText(), "");
    g_LoadBufferImageSize = 0;
}

// The builder's pack: offsets 20, 68, 116, 196 and 0x38000; blocks 0, 1, 3
// and 4 are one-image chains of 48 bytes, block 2 an 80-byte entry.
class TexturePackTest : public AssetTest {
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        pack = AssetBuildTexturePack(&layout);
    }
    AssetBytes pack;
    AssetTexturePackLayout layout;
};

TEST_F(TexturePackTest, BuilderLayout)
{
    const uint32_t expected[5] = {20, 68, 116, 196, 0x38000};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(layout.offsets[i], expected[i]);
    }
    EXPECT_EQ(pack.size(), 0x38000u + 48);
}

TEST_F(TexturePackTest, HeaderRules)
{
    const FieldCase cases[] = {
        {"first block inside the header", 0, 4, 16, 0},
        {"first block at 19", 0, 4, 19, 0},
        {"blocks out of order", 4, 4, 20, 0},
        {"negative offset", 8, 4, 0xFFFFFF00, 0},
        {"block 4 below the texture area", 16, 4, 0x37FFC, 0},
        {"block 4 at the end", 16, 4, 0x38000 + 48, 0},
        {"block 4 past the end", 16, 4, 0x7FFFFFFF, 0},
    };
    ExpectVerdicts(pack, cases, IsValidTexturePack, InstallTrackTextureAssetPack);
    EXPECT_TRUE(IsValidTexturePack(pack.data(), pack.size()));
    // Exactly 0x38000 bytes: block 4 would have to start at the end.
    AssetBytes short_pack(pack.begin(), pack.begin() + 0x38000);
    LeWrite32(short_pack.data() + 16, 0x37FFC);
    EXPECT_FALSE(IsValidTexturePack(short_pack.data(), short_pack.size()));
    // Block 2 is read as one entry: its palette length sits at 116 + 8.
    AssetBytes entry = pack;
    LeWrite32(entry.data() + 116 + 8, 0);
    EXPECT_FALSE(IsValidTexturePack(entry.data(), entry.size()));
}

TEST_F(TexturePackTest, TrackPackUploadsReadsBackAndBecomesTheShadow)
{
    const uint64_t revision = TrackAssetIdentityRevision();
    g_TeamLogoClut[0] = 0x1234;
    g_TeamLogoClut[1] = 0x4321;
    ASSERT_TRUE(InstallTrackTextureAssetPack(pack.data(), pack.size()));
    EXPECT_EQ(GpuLogText(), "L 576 256 4 2\nD\n"
                            "L 700 256 4 2\nD\n"
                            "L 576 500 16 1\nD\nL 600 300 4 2\nD\n"
                            "L 800 400 4 2\nD\n"
                            "L 80 485 16 1\n"
                            "S 576 256 448 256\nD\n"
                            "L 960 0 4 2\nD\n");
    // The team logo palette goes up with entry 0 at 0x8000, which is put
    // back to 0 afterwards.
    const assettest::GpuCall &clut = GpuLog()[10];
    ASSERT_EQ(clut.loaded.size(), 16u);
    EXPECT_EQ(clut.loaded[0], 0x8000);
    EXPECT_EQ(clut.loaded[1], 0x4321);
    EXPECT_EQ(g_TeamLogoClut[0], 0);
    EXPECT_EQ(GpuLog()[11].pixels, pack.data());
    EXPECT_EQ(g_TrackTextureShadow, pack.data());
    EXPECT_EQ(g_AssetLoadCursor, pack.data() + 0x38000);
    EXPECT_EQ(TrackAssetIdentityRevision(), revision + 1);
    for (int row = 0; row < kTrackTextureRows; row++) {
        ASSERT_EQ(g_TrackTextureShadowPage[row], 1) << row;
    }
}

TEST_F(TexturePackTest, SecondSeriesMovesTheLogoPaletteRow)
{
    g_GrandPrixSeries = 1;
    ASSERT_TRUE(InstallTrackTextureAssetPack(pack.data(), pack.size()));
    EXPECT_NE(GpuLogText().find("L 80 485 16 1\nM 1008 236 16 1 -> 1008 226\nS 576 256 448 256\nD\n"),
              std::string::npos)
        << GpuLogText();
}

TEST_F(TexturePackTest, RejectedTrackPackClearsShadowAndCursorOnly)
{
    uint8_t somewhere[4];
    g_TrackTextureShadow = somewhere;
    g_AssetLoadCursor = somewhere;
    const uint64_t revision = TrackAssetIdentityRevision();
    LeWrite32(pack.data() + 16, 0x37FFC);
    EXPECT_FALSE(InstallTrackTextureAssetPack(pack.data(), pack.size()));
    EXPECT_EQ(g_TrackTextureShadow, nullptr);
    EXPECT_EQ(g_AssetLoadCursor, nullptr);
    EXPECT_EQ(TrackAssetIdentityRevision(), revision);
    EXPECT_EQ(GpuLogText(), "");
}

TEST_F(TexturePackTest, PreviewPackUploadsAllFiveBlocksAndNothingElse)
{
    uint8_t somewhere[4];
    g_AssetLoadCursor = somewhere;
    ASSERT_TRUE(InstallTrackPreviewTexturePack(pack.data(), pack.size()));
    EXPECT_EQ(GpuLogText(), "L 576 256 4 2\nD\nL 700 256 4 2\nD\nL 576 500 16 1\nD\nL 600 300 4 2\nD\n"
                            "L 800 400 4 2\nD\nL 960 0 4 2\nD\n");
    EXPECT_EQ(g_AssetLoadCursor, somewhere);
    EXPECT_EQ(g_TrackTextureShadow, nullptr);
    GpuLog().clear();
    EXPECT_FALSE(InstallTrackPreviewTexturePack(pack.data(), 0x38000));
    EXPECT_EQ(GpuLogText(), "");
}

} // namespace
