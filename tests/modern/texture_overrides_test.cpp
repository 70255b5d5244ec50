// Texture overrides over a builder cache with a course's terrain (materials
// 0..3 in variants 0 and 2): sides checked from the header before any
// decode, one decode per file and generation whatever asks, the refusal
// lines, the worker's hand-over, preparation leaving an override's image
// to the override table while going on past it, the image given back from
// the chain, and the decoded bytes held within the budget.
#include "modern/asset_id.h"
#include "modern/modern_png.h"
#include "modern/rgba_image.h"
#include "render/game_render_world.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/modern_assets_fixture.h"

#include <SDL3/SDL_timer.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace zvtest;

enum : uint32_t { kTrack = 98, kSide = 256, kMaterials = 8 };

const uint8_t kBase[4] = {1, 2, 3, 200};

int s_decodes;
uint32_t s_stubSide; // the stub decoder's image: s_stubSide x s_stubSide of 0x5A

int CountingDecoder(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason,
                    size_t reasonSize)
{
    s_decodes++;
    return ModernPngDecodeMemory(bytes, size, limit, image, reason, reasonSize);
}

int StubDecoder(const uint8_t *, size_t, uint32_t, RgbaImage *image, char *, size_t)
{
    s_decodes++;
    const uint64_t size = (uint64_t)s_stubSide * s_stubSide * 4;
    uint8_t *pixels = (uint8_t *)malloc((size_t)size);
    memset(pixels, 0x5A, (size_t)size);
    *image = {pixels, size, s_stubSide, s_stubSide};
    return 1;
}

std::atomic<int> s_gate; // the gated decoder waits until this is set

int GatedDecoder(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason, size_t reasonSize)
{
    while (s_gate.load() == 0) {
        SDL_Delay(1);
    }
    return CountingDecoder(bytes, size, limit, image, reason, reasonSize);
}

uint64_t StillClock()
{
    return 0;
}

std::string Png(uint32_t width, uint32_t height, uint8_t fill)
{
    PngFixture png;
    png.width = width;
    png.height = height;
    png.pixels.assign((size_t)width * height * 4, fill);
    return EncodePng(png);
}

std::string Id(uint32_t material, uint32_t track = kTrack)
{
    char id[kAssetMaterialIdMax];
    AssetMaterialId(id, sizeof(id), track, kAssetKindTerrain, material);
    return id;
}

