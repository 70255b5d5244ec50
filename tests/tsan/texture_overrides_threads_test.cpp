// The override worker decodes and builds upload chains while the main
// thread asks and takes results over: every file's chain must arrive whole
// and right, a generation
// dropped mid-decode must not leak into the next, and shutting down with
// work queued must stop cleanly.
#include "modern/texture_overrides.h"
#include "tests/data/png_fixture.h"
#include "tests/support/temp_dir.h"

#include <SDL3/SDL_timer.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

enum : uint32_t { kFiles = 24 };

// File n: (8 + n) x 4 texels of grey n + 1, at alpha 255 for even n (its
// image is then its chain's level 0) and n + 1 for odd n.
std::string FileName(uint32_t n)
{
    return "t" + std::to_string(n) + ".png";
}

uint8_t Alpha(uint32_t n)
{
    return n % 2 == 0 ? 255 : (uint8_t)(n + 1);
}

bool AllTexels(const uint8_t *bytes, uint64_t texels, const uint8_t texel[4])
{
    bool same = true;
    for (uint64_t i = 0; i < texels; i++) {
        same = same && memcmp(bytes + i * 4, texel, 4) == 0;
    }
    return same;
}

// The chain of a uniform (8 + n) x 4 image: four levels, each side halved
// and never below 1: (8 + n) x 4, (4 + n / 2) x 2, (2 + n / 4) x 1 and
// (1 + n / 8) x 1, every texel the grey premultiplied by its alpha.
bool ChainRight(const TextureUploadChain *chain, uint32_t n)
{
    const uint32_t w = 8 + n;
    const uint64_t texels = (uint64_t)w * 4 + (w / 2) * 2 + w / 4 + w / 8;
    const uint8_t grey = (uint8_t)(n + 1), alpha = Alpha(n);
    const uint8_t premultiplied = (uint8_t)((grey * alpha + 127) / 255);
    const uint8_t texel[4] = {premultiplied, premultiplied, premultiplied, alpha};
    return chain != nullptr && chain->width == w && chain->height == 4 && chain->levels == 4 &&
           chain->size == texels * 4 && chain->partialAlpha == (int32_t)(n % 2) && chain->opaque == (int32_t)(n % 2 == 0) &&
           AllTexels(chain->bytes, texels, texel);
}

void WriteFiles(const std::string &root)
{
    for (uint32_t n = 0; n < kFiles; n++) {
        zvtest::PngFixture png;
        png.width = 8 + n;
        png.height = 4;
        for (uint32_t i = 0; i < png.width * png.height; i++) {
            png.pixels.insert(png.pixels.end(), {(uint8_t)(n + 1), (uint8_t)(n + 1), (uint8_t)(n + 1), Alpha(n)});
        }
        png.filters = {0, 1, 2, 4};
        zvtest::WriteFile(root + "/" + FileName(n), zvtest::EncodePng(png));
    }
}

// The number of files whose chain is right (the table keeps no image
// beside it); every request must be answered.
uint32_t CheckAll(uint64_t generation, const std::string &root)
{
    uint32_t right = 0;
    for (uint32_t n = 0; n < kFiles; n++) {
        const RgbaImage *image = nullptr;
        const TextureUploadChain *chain = nullptr;
        const int32_t state = TextureOverrideRequest(generation, root.c_str(), FileName(n).c_str(), &image, &chain);
        right += state == kTextureOverrideReady && image == nullptr && ChainRight(chain, n);
    }
    return right;
}

// Requests every file: all must be pending (nothing is handed over here).
uint32_t RequestAll(uint64_t generation, const std::string &root)
{
    uint32_t pending = 0;
    for (uint32_t n = 0; n < kFiles; n++) {
        const RgbaImage *image = nullptr;
        pending += TextureOverrideRequest(generation, root.c_str(), FileName(n).c_str(), &image, nullptr) ==
                   kTextureOverridePending;
    }
    return pending;
}

