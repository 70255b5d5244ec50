// Mesh templates against the triangle route they stand for: the budget's
// arithmetic worked by hand, and car instances placed through templates
// (spans placed, local draws written, local draws expanded afterwards)
// compared with the same instances built triangle by triangle.
#include "render/native_mesh_template.h"

#include "render/render_view.h"
#include "tests/render/native_draw_scene.h"
#include "tests/support/runtime_mesh_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <random>
#include <string.h>
#include <vector>

namespace {

using namespace zvfixture;

// Bytes in one mebibyte, used to charge the cache 31 of them and to size a template just over 2.
constexpr uint32_t kMiB = 1024 * 1024;

// Ignores the instance and hands back the mesh passed as context, so every instance in a build
// resolves to the one RuntimeMesh that Build passes as &w.mesh.
const RuntimeMesh *LookupMesh(void *context, const RenderInstance *)
{
    return (const RuntimeMesh *)context;
}

// One textured vertex repeated: ranges of the given index counts.
std::vector<uint8_t> RepeatedVertexImage(const std::vector<uint32_t> &counts)
{
    // Each range is only copies of index 0, so its index count is exactly the requested count, and
    // a count of 0 gives an empty range.
    MeshBuilder mesh;
    mesh.Vertex(0, 0, 0, 0, 0, 1, kFixtureWord0);
    for (uint32_t count : counts) {
        // Appends count zeros, every index naming the single vertex.
        mesh.indices.insert(mesh.indices.end(), count, 0u);
        // Closes the range, so range k of the encoded image holds counts[k] indices.
        mesh.EndRange();
    }
    return mesh.Encode();
}

// Worked by the formula above: 3 indices are 3 x 56 = 168 plus one triangle of 168 plus 72, giving
// 408.
TEST(NativeMeshTemplate, ChargeWorkedByHand)
{
    // n 56 + (n / 3) 168 + 72
    EXPECT_EQ(RenderNativeMeshTemplateCharge(3), 168u + 168u + 72u);
    // 149,796 indices are 49,932 triangles; 56 x 149,796 and 168 x 49,932 both come to 8,388,576.
    EXPECT_EQ(RenderNativeMeshTemplateCharge(149796), 8388576u + 8388576u + 72u);
    // Four indices round down to one triangle, so the triangle part stays 168 while the index part
    // grows to 224.
    EXPECT_EQ(RenderNativeMeshTemplateCharge(4), 224u + 168u + 72u);
}

// Walks one image with ranges of 149,796, 149,799, 0 and 3 indices through every kind, checking
// which requests build a template and that only built ones are charged.
TEST(NativeMeshTemplate, IndexCountsAndKinds)
{
    // Ranges are whole triangles: 149,799 is the first count above the limit.
    const std::vector<uint8_t> image = RepeatedVertexImage({149796, 149799, 0, 3});
    RuntimeMesh mesh;
    ASSERT_EQ(RuntimeMeshOpen(&mesh, image.data(), image.size()), 1);
    RenderNativeMeshTemplateCache *cache = nullptr;
    struct Case {
        uint32_t kind, range;
        int32_t built;
    };
    // Only kinds Model and TrackModel1 are built; the empty range, the over-limit range and the
    // nonexistent range 9 are refused whatever the kind.
    const Case cases[] = {{kAssetKindModel, 0, 1},   {kAssetKindModel, 1, 0},        {kAssetKindModel, 2, 0},
                          {kAssetKindModel, 3, 1},   {kAssetKindTrackModel1, 3, 1},  {kAssetKindCourse, 3, 0},
                          {kAssetKindTerrain, 3, 0}, {kAssetKindTrackModel2, 3, 0}, {kAssetKindModel, 9, 0}};
    // Running total of what each built template should cost; refused requests add nothing to it.
    uint64_t charged = 0;
    for (const Case &c : cases) {
        const RenderNativeMeshTemplate *t = RenderNativeMeshTemplateAcquire(&cache, &mesh, c.kind, c.range);
        EXPECT_EQ(t != nullptr, c.built != 0) << "kind " << c.kind << " range " << c.range;
        if (t) {
            uint32_t first = 0, count = 0;
            // The expected charge comes from the range's own index count, read back from the mesh.
            RuntimeMeshRange(&mesh, c.range, &first, &count);
            charged += RenderNativeMeshTemplateCharge(count);
            // One template vertex per index of the range.
            EXPECT_EQ(t->vertexCount, count);
        }
        ASSERT_NE(cache, nullptr);
        // Checked after every request, so a refused one that charged anything would show here at
        // once.
        EXPECT_EQ(cache->charged, charged) << "kind " << c.kind << " range " << c.range;
    }
    // Kinds 0 and 3 of one range are two templates; asking again finds them.
    const RenderNativeMeshTemplate *model = RenderNativeMeshTemplateAcquire(&cache, &mesh, kAssetKindModel, 3);
    const RenderNativeMeshTemplate *bank = RenderNativeMeshTemplateAcquire(&cache, &mesh, kAssetKindTrackModel1, 3);
    EXPECT_NE(model, bank);
    // A repeat request returns the cached pointer, and the unchanged charge below shows nothing
    // was built again.
    EXPECT_EQ(RenderNativeMeshTemplateAcquire(&cache, &mesh, kAssetKindModel, 3), model);
    EXPECT_EQ(cache->charged, charged);
    // Release frees the cache and nulls the caller's pointer.
    RenderNativeMeshTemplateCacheRelease(&cache);
    EXPECT_EQ(cache, nullptr);
    // Releasing an already nulled cache must be harmless.
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// A template is built again when the mesh views another image.
TEST(NativeMeshTemplate, AnotherImageRebuilds)
{
    const std::vector<uint8_t> image = FixtureMesh().Encode();
    // Byte for byte the same image but at another address, so a rebuild here shows templates are
    // keyed on the image the mesh views, not on its contents.
    const std::vector<uint8_t> copy = image;
    RuntimeMesh mesh;
    ASSERT_EQ(RuntimeMeshOpen(&mesh, image.data(), image.size()), 1);
    RenderNativeMeshTemplateCache *cache = nullptr;
    const RenderNativeMeshTemplate *first = RenderNativeMeshTemplateAcquire(&cache, &mesh, 0, kFixtureCube);
    ASSERT_NE(first, nullptr);
    // The cube range has 36 indices and its template holds two spans.
    EXPECT_EQ(first->vertexCount, 36u);
    EXPECT_EQ(first->spanCount, 2u);
    ASSERT_EQ(RuntimeMeshOpen(&mesh, copy.data(), copy.size()), 1);
    const RenderNativeMeshTemplate *second = RenderNativeMeshTemplateAcquire(&cache, &mesh, 0, kFixtureCube);
    EXPECT_NE(second, first);
    // The first template stays charged after the mesh moves to the copy, so both count against the
    // budget.
    EXPECT_EQ(cache->charged, 2 * RenderNativeMeshTemplateCharge(36));
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// The mesh is opened over image, so image must outlive every use of mesh.
struct World {
    std::vector<uint8_t> image;
    RuntimeMesh mesh;
    std::vector<RenderInstance> instances;
    RenderWorld world;

    explicit World(MeshBuilder builder = FixtureMesh())
    {
        image = builder.Encode();
        EXPECT_EQ(RuntimeMeshOpen(&mesh, image.data(), image.size()), 1);
        // Sized once before RenderWorldInit takes its raw pointer and never resized afterwards,
        // which would leave the world pointing at freed storage.
        instances.resize(64);
        RenderWorldInit(&world, instances.data(), 64);
        world.camera = NativeTestCamera();
    }

    // Entity ids run from 100 in submission order, so the second instance added is entity 101.
    RenderInstance &Add(uint32_t range, uint32_t kind, RenderVec3 at)
    {
        // Car instances always carry the fog flag.
        const RenderInstance instance = NativeTestInstance(100 + world.instanceCount, range, kind, at, kRenderFlagFog);
        EXPECT_EQ(RenderWorldSubmitMesh(&world, &instance), 1);
        // A reference to the world's own copy, letting callers change the instance after
        // submission.
        return world.instances[world.instanceCount - 1];
    }
};

// Default room of 8192 vertices and 512 draws; Build narrows the vertex buffer to the capacity it
// passes.
struct Built {
    std::vector<RenderNativeVertex> vertices = std::vector<RenderNativeVertex>(8192);
    std::vector<RenderNativeDraw> draws = std::vector<RenderNativeDraw>(512);
    uint32_t vertexCount = 0, drawCount = 0;
};

// A null cache gives the triangle route used as the reference; with a cache, localMode picks
// placed spans, written local draws or reserved local draws. Returns the vertex count, and the
// draw count through out.drawCount.
Built Build(const World &w, RenderNativeMeshTemplateCache **cache, int32_t localMode,
            uint32_t vertexCapacity = 8192)
{
    Built out;
    // Keeps the buffer exactly as large as the capacity handed to the build.
    out.vertices.resize(vertexCapacity);
    RenderNativeBuild build;
    // Every field not set below starts at zero.
    memset(&build, 0, sizeof(build));
    build.cache = cache;
    build.world = &w.world;
    build.pass = kRenderNativeAnyPass;
    build.aspect = 1.0f;
    build.lookup = LookupMesh;
    build.lookupContext = (void *)&w.mesh;
    build.localMode = localMode;
    build.vertices = out.vertices.data();
    build.vertexCapacity = vertexCapacity;
    build.draws = out.draws.data();
    build.drawCapacity = (uint32_t)out.draws.size();
    build.drawCount = &out.drawCount;
    out.vertexCount = RenderBuildNativeDrawsFiltered(&build);
    return out;
}

// The fixture with one more range: a car decal triangle whose first
// vertex has no normal.
MeshBuilder MeshWithBareDecal(uint32_t *range)
{
    MeshBuilder mesh = FixtureMesh();
    // Three zero values after the position, unlike b and c, give the vertex no normal, so it is
    // the one left unlifted.
    const uint32_t a = mesh.Vertex(0, 0, 0, 0, 0, 0, kFixtureCarDecalWord);
    const uint32_t b = mesh.Vertex(1, 0, 0, 0, 0.6f, 0.8f, kFixtureCarDecalWord);
    const uint32_t c = mesh.Vertex(0, 1, 0, 0, 0, 3, kFixtureCarDecalWord);
    mesh.Triangle(a, b, c);
    mesh.EndRange();
    *range = (uint32_t)mesh.boundaries.size() - 2;
    return mesh;
}

// Compares a vertex as a flat run of floats with a tolerance relative to the expected value,
// except the colour, which must match byte for byte.
void ExpectNear(const RenderNativeVertex &got, const RenderNativeVertex &want, const char *what, uint32_t k)
{
    // Reading the vertex as floats relies on every field from position.x onward being four bytes
    // wide.
    const float *g = &got.position.x, *w = &want.position.x;
    for (uint32_t f = 0; f < sizeof(RenderNativeVertex) / sizeof(float); f++) {
        if (f == 5) {
            // Colour bytes read as a float can form a NaN or a meaningless value, so they are
            // compared exactly below instead.
            continue; // the colour bytes
        }
        ASSERT_NEAR(g[f], w[f], 1e-3f * (1.0f + fabsf(w[f]))) << what << " vertex " << k << " float " << f;
    }
    ASSERT_EQ(memcmp(got.color, want.color, 4), 0) << what << " vertex " << k;
}

// Forty random scenes from a fixed seed, so any failure repeats, each built by the triangle route
// and then by templates in all three local modes.
TEST(NativeMeshTemplate, RoutesGiveTheTriangleRoutesVertices)
{
    uint32_t bare = 0;
    const MeshBuilder builder = MeshWithBareDecal(&bare);
    const uint32_t ranges[] = {kFixtureCube, kFixtureCarDecal, kFixtureTriangle, kFixtureMixed, bare};
    std::mt19937 random(79);
    std::uniform_real_distribution<float> place(-500.0f, 500.0f), angle(-360.0f, 360.0f), unit(-1.0f, 1.0f);
    // Shared across rounds, although each round encodes its own image and so gets templates of its
    // own.
    RenderNativeMeshTemplateCache *cache = nullptr;
    uint32_t compared = 0;
    for (int32_t round = 0; round < 40; round++) {
        World w(builder);
        const uint32_t count = 1 + random() % 24;
        for (uint32_t n = 0; n < count; n++) {
            // Only the two kinds that get templates, so every instance can take the template
            // route.
            const uint32_t kind = random() % 2 ? (uint32_t)kAssetKindModel : (uint32_t)kAssetKindTrackModel1;
            RenderInstance &in = w.Add(ranges[random() % 5], kind, RenderVec3{place(random), place(random), place(random)});
            in.current.eulerDegrees = RenderVec3{angle(random), angle(random), angle(random)};
            // Scale factors may be negative or close to zero.
            in.current.scale = RenderVec3{unit(random) * 3, unit(random) * 3, unit(random) * 3};
            in.current.hasQuaternion = random() % 2;
            for (float &q : in.current.quaternion) {
                // Components are random and not normalized.
                q = unit(random);
            }
            in.renderFlags |= random() % 2 ? (uint32_t)kRenderFlagLit : 0u;
            in.environmentLight = 0.5f;
            in.textureMode = (uint8_t)random();
            in.part = (uint8_t)(random() % 5);
        }
        // The reference built without a cache, triangle by triangle.
        const Built triangles = Build(w, nullptr, kRenderNativeLocalExpand);
        compared += triangles.vertexCount;
        // Mode 0: the same spans, field by field, and the same vertices.
        const Built placed = Build(w, &cache, kRenderNativeLocalExpand);
        ASSERT_EQ(placed.vertexCount, triangles.vertexCount);
        ASSERT_EQ(placed.drawCount, triangles.drawCount);
        for (uint32_t d = 0; d < placed.drawCount; d++) {
            // Byte-equal draws also mean placed spans name no template, as the triangle route's
            // spans do not.
            ASSERT_EQ(memcmp(&placed.draws[d], &triangles.draws[d], sizeof(RenderNativeDraw)), 0) << "span " << d;
        }
        for (uint32_t k = 0; k < placed.vertexCount; k++) {
            ExpectNear(placed.vertices[k], triangles.vertices[k], "placed", k);
        }
        // Modes 1 and 2: one local draw per template span, vertices written
        // or expanded afterwards.
        for (int32_t mode : {kRenderNativeLocalWritten, kRenderNativeLocalReserved}) {
            Built local = Build(w, &cache, mode);
            ASSERT_EQ(local.vertexCount, triangles.vertexCount);
            for (uint32_t d = 0; d < local.drawCount; d++) {
                const RenderNativeDraw &draw = local.draws[d];
                ASSERT_NE(draw.meshTemplate, nullptr);
                // The reserved flag is set exactly when only space was reserved.
                ASSERT_EQ(draw.reserved, mode == kRenderNativeLocalReserved);
                std::vector<RenderNativeVertex> expanded(draw.count);
                // The output buffer is exactly draw.count long, the smallest capacity expansion
                // accepts.
                ASSERT_EQ(RenderExpandNativeLocalDraw(&draw, expanded.data(), draw.count), 1);
                for (uint32_t k = 0; k < draw.count; k++) {
                    ExpectNear(expanded[k], triangles.vertices[draw.first + k], "expanded", draw.first + k);
                    // Only written mode puts vertices in the build's own buffer; reserved mode
                    // leaves those slots unwritten, so they are not checked.
                    if (mode == kRenderNativeLocalWritten) {
                        ExpectNear(local.vertices[draw.first + k], triangles.vertices[draw.first + k], "written",
                                   draw.first + k);
                    }
                }
            }
        }
    }
    // The comparisons above must have covered more than 1000 vertices over all rounds.
    EXPECT_GT(compared, 1000u);
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// Lifts by hand: the bare decal range placed at (10, 20, 30) unturned.
TEST(NativeMeshTemplate, DecalVerticesRideTheirNormals)
{
    uint32_t bare = 0;
    World w(MeshWithBareDecal(&bare));
    w.Add(bare, kAssetKindModel, RenderVec3{10, 20, 30});
    RenderNativeMeshTemplateCache *cache = nullptr;
    const Built built = Build(w, &cache, kRenderNativeLocalWritten);
    ASSERT_EQ(built.vertexCount, 3u);
    // b at (1, 0, 0) rides twice its normal (0, 0.6, 0.8) to (11, 21.2, 31.6); c's normal (0, 0,
    // 3) normalizes to (0, 0, 1) and lifts it by 2 in z; a, without a normal, stays at the origin
    // of placement.
    const RenderVec3 want[3] = {{10, 20, 30}, {11, 20 + 1.2f, 30 + 1.6f}, {10, 21, 32}};
    for (uint32_t k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(built.vertices[k].position.x, want[k].x) << k;
        EXPECT_FLOAT_EQ(built.vertices[k].position.y, want[k].y) << k;
        EXPECT_FLOAT_EQ(built.vertices[k].position.z, want[k].z) << k;
        // The fog flag Add sets gives every vertex fog[3] of 1.
        EXPECT_EQ(built.vertices[k].fog[3], 1.0f);
    }
    EXPECT_FLOAT_EQ(built.vertices[1].fog[1], 20.0f); // fog keeps the unlifted point
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// With 31 MiB charged a 2 MiB template is refused: the triangle route
// builds the instance, so no span names a template.
TEST(NativeMeshTemplate, FullBudgetFallsBackToTriangles)
{
    // Index count of the big range, large enough that its charge exceeds 2 MiB as asserted below.
    const uint32_t twoMiB = 18726; // 2 MiB + 296 bytes
    ASSERT_GT(RenderNativeMeshTemplateCharge(twoMiB), 2u * kMiB);
    MeshBuilder builder = FixtureMesh();
    AddFacingTriangle(builder, std::vector<uint32_t>(3, kFixtureWord0).data(), 0.0f);
    // Pads the new range out to twoMiB indices by repeating the range's last index.
    builder.indices.resize(builder.boundaries.back() + twoMiB, builder.indices.back());
    builder.EndRange();
    const uint32_t big = (uint32_t)builder.boundaries.size() - 2;
    World w(builder);
    w.Add(big, kAssetKindModel, RenderVec3{0, 0, -10});
    RenderNativeMeshTemplateCache *cache = nullptr;
    // Builds a small template so the cache exists before its charge is forced.
    ASSERT_NE(RenderNativeMeshTemplateAcquire(&cache, &w.mesh, 0, kFixtureTriangle), nullptr);
    // With this much charged, the big template's charge would pass the budget.
    cache->charged = 31u * kMiB;
    // Twice the range's index count in vertices, so the triangle route can build the whole
    // instance without being cut.
    const Built built = Build(w, &cache, kRenderNativeLocalReserved, 2 * twoMiB);
    // The refused template charged nothing.
    EXPECT_EQ(cache->charged, 31u * kMiB);
    ASSERT_EQ(built.drawCount, 1u);
    EXPECT_EQ(built.draws[0].meshTemplate, nullptr);
    EXPECT_EQ(built.vertexCount, twoMiB);
    // Up to the budget exactly a template is still built.
    cache->charged = kRenderTemplateBudget - RenderNativeMeshTemplateCharge(twoMiB);
    EXPECT_NE(RenderNativeMeshTemplateAcquire(&cache, &w.mesh, 0, big), nullptr);
    EXPECT_EQ(cache->charged, (uint64_t)kRenderTemplateBudget);
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// A range whose triangles all drop: charged, no spans, the instance skipped.
TEST(NativeMeshTemplate, EmptyTemplateChargesAndSkips)
{
    World w;
    // Every triangle of the mixed range drops, so entity 100 yields nothing.
    w.Add(kFixtureMixed, kAssetKindModel, RenderVec3{0, 0, -10});
    w.Add(kFixtureTriangle, kAssetKindModel, RenderVec3{0, 0, -10});
    RenderNativeMeshTemplateCache *cache = nullptr;
    const Built built = Build(w, &cache, kRenderNativeLocalWritten);
    ASSERT_NE(cache, nullptr);
    // Both ranges are charged as 3-index templates, the empty one included.
    EXPECT_EQ(cache->charged, 2 * RenderNativeMeshTemplateCharge(3));
    const RenderNativeMeshTemplate *mixed = RenderNativeMeshTemplateAcquire(&cache, &w.mesh, 0, kFixtureMixed);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->spanCount, 0u);
    ASSERT_EQ(built.drawCount, 1u);
    // The only draw comes from the second instance, entity 101; entity 100 was skipped.
    EXPECT_EQ(built.draws[0].sourceEntity, 101u);
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// A template span that does not fit is cut to whole triangles.
TEST(NativeMeshTemplate, SpansCutAtTheVertexCapacity)
{
    World w;
    w.Add(kFixtureCube, kAssetKindModel, RenderVec3{0, 0, -10});
    RenderNativeMeshTemplateCache *cache = nullptr;
    // The cube's two 18-vertex spans against 25 vertices: the first fits, and the 7 left for the
    // second are cut to two whole triangles, 6 vertices, for 24 in all.
    const Built built = Build(w, &cache, kRenderNativeLocalReserved, 25);
    ASSERT_EQ(built.drawCount, 2u);
    EXPECT_EQ(built.draws[0].count, 18u);
    EXPECT_EQ(built.draws[1].count, 6u);
    EXPECT_EQ(built.vertexCount, 24u);
    // With 20 the second span gets 2 vertices, less than one triangle, so it is dropped rather
    // than cut to nothing.
    EXPECT_EQ(Build(w, &cache, kRenderNativeLocalReserved, 20).drawCount, 1u);
    RenderNativeMeshTemplateCacheRelease(&cache);
}

// Cars seen by the main view and by a mirror behind it: written local
// draws (and placed spans) are camera-free, so the mirror keeps nothing of
// its own; reserved ones cannot be compared and are left alone.
TEST(NativeMeshTemplate, MirrorOfTheSameCarsShares)
{
    World w;
    w.Add(kFixtureCube, kAssetKindModel, RenderVec3{0, 0, -10});
    w.Add(kFixtureCarDecal, kAssetKindTrackModel1, RenderVec3{5, 0, -10});
    w.Add(kFixtureCube, kAssetKindTrackModel1, RenderVec3{0, 0, 10});
    RenderNativeMeshTemplateCache *cache = nullptr;
    for (int32_t mode : {kRenderNativeLocalExpand, kRenderNativeLocalWritten, kRenderNativeLocalReserved}) {
        const Built main = Build(w, &cache, mode);
        World mirrored;
        // Copies the main world, instance storage pointer included, and turns the camera half a
        // turn about y.
        mirrored.world = w.world;
        mirrored.world.camera.transform.eulerDegrees.y = 180.0f;
        mirrored.mesh = w.mesh;
        Built mirror = Build(mirrored, &cache, mode);
        // The share call expects the mirror's vertices straight after the main view's, so both are
        // concatenated and the mirror's draws shifted by the main count.
        std::vector<RenderNativeVertex> vertices(main.vertices.begin(), main.vertices.begin() + main.vertexCount);
        vertices.insert(vertices.end(), mirror.vertices.begin(), mirror.vertices.begin() + mirror.vertexCount);
        for (uint32_t d = 0; d < mirror.drawCount; d++) {
            mirror.draws[d].first += main.vertexCount;
        }
        const uint32_t kept =
            RenderShareNativeViewVertices(vertices.data(), main.vertexCount, main.draws.data(), main.drawCount,
                                          mirror.vertexCount, mirror.draws.data(), mirror.drawCount);
        // Expand and written draws all match main runs, so only the main vertices stay; reserved
        // draws cannot be matched, so all stay, which also needs the mirror to build as many
        // vertices as the main view.
        EXPECT_EQ(kept, mode == kRenderNativeLocalReserved ? 2 * main.vertexCount : main.vertexCount) << mode;
    }
    RenderNativeMeshTemplateCacheRelease(&cache);
}

TEST(NativeMeshTemplate, ExpandRefusals)
{
    World w;
    w.Add(kFixtureCube, kAssetKindModel, RenderVec3{0, 0, -10});
    RenderNativeMeshTemplateCache *cache = nullptr;
    const Built built = Build(w, &cache, kRenderNativeLocalReserved);
    ASSERT_EQ(built.drawCount, 2u);
    // The second of the cube's two local draws, taken from a reserved build so its vertices are
    // not in the buffer.
    const RenderNativeDraw local = built.draws[1]; // template vertices 18..35
    std::vector<RenderNativeVertex> out(64);
    struct Case {
        const char *name;
        void (*change)(RenderNativeDraw &draw);
        uint32_t capacity;
        int32_t result;
    };
    // 18 vertices expand into 18 slots but not 17; a draw without a template, or a template start
    // that would run past the template's 36 vertices, is refused, including a start whose sum with
    // the count wraps past 32 bits.
    const Case cases[] = {
        {"as built", [](RenderNativeDraw &) {}, 18, 1},
        {"an ordinary span", [](RenderNativeDraw &d) { d.meshTemplate = nullptr; }, 64, 0},
        {"beyond the capacity", [](RenderNativeDraw &) {}, 17, 0},
        {"beyond the template", [](RenderNativeDraw &d) { d.templateFirst = 19; }, 64, 0},
        {"far beyond the template", [](RenderNativeDraw &d) { d.templateFirst = 0xFFFFFFF0u; }, 64, 0},
    };
    for (const Case &c : cases) {
        // Each case starts again from the unchanged draw.
        RenderNativeDraw draw = local;
        c.change(draw);
        EXPECT_EQ(RenderExpandNativeLocalDraw(&draw, out.data(), c.capacity), c.result) << c.name;
    }
    RenderNativeMeshTemplateCacheRelease(&cache);
}

} // namespace