class OverrideTest : public AssetsTest {
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        s_decodes = 0;
        s_stubSide = 1;
        m_cache = m_dir.sub("cache");
        m_mod = m_dir.sub("mod");
        NativeCacheFolder content;
        std::vector<uint32_t> words;
        for (uint32_t m = 0; m < 4; m++) {
            words.insert(words.end(), 3, kTexturedWord | m);
        }
        content.rows = {CacheRow(kTrack, kAssetKindTerrain, PartMesh(words))};
        for (uint32_t m = 0; m < kMaterials; m++) {
            content.catalog.push_back({m, {"t/ok.rgba", "t/ok.rgba", "t/ok.rgba"}});
        }
        ASSERT_EQ(NativeCacheWrite(m_cache, content), 1);
        MakeDirectories(m_cache + "/t");
        std::string texture;
        for (uint32_t n = 0; n < kSide * kSide; n++) {
            texture.append((const char *)kBase, 4);
        }
        WriteFile(m_cache + "/t/ok.rgba", texture);
        MakeDirectories(m_mod + "/textures");
        UseMods(m_mod);
    }
    void TearDown() override
    {
        s_gate = 1; // a gated decode still waiting ends
        ModernAssetsFreeMaterialImage(&m_image);
        AssetsTest::TearDown();
    }
    // The manifest: material n's plain id names files[n].
    void Manifest(const std::vector<std::string> &files)
    {
        std::string text = "[mod]\nschema_version = 1\n[textures]\n";
        for (size_t n = 0; n < files.size(); n++) {
            text += "\"" + Id((uint32_t)n) + "\" = \"textures/" + files[n] + "\"\n";
        }
        WriteFile(m_mod + "/mod.toml", text);
    }
    // A new generation of the layer over the cache and the mod.
    void Reopen()
    {
        Quiet([] { ModernAssetsShutdown(); });
        int opened = 0;
        Open(m_cache.c_str(), &opened);
        ASSERT_EQ(opened, 1);
    }
    RenderInstance Terrain(uint8_t variant) const
    {
        RenderInstance instance = AssetInstance(kTrack, kAssetKindTerrain);
        instance.textureMode = variant;
        return instance;
    }
    // Loads into m_image; the messages said.
    std::string Load(uint32_t material, uint8_t variant, int *result)
    {
        ModernAssetsFreeMaterialImage(&m_image);
        const RenderInstance instance = Terrain(variant);
        return Quiet([&] { *result = ModernAssetsLoadMaterial(&instance, material, variant, &m_material, &m_image, m_paths); });
    }
    // 1 when m_image is w x h of the one texel.
    bool ImageIs(uint32_t width, uint32_t height, const uint8_t texel[4]) const
    {
        if (m_image.width != width || m_image.height != height || m_image.size != (uint64_t)width * height * 4) {
            return false;
        }
        for (uint64_t i = 0; i < m_image.size; i += 4) {
            if (memcmp(m_image.pixels + i, texel, 4) != 0) {
                return false;
            }
        }
        return true;
    }
    std::string m_cache, m_mod;
    RenderMaterial m_material;
    RgbaImage m_image = {};
    char m_paths[kModernMaterialPathBytes];
};

TEST_F(OverrideTest, SidesAreAnsweredFromTheHeaderBeforeDecoding)
{
    const uint8_t stub[4] = {0x5A, 0x5A, 0x5A, 0x5A};
    struct Row {
        const char *name;
        std::string bytes;
        int decodes;
        const char *refusal; // null: the stub's image is used
    } rows[] = {
        {"4096 a side is decoded", PngHeader(4096, 4096), 1, nullptr},
        {"4096 x 1", PngHeader(4096, 1), 1, nullptr},
        {"one over across", PngHeader(4097, 1), 0, "the image is 4097x1, larger than 4096 a side"},
        {"one over down", PngHeader(1, 4097), 0, "the image is 1x4097, larger than 4096 a side"},
        {"16384 a side in 33 bytes", PngHeader(16384, 16384), 0, "the image is 16384x16384, larger than 4096 a side"},
        {"the largest declared", PngHeader(0xFFFFFFFFu, 0xFFFFFFFFu), 0,
         "the image is 4294967295x4294967295, larger than 4096 a side"},
        {"a zero side", PngHeader(0, 5), 0, "PNG dimensions exceed texture limit or are zero"},
        {"no header", "not a png", 0, "Invalid or truncated PNG header"},
        {"IHDR cut short", PngHeader(8, 8).substr(0, 30), 0, "Invalid or truncated PNG header"},
    };
    TextureOverrideDecoderForTests(StubDecoder);
    Manifest({"h.png"});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(m_mod + "/textures/h.png", row.bytes);
        ASSERT_NO_FATAL_FAILURE(Reopen());
        s_decodes = 0;
        int result = 0;
        const std::string said = Load(0, 0, &result);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(s_decodes, row.decodes);
        if (row.refusal == nullptr) {
            EXPECT_EQ(said, "zorv-port: native texture override " + Id(0) + " <- textures/h.png (1x1)\n");
            EXPECT_TRUE(ImageIs(1, 1, stub));
        } else {
            EXPECT_EQ(said, "zorv-port: cannot load texture override " + m_mod + "/textures/h.png: " + row.refusal + "\n");
            EXPECT_TRUE(ImageIs(kSide, kSide, kBase)) << "the source's texture";
        }
    }
}

