// The front end's containers: the builder's minimal container with one header
// field changed at a time, verdicts worked out by hand from the layouts.
#include "data/asset_containers.h"
#include "data/le_read.h"
#include "tests/data/asset_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using assettest::FieldCase;

// Each Open helper wraps one opener with the signature ExpectCases needs and throws the filled
// view away, so only the return verdict counts; the const_cast matches the openers' mutable
// pointer parameter.
static int OpenMusic(const uint8_t *bytes, uint64_t size)
{
    MusicSelectPack pack;
    return MusicSelectPackOpen(const_cast<uint8_t *>(bytes), size, &pack);
}

static int OpenCarSelect(const uint8_t *bytes, uint64_t size)
{
    CarSelectContainer container;
    return CarSelectContainerOpen(const_cast<uint8_t *>(bytes), size, &container);
}

static int OpenOption(const uint8_t *bytes, uint64_t size)
{
    OptionScreenContainer container;
    return OptionScreenContainerOpen(const_cast<uint8_t *>(bytes), size, &container);
}

static int OpenVoice(const uint8_t *bytes, uint64_t size)
{
    RaceVoiceContainer voice;
    return RaceVoiceContainerOpen(const_cast<uint8_t *>(bytes), size, &voice);
}

static void ExpectCases(const AssetBytes &asset, const FieldCase *cases, size_t count,
                        int (*open)(const uint8_t *, uint64_t))
{
    // The unmodified asset must open first, so a later mismatch can only come from the one changed
    // field.
    ASSERT_TRUE(open(asset.data(), asset.size()));
    for (size_t i = 0; i < count; i++) {
        // WithField takes the asset by value, so every case starts from the builder's bytes rather
        // than from the previous mutant.
        const AssetBytes mutant = assettest::WithField(asset, cases[i]);
        EXPECT_EQ(open(mutant.data(), mutant.size()), cases[i].valid) << cases[i].name;
    }
}

TEST(AssetContainer, MusicSelectOffsets)
{
    const AssetBytes pack = AssetBuildMusicSelectPack();
    const uint32_t size = (uint32_t)pack.size();
    // These are the builder's song and body offsets, so cases can be placed relative to them; for
    // example, setting the body offset to o1 makes the body start exactly where the song starts.
    const uint32_t o1 = LeRead32(pack.data() + 4), o2 = LeRead32(pack.data() + 8);
    // The header is three 32-bit offsets at 0, 4 and 8, so 12 is the first legal block start. A
    // body at size - 1 holds one byte and is accepted, while a body at size would be empty and is
    // refused.
    const FieldCase cases[] = {
        {"bank header inside the header", 0, 4, 11, 0},
        {"bank header right after the header", 0, 4, 12, 1},
        {"song where the bank header starts", 4, 4, 12, 0},
        {"body where the song starts", 8, 4, o1, 0},
        {"body of one byte", 8, 4, size - 1, 1},
        {"body at the end", 8, 4, size, 0},
        {"negative body", 8, 4, 0xFFFFFFF0, 0},
    };
    ExpectCases(pack, cases, std::size(cases), OpenMusic);
    // The view's pointers must land inside copy's own bytes at 12 and o1, and the sub-block runs
    // from o2 to the end.
    MusicSelectPack view;
    AssetBytes copy = pack;
    ASSERT_TRUE(MusicSelectPackOpen(copy.data(), copy.size(), &view));
    EXPECT_EQ(view.block.bytes, copy.data() + 12);
    EXPECT_EQ(view.block2.bytes, copy.data() + o1);
    EXPECT_EQ(view.subBlock.size, size - o2);
    // Eleven bytes is one short of the 12-byte header.
    EXPECT_FALSE(OpenMusic(pack.data(), 11));
}