TEST(TextureOverrideThreads, TheMainThreadTakesOverWhatTheWorkerDecodes)
{
    zvtest::TempDir dir;
    const std::string root = dir.sub("mod");
    zvtest::MakeDirectories(root);
    WriteFiles(root);
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(nullptr);

    // The main thread polls while the worker decodes, as frames do.
    const uint64_t start = TextureOverrideRevision();
    ASSERT_EQ(RequestAll(1, root), (uint32_t)kFiles);
    const uint64_t deadline = SDL_GetTicks() + 60000;
    while (TextureOverrideRevision() - start < kFiles && SDL_GetTicks() < deadline) {
        SDL_Delay(1);
    }
    ASSERT_EQ(TextureOverrideRevision() - start, (uint64_t)kFiles);
    EXPECT_EQ(CheckAll(1, root), (uint32_t)kFiles);
    EXPECT_EQ(TextureOverrideRevision() - start, (uint64_t)kFiles) << "asked again, decoded once";

    // Generation 2 is dropped while its files are queued or being decoded.
    ASSERT_EQ(RequestAll(2, root), (uint32_t)kFiles);
    const uint64_t before = TextureOverrideRevision();
    ASSERT_EQ(RequestAll(3, root), (uint32_t)kFiles);
    TextureOverrideWaitForTests();
    EXPECT_EQ(TextureOverrideRevision() - before, (uint64_t)kFiles) << "only generation 3 is handed over";
    EXPECT_EQ(CheckAll(3, root), (uint32_t)kFiles);

    // Shut down with work queued, then start again.
    ASSERT_EQ(RequestAll(4, root), (uint32_t)kFiles);
    TextureOverrideShutdown();
    ASSERT_EQ(RequestAll(5, root), (uint32_t)kFiles);
    TextureOverrideWaitForTests();
    EXPECT_EQ(CheckAll(5, root), (uint32_t)kFiles);
    TextureOverrideShutdown();
}

// A 4,096 x 4,096 image of grey 0x40 at alpha 0x40 for any file: its
// chain holds 85 MiB.
int LargeDecoder(const uint8_t *, size_t, uint32_t, RgbaImage *image, char *, size_t)
{
    const uint64_t size = 4096ull * 4096 * 4;
    uint8_t *pixels = (uint8_t *)malloc((size_t)size);
    if (pixels == nullptr) {
        return 0;
    }
    memset(pixels, 0x40, (size_t)size);
    *image = {pixels, size, 4096, 4096};
    return 1;
}

TEST(TextureOverrideThreads, DecodesPastTheBudgetWaitForTheMainThreadsTrims)
{
    // Two large files: one chain fits the budget, so the worker waits for
    // the main thread to trim the first before it decodes the second; the
    // main thread never sees more than the budget held, and both files
    // are handed over.
    zvtest::TempDir dir;
    const std::string root = dir.sub("mod");
    zvtest::MakeDirectories(root);
    for (uint32_t n = 0; n < 2; n++) {
        zvtest::WriteFile(root + "/" + FileName(n), zvtest::PngHeader(4096, 4096));
    }
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(LargeDecoder);
    const uint64_t start = TextureOverrideRevision();
    for (uint32_t n = 0; n < 2; n++) {
        const RgbaImage *image = nullptr;
        ASSERT_EQ(TextureOverrideRequest(6, root.c_str(), FileName(n).c_str(), &image, nullptr), kTextureOverridePending);
    }
    uint64_t most = 0;
    const uint64_t deadline = SDL_GetTicks() + 120000;
    while (TextureOverrideRevision() - start < 2 && SDL_GetTicks() < deadline) {
        most = SDL_max(most, TextureOverrideHeldBytes());
        TextureOverrideTrim();
        SDL_Delay(1);
    }
    EXPECT_EQ(TextureOverrideRevision() - start, 2u);
    EXPECT_LE(most, (uint64_t)kTextureOverrideDecodedBudget);
    const RgbaImage *image = nullptr;
    const TextureUploadChain *chain = nullptr;
    ASSERT_EQ(TextureOverrideRequest(6, root.c_str(), FileName(1).c_str(), &image, &chain), kTextureOverrideReady);
    ASSERT_NE(chain->bytes, nullptr) << "the last one is held: nothing waits for room";
    // Level 0's first and last rows: (64 x 64 + 127) / 255 = 16.
    const uint8_t grey[4] = {16, 16, 16, 0x40};
    EXPECT_TRUE(AllTexels(chain->bytes, 4096, grey));
    EXPECT_TRUE(AllTexels(chain->bytes + 4096ull * 4095 * 4, 4096, grey));
    TextureOverrideShutdown();
    TextureOverrideDecoderForTests(nullptr);
}

} // namespace