TEST_F(OverrideTest, RefusalLinesNameTheFileAndTheReason)
{
    const std::string t = m_mod + "/textures/";
    WriteFile(t + "ok.png", Png(2, 2, 0x11));
    MakeDirectories(t + "folder.png");
    ASSERT_EQ(symlink("ok.png", (t + "link.png").c_str()), 0);
    MakeDirectories(m_mod + "/real");
    WriteFile(m_mod + "/real/ok.png", Png(2, 2, 0x11));
    ASSERT_EQ(symlink("../real", (t + "linked").c_str()), 0);
    ASSERT_EQ(mkfifo((t + "fifo.png").c_str(), 0600), 0);
    WriteFile(t + "huge.png", "");
    ASSERT_EQ(truncate((t + "huge.png").c_str(), 128ll * 1024 * 1024 + 1), 0); // sparse
    WriteFile(t + "bad.png", "not a png");
    WriteFile(t + "big.png", PngHeader(8192, 8192));
    struct Row {
        const char *file;
        const char *reason; // "": nothing said (the file was refused before)
    } rows[] = {
        {"folder.png", "not a regular file"},
        {"link.png", "the path is a link"},
        {"linked/ok.png", "the path is a link"},
        {"fifo.png", "not a regular file"},
        {"huge.png", "the file is over 128 MiB"},
        {"missing.png", "the file cannot be read"},
        {"bad.png", "Invalid or truncated PNG header"},
        {"big.png", "the image is 8192x8192, larger than 4096 a side"},
    };
    std::vector<std::string> files;
    for (const Row &row : rows) {
        files.push_back(row.file);
    }
    Manifest(files);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    for (uint32_t n = 0; n < sizeof(rows) / sizeof(rows[0]); n++) {
        SCOPED_TRACE(rows[n].file);
        int result = 0;
        EXPECT_EQ(Load(n, 0, &result),
                  "zorv-port: cannot load texture override " + t + rows[n].file + ": " + rows[n].reason + "\n");
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(ImageIs(kSide, kSide, kBase)) << "the source's texture";
        EXPECT_EQ(Load(n, 2, &result), "") << "said once per file";
    }
}

TEST_F(OverrideTest, OneDecodePerFileOnTheWorker)
{
    // The image comes back from the chain's level 0: 0x33 at alpha 0x33
    // premultiplies to (51 x 51 + 127) / 255 = 10, and the least colour
    // giving 10 back is (2550 - 127) / 51 = 47.5, so 48.
    const uint8_t fill[4] = {48, 48, 48, 0x33};
    WriteFile(m_mod + "/textures/o.png", Png(4, 4, 0x33));
    Manifest({"o.png"});
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(CountingDecoder);
    const std::string line = "zorv-port: native texture override " + Id(0) + " <- textures/o.png (4x4)\n";
    for (int generation = 1; generation <= 2; generation++) {
        SCOPED_TRACE(generation);
        ASSERT_NO_FATAL_FAILURE(Reopen());
        const uint64_t revision = ModernAssetsOverrideRevision();
        int result = 0;
        EXPECT_EQ(Load(0, 0, &result), "");
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(ImageIs(kSide, kSide, kBase)) << "the source's texture stands in";
        const RenderInstance v0 = Terrain(0), v2 = Terrain(2);
        EXPECT_EQ(ModernAssetsModImagePending(&v0, 0, 0), 1);
        EXPECT_EQ(ModernPreparedMaterialsContains(&g_ModernAssets.prepared, &v0, 0, 0), 0) << "a stand-in is not kept";

        TextureOverrideWaitForTests();
        EXPECT_EQ(ModernAssetsOverrideRevision(), revision + 1);
        EXPECT_EQ(ModernAssetsModImagePending(&v0, 0, 0), 0);
        EXPECT_EQ(Load(0, 0, &result), line);
        EXPECT_TRUE(ImageIs(4, 4, fill));
        EXPECT_EQ(Load(0, 2, &result), "") << "the other variant: the file's line is said once";
        EXPECT_TRUE(ImageIs(4, 4, fill));
        RenderWorld world;
        RenderInstance instances[2] = {v0, v2};
        RenderWorldInit(&world, instances, 2);
        world.instanceCount = 2;
        Quiet([&] { ModernAssetsPrepareWorld(&world); });
        TrackAssetIdentityInvalidate(); // the prepared table empties, as on a reload
        EXPECT_EQ(Load(0, 2, &result), "");
        EXPECT_TRUE(ImageIs(4, 4, fill));
        EXPECT_EQ(s_decodes, generation) << "one decode in each generation";
    }
}