// Model bank 12..336 (six models), samples 336..42576, course models
// 42576..42896 (four), image 42896..42944.
TEST(AssetContainer, CarSelectBlocks)
{
    const AssetBytes container = AssetBuildCarSelectContainer();
    ASSERT_EQ(container.size(), 42944u);
    // Header words mark where the samples (336), course models (42576) and image (42896) begin, so
    // 42575 leaves the samples one byte short. The count words at 12 and 42576 are set above the
    // six and four models present, and 42900 is the image chain's first record length.
    const FieldCase cases[] = {
        {"bank of nothing", 0, 4, 12, 0},
        {"bank cut short by its last group", 0, 4, 332, 0},
        {"samples one byte short", 4, 4, 336 + 42239, 0},
        {"course models of nothing", 8, 4, 42576, 0},
        {"no image", 8, 4, 42944, 0},
        {"image past the end", 8, 4, 42948, 0},
        {"model bank count 257", 12, 4, 257, 0},
        {"course model count 5", 42576, 4, 5, 0},
        {"image record length 18", 42900, 4, 18, 0},
    };
    ExpectCases(container, cases, std::size(cases), OpenCarSelect);
}

// Model bank 4..300 (five models of 40 bytes after a 96-byte head), then
// the image chain to the end (the option screen's pieces, then the music
// select bar's image).
TEST(AssetContainer, OptionScreenSplit)
{
    const AssetBytes container = AssetBuildOptionScreenContainer();
    ASSERT_EQ(LeRead32(container.data()), 300u);
    const uint32_t end = (uint32_t)container.size();
    // Word 0 splits the bank from the images. A value of 4 leaves an empty bank, a value of end
    // leaves an empty image chain, and 0x80000000 is refused like any value past end.
    const FieldCase cases[] = {
        {"bank of nothing", 0, 4, 4, 0},
        {"bank of one byte", 0, 4, 5, 1},
        {"no image", 0, 4, end, 1},
        {"past the end", 0, 4, end + 1, 0},
        {"negative", 0, 4, 0x80000000, 0},
    };
    ExpectCases(container, cases, std::size(cases), OpenOption);
    // Three bytes cannot hold the 4-byte split word.
    EXPECT_FALSE(OpenOption(container.data(), 3));
}

TEST(AssetContainer, RaceVoiceHeaderAndBody)
{
    const AssetBytes container = AssetBuildRaceVoiceContainer();
    const uint32_t header = LeRead32(container.data());
    const uint32_t size = (uint32_t)container.size();
    // Word 0 is the header size and word 8 the body offset, which must be exactly 12 + size.
    // Moving either one by 4 breaks that match and is refused.
    const FieldCase cases[] = {
        {"header size negative", 0, 4, 0xFFFFFFFF, 0},
        {"header size not where the body starts", 0, 4, header - 4, 0},
        {"header offset inside the header", 4, 4, 11, 0},
        {"body offset not after the header", 8, 4, 12 + header + 4, 0},
        {"body offset at the end", 8, 4, size, 0},
    };
    ExpectCases(container, cases, std::size(cases), OpenVoice);
    // An empty header with the body right after the container's header.
    AssetBytes empty = container;
    LeWrite32(empty.data(), 0);
    // With size 0, a body offset of 12 satisfies 12 + 0, so the open succeeds.
    LeWrite32(empty.data() + 8, 12);
    EXPECT_TRUE(OpenVoice(empty.data(), empty.size()));

    // No container, or one shorter than its 12-byte header (held in a buffer
    // of exactly that size, so a read past it is caught): refused, and the
    // view keeps what it held.
    std::vector<uint8_t> eleven(container.begin(), container.begin() + 11);
    std::vector<uint8_t> none;
    const struct {
        const char *name;
        uint8_t *bytes;
        uint64_t size;
    } whole[] = {
        {"no container", nullptr, size},
        {"no container, no size", nullptr, 0},
        {"11 bytes", eleven.data(), eleven.size()},
        {"empty", none.data(), 0},
    };
    for (const auto &c : whole) {
        SCOPED_TRACE(c.name);
        RaceVoiceContainer view;
        // Filling every byte, padding included, with 0xA5 means the memcmp catches any write the
        // refused open makes.
        memset(&view, 0xA5, sizeof view);
        RaceVoiceContainer before;
        memcpy(&before, &view, sizeof view);
        EXPECT_EQ(RaceVoiceContainerOpen(c.bytes, c.size, &view), 0);
        EXPECT_EQ(memcmp(&view, &before, sizeof view), 0);
    }
}

} // namespace