TEST_F(OverrideTest, PreparationLeavesAnOverrideToItsTableAndGoesOn)
{
    // Material 0's override is 4096 x 4096 (64 MiB, twice the table's
    // budget); materials 1..3 come after it in the range. The override
    // table holds material 0's texture: preparation neither copies it nor
    // counts it against its budget.
    WriteFile(m_mod + "/textures/large.png", PngHeader(4096, 4096));
    Manifest({"large.png"});
    TextureOverrideDecoderForTests(StubDecoder);
    s_stubSide = 4096;
    ASSERT_NO_FATAL_FAILURE(Reopen());
    RenderInstance instance = Terrain(0);
    RenderWorld world;
    RenderWorldInit(&world, &instance, 1);
    world.instanceCount = 1;
    ModernAssetsPrepareHooksForTests(nullptr, StillClock); // only the table bounds a call
    for (int pass = 0; pass < 2; pass++) {
        Quiet([&] { ModernAssetsPrepareWorld(&world); });
    }
    ModernAssetsPrepareHooksForTests(nullptr, nullptr);
    const PreparedMaterials &table = g_ModernAssets.prepared;
    EXPECT_EQ(ModernPreparedMaterialsBudgetReached(&table), 0);
    EXPECT_EQ(ModernPreparedMaterialsPassed(&table, &instance, 0, 0), 0);
    for (uint32_t m = 0; m < 4; m++) {
        EXPECT_EQ(ModernPreparedMaterialsContains(&table, &instance, m, 0), m != 0) << m;
    }
    int result = 0;
    Load(0, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_image.width, 4096u);
    EXPECT_EQ(s_decodes, 1) << "prepared twice and loaded: one decode";
}

TEST_F(OverrideTest, TheImageComesBackFromTheChainAsItWillUpload)
{
    // Texel (x, y) of a 256 x 256 override is colour x at alpha y: every
    // pair. The table keeps only the chain, so the image a copy gets back
    // is level 0 divided by alpha again; premultiplied by the upload's rule,
    // floor((v a + 127) / 255), it must give what the file's texel gives,
    // and an opaque texel must come back as it was.
    PngFixture png;
    png.width = png.height = kSide;
    for (uint32_t y = 0; y < kSide; y++) {
        for (uint32_t x = 0; x < kSide; x++) {
            png.pixels.insert(png.pixels.end(), {(uint8_t)x, (uint8_t)x, (uint8_t)x, (uint8_t)y});
        }
    }
    WriteFile(m_mod + "/textures/pairs.png", EncodePng(png));
    Manifest({"pairs.png"});
    ASSERT_NO_FATAL_FAILURE(Reopen());
    int result = 0;
    Load(0, 0, &result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(m_image.size, (uint64_t)kSide * kSide * 4);
    uint32_t wrong = 0;
    for (uint32_t a = 0; a < kSide; a++) {
        for (uint32_t v = 0; v < kSide; v++) {
            const uint8_t *texel = m_image.pixels + ((uint64_t)a * kSide + v) * 4;
            const bool same = (texel[0] * a + 127) / 255 == (v * a + 127) / 255 && texel[0] == texel[1] &&
                              texel[0] == texel[2] && texel[3] == a && (a != 255 || texel[0] == v);
            wrong += !same;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(OverrideTest, DecodesWaitForRoomAndChainsNobodyUploadsAreTrimmed)
{
    // Three 4096 x 4096 files: each chain holds 64 + 16 + 4 + 1 MiB and
    // 256 + 64 + 16 + 4 KiB (eight levels, down to 32 x 32), so
    // one fits the budget and the next waits for room. Nothing is uploaded
    // here: a trim releases what nobody pinned, a pinned chain stays until
    // its upload releases it.
    const uint64_t chain = 89477120;
    static_assert(2 * 89477120ull > kTextureOverrideDecodedBudget, "a second chain waits");
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        WriteFile(m_mod + "/textures/" + name, PngHeader(4096, 4096));
    }
    Manifest({"a.png", "b.png", "c.png"});
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(StubDecoder);
    s_stubSide = 4096;
    ASSERT_NO_FATAL_FAILURE(Reopen());
    const RenderInstance v0 = Terrain(0);
    for (uint32_t m = 0; m < 3; m++) {
        EXPECT_EQ(ModernAssetsModImagePending(&v0, m, 0), 1) << m;
    }
    TextureOverrideWaitForTests();
    EXPECT_EQ(s_decodes, 1);
    EXPECT_EQ(TextureOverrideHeldBytes(), chain);
    EXPECT_EQ(ModernAssetsModImagePending(&v0, 1, 0), 1) << "waiting for room";

    TextureOverrideTrim(); // file a: nobody took it
    TextureOverrideWaitForTests();
    EXPECT_EQ(s_decodes, 2);
    EXPECT_EQ(TextureOverrideHeldBytes(), chain);
    const TextureUploadChain *b = ModernAssetsModChain(&v0, 1, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->bytes, nullptr);
    TextureOverridePin(b, 1); // being uploaded
    TextureOverrideTrim();
    TextureOverrideWaitForTests();
    EXPECT_EQ(s_decodes, 2) << "a pinned chain is not trimmed";
    EXPECT_EQ(ModernAssetsModImagePending(&v0, 2, 0), 1);

    TextureOverrideRelease(b); // its upload is done
    EXPECT_EQ(b->bytes, nullptr);
    TextureOverrideWaitForTests();
    EXPECT_EQ(s_decodes, 3);
    EXPECT_EQ(TextureOverrideHeldBytes(), chain);
    EXPECT_EQ(ModernAssetsModImagePending(&v0, 2, 0), 0);
}

TEST_F(OverrideTest, AMaterialsAnswerIsSearchedForOncePerGeneration)
{
    // Materials 0 and 1 share an override file, 2 has properties, 3 nothing;
    // terrain in variants 0 and 2: eight material answers. Each frame
    // prepares the previous and the current world and asks what the
    // texture cache asks for every span; the file is handed over on frame
    // 50. Only the first frame of a generation searches the manifest.
    WriteFile(m_mod + "/textures/o.png", Png(4, 4, 0x33));
    const std::string properties = "unlit blend 0.25 0.5 1 1 1 1 0 0 0";
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(GatedDecoder);
    s_gate = 0;
    const RenderInstance v0 = Terrain(0), v2 = Terrain(2);
    RenderInstance instances[2] = {v0, v2};
    RenderWorld previous, current;
    RenderWorldInit(&previous, instances, 2);
    RenderWorldInit(&current, instances, 2);
    previous.instanceCount = current.instanceCount = 2;
    struct Generation {
        const char *manifest;
        int held; // materials 0 and 1, once handed over
    } generations[] = {
        {"[textures]\n\"@0\" = \"textures/o.png\"\n\"@1\" = \"textures/o.png\"\n[materials]\n\"@2\" = \"@p\"\n", 1},
        {"[materials]\n\"@2\" = \"@p\"\n", 0}, // the next generation's mod has dropped the texture
    };
    for (const Generation &g : generations) {
        SCOPED_TRACE(g.manifest);
        std::string text = std::string("[mod]\nschema_version = 1\n") + g.manifest;
        for (const auto &[at, with] : {std::pair<std::string, std::string>{"@0", Id(0)}, {"@1", Id(1)},
                                       {"@2", Id(2)}, {"@p", properties}}) {
            for (size_t found = text.find(at); found != std::string::npos; found = text.find(at)) {
                text.replace(found, at.size(), with);
            }
        }
        WriteFile(m_mod + "/mod.toml", text);
        ASSERT_NO_FATAL_FAILURE(Reopen());
        const uint64_t before = ModernAssetsModManifestLookups();
        for (int frame = 1; frame <= 100; frame++) {
            SCOPED_TRACE(frame);
            if (frame == 50) {
                s_gate = 1;
                TextureOverrideWaitForTests();
            }
            const uint64_t start = ModernAssetsModManifestLookups();
            Quiet([&] {
                ModernAssetsPrepareWorld(&previous);
                ModernAssetsPrepareWorld(&current);
            });
            for (const RenderInstance &instance : instances) {
                for (uint32_t m = 0; m < 4; m++) {
                    const uint8_t variant = instance.textureMode;
                    const int overridden = g.held && m < 2;
                    EXPECT_EQ(ModernAssetsModImagePending(&instance, m, variant), overridden && frame < 50) << m;
                    EXPECT_EQ(ModernAssetsModImageHeld(&instance, m, variant), overridden) << m;
                    EXPECT_EQ(ModernAssetsModChain(&instance, m, variant) != nullptr, overridden && frame >= 50) << m;
                    const char *found = ModernAssetsFindModMaterialProperties(&instance, m, variant);
                    EXPECT_EQ(found != nullptr ? std::string(found) : "", m == 2 ? properties : "") << m;
                }
            }
            EXPECT_EQ(ModernAssetsModManifestLookups() - start, frame == 1 ? 8u : 0u);
        }
        EXPECT_EQ(ModernAssetsModManifestLookups() - before, 8u);
    }
    EXPECT_EQ(s_decodes, 1);
}

TEST_F(OverrideTest, AnswersAreKeptForATrackHoweverLongTheSession)
{
    // Tracks drawing a terrain's materials in variants 0 and 2, the first
    // frame of each after a track change; the mod overrides material 0 of
    // every track with one file and gives material 1 properties. Every
    // frame asks about every pair what preparation and the texture cache
    // ask. Five tracks of 1,000 pairs are 5,000 answers over the session,
    // more than the table has slots: only a track's first frame searches
    // the manifest, once a pair. One track of 5,000 pairs asks for more
    // than the texture cache can hold: each pair is searched at most once
    // a frame. Either way a question looks at 1.5 slots at most on
    // average, what linear probing expects for an answer in a table half
    // full.
    WriteFile(m_mod + "/textures/o.png", Png(4, 4, 0x33));
    const std::string properties = "unlit blend 0.25 0.5 1 1 1 1 0 0 0";
    struct Case {
        const char *name;
        std::vector<uint32_t> tracks;
        uint32_t materials; // a track's, each in both variants
        int keeps;          // the frames after a track's first search nothing
    } cases[] = {
        {"five tracks of 1,000 pairs", {88, 90, 92, 94, 96}, 500, 1},
        {"a track of 5,000 pairs", {98}, 2500, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "[mod]\nschema_version = 1\n[textures]\n";
        for (uint32_t track : c.tracks) {
            text += "\"" + Id(0, track) + "\" = \"textures/o.png\"\n";
        }
        text += "[materials]\n";
        for (uint32_t track : c.tracks) {
            text += "\"" + Id(1, track) + "\" = \"" + properties + "\"\n";
        }
        WriteFile(m_mod + "/mod.toml", text);
        TextureOverrideDecoderForTests(CountingDecoder);
        s_decodes = 0;
        ASSERT_NO_FATAL_FAILURE(Reopen());
        const TextureUploadChain *file = nullptr;
        for (uint32_t track : c.tracks) {
            SCOPED_TRACE(track);
            TrackAssetIdentityInvalidate();
            for (int frame = 1; frame <= 3; frame++) {
                SCOPED_TRACE(frame);
                const uint64_t lookups = ModernAssetsModManifestLookups(), probes = ModernAssetsModAnswerProbes();
                uint32_t wrong = 0;
                for (uint32_t m = 0; m < c.materials; m++) {
                    for (uint8_t variant : {0, 2}) {
                        RenderInstance instance = AssetInstance(track, kAssetKindTerrain);
                        instance.textureMode = variant;
                        const char *found = ModernAssetsFindModMaterialProperties(&instance, m, variant);
                        const TextureUploadChain *chain = ModernAssetsModChain(&instance, m, variant);
                        file = file != nullptr ? file : chain;
                        wrong += ModernAssetsModImageHeld(&instance, m, variant) != (m == 0) ||
                                 ModernAssetsModImagePending(&instance, m, variant) != 0 ||
                                 (m == 0 ? chain != file || chain == nullptr : chain != nullptr) ||
                                 (found != nullptr ? std::string(found) : "") != (m == 1 ? properties : "");
                    }
                }
                EXPECT_EQ(wrong, 0u);
                const uint64_t questions = 4ull * 2 * c.materials;
                const uint64_t searched = ModernAssetsModManifestLookups() - lookups;
                if (frame == 1) {
                    EXPECT_EQ(searched, 2ull * c.materials) << "once a pair";
                } else if (c.keeps) {
                    EXPECT_EQ(searched, 0u);
                } else {
                    EXPECT_LE(searched, 2ull * c.materials) << "once a pair at most";
                }
                EXPECT_LE(ModernAssetsModAnswerProbes() - probes, questions * 3 / 2);
            }
        }
        EXPECT_EQ(s_decodes, 1) << "one file for every track";
    }
}

TEST_F(OverrideTest, AnAnswerFollowsAFileDecodedAgain)
{
    // A material's answer is kept, but a chain whose bytes went with its
    // upload and whose file is then decoded again is pending once more:
    // the answer says so until the new decode is handed over.
    WriteFile(m_mod + "/textures/o.png", Png(4, 4, 0x33));
    Manifest({"o.png"});
    TextureOverrideSynchronousForTests(0);
    TextureOverrideDecoderForTests(GatedDecoder);
    s_gate = 1;
    ASSERT_NO_FATAL_FAILURE(Reopen());
    const RenderInstance v0 = Terrain(0);
    EXPECT_EQ(ModernAssetsModImageHeld(&v0, 0, 0), 1);
    TextureOverrideWaitForTests();
    TextureOverrideRevision();
    const TextureUploadChain *chain = ModernAssetsModChain(&v0, 0, 0);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(ModernAssetsModImagePending(&v0, 0, 0), 0);

    TextureOverrideRelease(chain); // uploaded
    s_gate = 0;
    RgbaImage image = {};
    EXPECT_EQ(Quiet([&] { ModernAssetsLoadModImage(&v0, 0, 0, &image); }), "");
    EXPECT_EQ(image.pixels, nullptr) << "the bytes are gone: the file is decoded again";
    EXPECT_EQ(ModernAssetsModImagePending(&v0, 0, 0), 1);
    EXPECT_EQ(ModernAssetsModChain(&v0, 0, 0), nullptr);
    EXPECT_EQ(ModernAssetsModImageHeld(&v0, 0, 0), 1);

    s_gate = 1;
    TextureOverrideWaitForTests();
    TextureOverrideRevision();
    EXPECT_EQ(ModernAssetsModImagePending(&v0, 0, 0), 0);
    chain = ModernAssetsModChain(&v0, 0, 0);
    ASSERT_NE(chain, nullptr);
    EXPECT_NE(chain->bytes, nullptr);
    EXPECT_EQ(s_decodes, 2);
}

} // namespace
