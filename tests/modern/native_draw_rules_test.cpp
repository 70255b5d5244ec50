// The native draw sets' CPU rules: classes and coat values, which spans
// share a draw call, the uniform blocks (local placement, camera, lamp
// patches, scene light, glows) and the world pack's upload range. Expected
// values are worked by hand from the rules and the shaders' formulas.
#include "modern/modern_native_local.h"
#include "modern/native_draw_rules.h"
#include "modern/render_material.h"
#include "render/native_mesh_template.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// Builds a draw span with every field zeroed except the asset set, the material word and the index
// count. The default count of 3 is one triangle, so each case sets only the fields it tests.
RenderNativeDraw Span(uint32_t assetSet, int32_t material, uint32_t count = 3)
{
    RenderNativeDraw span = {};
    span.assetSet = assetSet;
    span.material = material;
    span.count = count;
    return span;
}

// Each row passes a span and a cached texture entry, or none, to ModernNativeClassify and checks
// the pipeline, draw class and coat it picks. A textured material with no entry, or a span of no
// indices, gets pipeline -1 and no class. A material of -1 needs no entry and takes a colour
// pipeline. Blending wins over decal and car for the class, while a blended decal still keeps the
// decal variant of the transparent pipeline.
TEST(NativeDrawClassesTest, ClassPipelineAndCoat)
{
    ModernNativeTexture opaque = {}, blended = {};
    blended.blended = 1;
    struct Case {
        const char *name;
        RenderNativeDraw span;
        const ModernNativeTexture *entry;
        int32_t pipeline, drawClass;
        uint32_t coat;
    };
    // A count of 0 draws nothing, even with an opaque entry at hand.
    RenderNativeDraw empty = Span(kAssetKindCourse, 4, 0);
    RenderNativeDraw decal = Span(kAssetKindCourse, 4);
    decal.decal = 1;
    RenderNativeDraw untexturedDecal = Span(kAssetKindTerrain, -1);
    untexturedDecal.decal = 1;
    RenderNativeDraw body = Span(kAssetKindModel, 7);
    RenderNativeDraw wheel = Span(kAssetKindModel, 0x4100);
    wheel.component = 2;
    // A track-model span of component 3 classes as a car with coat 0, while the untextured
    // track-model row below, at component 0, gets coat 2.
    RenderNativeDraw plainWheel = Span(kAssetKindTrackModel1, 0x3000);
    plainWheel.component = 3;
    RenderNativeDraw untexturedWheel = Span(kAssetKindModel, -1);
    untexturedWheel.component = 2;
    const Case cases[] = {
        {"count 0", empty, &opaque, -1, kNativeClassNone, 1},
        {"textured, not cached", Span(kAssetKindCourse, 4), nullptr, -1, kNativeClassNone, 1},
        {"blended decal", decal, &blended, kNativeTexturedTransparentDecal, kNativeClassBlended, 1},
        {"blended", Span(kAssetKindCourse, 4), &blended, kNativeTexturedTransparent, kNativeClassBlended, 1},
        {"blended car body", body, &blended, kNativeTexturedTransparent, kNativeClassBlended, 2},
        {"decal", decal, &opaque, kNativeTexturedOpaqueDecal, kNativeClassDecal, 1},
        {"plain scenery", Span(kAssetKindTerrain, 0), &opaque, kNativeTexturedOpaque, kNativeClassScenery, 1},
        {"plain car body", body, &opaque, kNativeTexturedOpaque, kNativeClassCar, 2},
        {"plain track car", plainWheel, &opaque, kNativeTexturedOpaque, kNativeClassCar, 0},
        {"car wheel 0x4100", wheel, &opaque, kNativeTexturedOpaque, kNativeClassCar, 2},
        {"untextured decal", untexturedDecal, nullptr, kNativeColorOpaqueDecal, kNativeClassDecal, 1},
        {"untextured scenery", Span(kAssetKindCourse, -1), nullptr, kNativeColorOpaque, kNativeClassScenery, 1},
        {"untextured car part", untexturedWheel, nullptr, kNativeColorOpaque, kNativeClassCar, 0},
        {"untextured car body", Span(kAssetKindTrackModel1, -1), nullptr, kNativeColorOpaque, kNativeClassCar, 2},
        // A word without bit 29 is an index too: textured.
        {"material word index", Span(kAssetKindCourse, 0x1234), nullptr, -1, kNativeClassNone, 1},
    };
    for (const Case &c : cases) {
        const ModernNativeDrawMaterial m = ModernNativeClassify(&c.span, c.entry);
        // The row's name goes into any failure message, so a broken row can be told from the rest.
        EXPECT_EQ(m.pipeline, c.pipeline) << c.name;
        EXPECT_EQ(m.drawClass, c.drawClass) << c.name;
        EXPECT_EQ(m.coat, c.coat) << c.name;
    }
}

// Two neighbouring spans and their bindings; each case changes the second.
struct Pair {
    // Spans a and b, their classified materials and their index bindings, in the order
    // ModernNativeJoinsDraw takes them.
    RenderNativeDraw a, b;
    ModernNativeDrawMaterial ma, mb;
    ModernNativeGeometryBinding ba, bb;
};

// Builds the baseline pair: b is a copy of a except that its first index is 6, so both are the
// same car body of 6 indices (entity and source entity 11, lighting 1). The bindings share one
// buffer and put a at first 30 and b at 36, which is 30 plus a's 6, so b's indices follow a's with
// no gap. In this state the two join.
Pair Neighbours()
{
    // A static entry lives past this call; handing it to Classify makes both spans textured rather
    // than unclassed.
    static ModernNativeTexture texture;
    static SDL_GPUBuffer *const kBuffer = reinterpret_cast<SDL_GPUBuffer *>(0x1000);
    Pair p = {};
    p.a = Span(kAssetKindModel, 9, 6);
    p.a.entity = 11;
    p.a.sourceEntity = 11;
    p.a.constants.lighting = 1.0f;
    p.b = p.a;
    p.b.first = 6;
    p.ma = ModernNativeClassify(&p.a, &texture);
    p.mb = p.ma;
    p.ba = ModernNativeGeometryBinding{kBuffer, 30, 0, nullptr};
    p.bb = ModernNativeGeometryBinding{kBuffer, 36, 0, nullptr};
    return p;
}

// Each row edits a fresh baseline pair and asks whether b may be appended to the draw that holds
// a, given the count of indices gathered so far. Entity identity splits coat-2 bodies but not
// wheels or coat-0 spans.
TEST(NativeDrawClassesTest, NeighboursShareADrawOnlyWhenTheGpuCannotTellThemApart)
{
    struct Case {
        const char *name;
        void (*change)(Pair &);
        uint32_t accumulated;
        int joins;
    };
    // Only its address is used: both spans point at the same template.
    static RenderNativeMeshTemplate handle;
    const Case cases[] = {
        {"equal neighbours", [](Pair &) {}, 6, 1},
        {"another car's part (coat 2)", [](Pair &p) { p.b.entity = 12; }, 6, 0},
        {"another entity at coat 0",
         [](Pair &p) {
             // With coat 0 on both materials, the differing entity no longer splits the draw.
             p.ma.coat = p.mb.coat = 0;
             p.b.entity = 12;
         },
         6, 1},
        {"another track car's body",
         [](Pair &p) {
             // Track-model bodies with entity 0 are told apart by source entity alone.
             p.a.assetSet = p.b.assetSet = kAssetKindTrackModel1;
             p.a.entity = p.b.entity = 0;
             p.b.sourceEntity = 4;
         },
         6, 0},
        // Each body's material carries its own lamps.
        {"another own-car body", [](Pair &p) { p.b.sourceEntity = 12; }, 6, 0},
        {"another car's wheel",
         [](Pair &p) {
             // Wheels (component 2) of different source entities still join, unlike bodies.
             p.a.component = p.b.component = 2;
             p.b.sourceEntity = 12;
         },
         6, 1},
        {"a gap before the next first", [](Pair &p) { p.bb.first = 39; }, 6, 0},
        {"an unfinished triangle", [](Pair &p) { p.bb.first = 35; }, 5, 0},
        {"another constant block", [](Pair &p) { p.b.constants.uvOffset = 0.5f; }, 6, 0},
        {"another class", [](Pair &p) { p.mb.drawClass = kNativeClassBlended; }, 6, 0},
        {"another buffer", [](Pair &p) { p.bb.vertexBuffer = reinterpret_cast<SDL_GPUBuffer *>(0x2000); }, 6, 0},
        {"resident, same placement",
         [](Pair &p) {
             // Resident spans sharing one template and one placement join. The next two rows split
             // them by a moved position or by a differing fog flag, and the last splits a resident
             // binding from world vertices.
             p.a.meshTemplate = p.b.meshTemplate = &handle;
             p.ba.resident = p.bb.resident = 1;
         },
         6, 1},
        {"resident, placement moved",
         [](Pair &p) {
             p.a.meshTemplate = p.b.meshTemplate = &handle;
             p.ba.resident = p.bb.resident = 1;
             p.b.localTransform.position.x = 1.0f;
         },
         6, 0},
        {"resident, other fog bit",
         [](Pair &p) {
             p.a.meshTemplate = p.b.meshTemplate = &handle;
             p.ba.resident = p.bb.resident = 1;
             p.b.instanceFlags = kRenderFlagFog;
         },
         6, 0},
        {"resident beside world vertices", [](Pair &p) { p.bb.resident = 1; }, 6, 0},
    };
    for (const Case &c : cases) {
        // A fresh pair per row keeps one row's edits out of the next.
        Pair p = Neighbours();
        c.change(p);
        // Worked: with 6 gathered, the next first must be 30 + 6 = 36, so 39 leaves a gap. With 5
        // gathered, 35 is contiguous, but 5 indices are not whole triangles, so that row is
        // refused too.
        EXPECT_EQ(ModernNativeJoinsDraw(&p.a, &p.ma, &p.ba, c.accumulated, &p.b, &p.mb, &p.bb), c.joins) << c.name;
    }
}

// The shadow rule compares texture entries, uv offset and the index run, but not lighting or
// entity. The entries one and two hold the same zeroed contents yet do not join, so entries are
// told apart by address, not by value.
TEST(NativeDrawClassesTest, ShadowNeighboursNeedTheSameTextureAndOffset)
{
    ModernNativeTexture one = {}, two = {};
    Pair p = Neighbours();
    EXPECT_EQ(ModernNativeJoinsShadowDraw(&p.a, &one, &p.ba, 6, &p.b, &one, &p.bb), 1);
    EXPECT_EQ(ModernNativeJoinsShadowDraw(&p.a, &one, &p.ba, 6, &p.b, &two, &p.bb), 0);
    p.b.constants.uvOffset = 0.25f;
    EXPECT_EQ(ModernNativeJoinsShadowDraw(&p.a, &one, &p.ba, 6, &p.b, &one, &p.bb), 0);
    // Lighting alone does not matter to depth.
    p = Neighbours();
    // Different lighting and a different entity would split a coat-2 main-pass draw, but they
    // leave this depth-only draw joined.
    p.b.constants.lighting = 0.0f;
    p.b.entity = 3;
    EXPECT_EQ(ModernNativeJoinsShadowDraw(&p.a, &one, &p.ba, 6, &p.b, &one, &p.bb), 1);
}

// The shader's Euler placement (x, then y, then z), written from the
// native vertex program's rules.
RenderVec3 ShaderEuler(const NativeLocal &l, RenderVec3 v)
{
    // In the Euler mode, rotation0 holds the cosines and rotation1 the sines of the x, y and z
    // angles, as the next test's checks of cos 0, cos 90 and sin 90 show. Worked for (1, 0, 0) at
    // (0, 90, 0): the x step leaves it, the y step gives x = 1 * 0 = 0 and z = -1 * 1 = -1, and
    // the z step leaves (0, 0, -1).
    const float *c = l.rotation0, *s = l.rotation1;
    float y = v.y * c[0] - v.z * s[0], z = v.y * s[0] + v.z * c[0];
    v.y = y;
    v.z = z;
    // Turn about y: x and z mix, and the sine's sign is flipped relative to the x and z turns.
    float x = v.x * c[1] + v.z * s[1];
    z = -v.x * s[1] + v.z * c[1];
    v.x = x;
    v.z = z;
    // Turn about z: x and y mix, and z stays.
    x = v.x * c[2] - v.y * s[2];
    y = v.x * s[2] + v.y * c[2];
    return RenderVec3{x, y, v.z};
}

RenderVec3 ShaderMatrix(const NativeLocal &l, RenderVec3 v)
{
    // In the quaternion mode the three rows form a rotation matrix; each output coordinate is one
    // row dotted with the input.
    const float *r[3] = {l.rotation0, l.rotation1, l.rotation2};
    float out[3];
    for (int i = 0; i < 3; i++) {
        out[i] = r[i][0] * v.x + r[i][1] * v.y + r[i][2] * v.z;
    }
    return RenderVec3{out[0], out[1], out[2]};
}

// positionMode[3] names the placement mode: 1 for Euler angles, 2 for the matrix built from a
// quaternion. The quaternion here is (0, 3h, 0, 3h) with h = sqrt(0.5), of length 3. Normalised,
// it is (0, h, 0, h), the same quarter turn about y, so both modes must place every probe alike.
TEST(NativeUniformsTest, LocalPlacementByQuaternionMatchesTheEulerAngles)
{
    RenderNativeDraw euler = Span(kAssetKindModel, 1);
    euler.localTransform.position = RenderVec3{10, 20, 30};
    euler.localTransform.scale = RenderVec3{0.25f, 0.25f, 0.25f};
    euler.localTransform.eulerDegrees = RenderVec3{0, 90, 0};
    // positionMode[0] carries the position, scaleFog[0] the scale, and rotation0[3] the decal
    // lift, which is 0 for a span that is not a decal.
    NativeLocal l;
    ModernNativeBuildLocal(&euler, &l);
    EXPECT_EQ(l.positionMode[3], 1.0f);
    EXPECT_EQ(l.positionMode[0], 10.0f);
    EXPECT_EQ(l.scaleFog[0], 0.25f);
    EXPECT_NEAR(l.rotation0[0], 1.0f, 1e-6f); // cos 0
    EXPECT_NEAR(l.rotation0[1], 0.0f, 1e-6f); // cos 90
    EXPECT_NEAR(l.rotation1[1], 1.0f, 1e-6f); // sin 90
    EXPECT_EQ(l.rotation0[3], 0.0f);
    // A quarter turn about y takes +x to -z.
    RenderVec3 turned = ShaderEuler(l, RenderVec3{1, 0, 0});
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, -1.0f, 1e-6f);

    RenderNativeDraw quaternion = euler;
    quaternion.localTransform.hasQuaternion = 1;
    const float half = sqrtf(0.5f);
    const float q[4] = {0.0f, half * 3.0f, 0.0f, half * 3.0f}; // normalised by the build
    memcpy(quaternion.localTransform.quaternion, q, sizeof(q));
    NativeLocal m;
    ModernNativeBuildLocal(&quaternion, &m);
    EXPECT_EQ(m.positionMode[3], 2.0f);
    // Row 2 of (-1, 0, 0) sends +x to z = -1, while rows 0 and 1 give 0, matching the Euler turn
    // checked above.
    const float rows[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (int i = 0; i < 3; i++) {
        const float *row = i == 0 ? m.rotation0 : i == 1 ? m.rotation1 : m.rotation2;
        for (int j = 0; j < 3; j++) {
            EXPECT_NEAR(row[j], rows[i * 3 + j], 1e-6f) << i << "," << j;
        }
    }
    // The third probe has no zero coordinate, so every matrix entry and every Euler step shows in
    // the result.
    const RenderVec3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -2.0f, 5.0f}};
    for (const RenderVec3 &v : probes) {
        const RenderVec3 a = ShaderEuler(l, v), b = ShaderMatrix(m, v);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    // A quaternion of length zero keeps the Euler placement.
    memset(quaternion.localTransform.quaternion, 0, sizeof(q));
    ModernNativeBuildLocal(&quaternion, &m);
    EXPECT_EQ(m.positionMode[3], 1.0f);
}

// scaleFog[3] is the fog switch and rotation0[3] the decal lift. The table fixes the outcomes: the
// instance fog flag, or the 0x08000000 material bit at variant 1, gives fog. The 0x04000000 bit
// gives fog at variants 0 and 2 but not at 1, and the 0x10000000 bit at variant 0 gives none. The
// lift is 2.0 on every decal row and 0 on the rest.
TEST(NativeUniformsTest, LocalFogFlagAndDecalLift)
{
    struct Case {
        uint32_t instanceFlags, materialFlags;
        uint8_t variant, decal;
        float fog, lift;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f, 0.0f},
        {kRenderFlagFog, 0, 1, 0, 1.0f, 0.0f},
        {0, 0x08000000, 1, 0, 1.0f, 0.0f},
        {0, 0x04000000, 0, 0, 1.0f, 0.0f},
        {0, 0x04000000, 1, 0, 0.0f, 0.0f},
        {0, 0x04000000, 2, 1, 1.0f, 2.0f},
        {0, 0x10000000, 0, 1, 0.0f, 2.0f},
    };
    for (const Case &c : cases) {
        RenderNativeDraw span = Span(kAssetKindModel, 1);
        span.instanceFlags = c.instanceFlags;
        span.materialFlags = c.materialFlags;
        span.variant = c.variant;
        span.decal = c.decal;
        NativeLocal l;
        ModernNativeBuildLocal(&span, &l);
        EXPECT_EQ(l.scaleFog[3], c.fog) << c.instanceFlags << " " << c.materialFlags << " " << (int)c.variant;
        EXPECT_EQ(l.rotation0[3], c.lift) << (int)c.decal;
    }
}

// A camera at the origin with no turn, unit scale and the given field of view and clip planes;
// every fog and sky field starts at zero.
RenderCamera Camera(float fov, float nearPlane, float farPlane)
{
    RenderCamera camera = {};
    camera.transform.scale = RenderVec3{1, 1, 1};
    camera.fovDegrees = fov;
    camera.near = nearPlane;
    camera.far = farPlane;
    return camera;
}

// Worked with fov 90, aspect 2.0 (the third argument), near 1 and far 100: projection[1] = 1 / tan
// 45 = 1 and projection[0] = 1 / 2 = 0.5. projection[2] = far / (far - near) = 100 / 99, and
// projection[3] = -far * near / (far - near) = -100 / 99. fogRange holds fog near 100, fog far
// 500, 1 / 100 = 0.01, and 1 / 100 - 1 / 500 = 0.008.
TEST(NativeUniformsTest, CameraRowsProjectionAndFog)
{
    RenderCamera camera = Camera(90.0f, 1.0f, 100.0f);
    camera.transform.position = RenderVec3{5, 6, 7};
    camera.fogColor = RenderVec3{0.5f, 0.25f, 0.125f};
    camera.fogNear = 100.0f;
    camera.fogFar = 500.0f;
    NativeCamera block;
    ASSERT_EQ(ModernNativeBuildCamera(&camera, &block, 2.0f, 0), 1);
    EXPECT_EQ(block.position[0], 5.0f);
    EXPECT_FLOAT_EQ(block.projection[0], 0.5f);
    EXPECT_FLOAT_EQ(block.projection[1], 1.0f);
    EXPECT_FLOAT_EQ(block.projection[2], 100.0f / 99.0f);
    EXPECT_FLOAT_EQ(block.projection[3], -100.0f / 99.0f);
    EXPECT_EQ(block.fogColor[0], 0.5f);
    EXPECT_EQ(block.fogColor[3], 0.0f);
    EXPECT_FLOAT_EQ(block.fogRange[0], 100.0f);
    EXPECT_FLOAT_EQ(block.fogRange[1], 500.0f);
    EXPECT_FLOAT_EQ(block.fogRange[2], 0.01f);
    EXPECT_FLOAT_EQ(block.fogRange[3], 0.008f);
    // The last argument alone sets fogColor[3]: 0 above, 1 here.
    ASSERT_EQ(ModernNativeBuildCamera(&camera, &block, 2.0f, 1), 1);
    EXPECT_EQ(block.fogColor[3], 1.0f);

    // A fog near of zero turns every fogRange entry to 0.
    camera.fogNear = 0.0f;
    ASSERT_EQ(ModernNativeBuildCamera(&camera, &block, 2.0f, 0), 1);
    for (float v : block.fogRange) {
        EXPECT_EQ(v, 0.0f);
    }
    // At 180 degrees the half-angle's tangent has no finite value, and the build reports failure
    // with 0.
    camera.fovDegrees = 180.0f;
    EXPECT_EQ(ModernNativeBuildCamera(&camera, &block, 2.0f, 0), 0);
}

// A camera turned a quarter to the left (90 degrees about y, by Euler
// angles or by its own rotation as a quaternion) looks along -x: a point 5
// units along -x lies 5 units ahead, at view (0, 0, -5).
TEST(NativeUniformsTest, CameraRowsTakeTheWorldIntoView)
{
    RenderCamera euler = Camera(60.0f, 1.0f, 100.0f);
    euler.transform.eulerDegrees = RenderVec3{0, 90, 0};
    RenderCamera quaternion = Camera(60.0f, 1.0f, 100.0f);
    quaternion.transform.hasQuaternion = 1;
    // (0, h, 0, h) with h = sqrt(0.5) is the quaternion of 90 degrees about y, the same turn as
    // the Euler camera's.
    quaternion.transform.quaternion[1] = sqrtf(0.5f);
    quaternion.transform.quaternion[3] = sqrtf(0.5f);
    for (const RenderCamera *camera : {&euler, &quaternion}) {
        NativeCamera block;
        ASSERT_EQ(ModernNativeBuildCamera(camera, &block, 1.0f, 0), 1);
        const float p[3] = {-5, 0, 0}, q[3] = {0, 3, 0}, r[3] = {0, 0, -2};
        // Dots a point with one of the three view rows; with the camera at the origin, no
        // translation enters.
        auto view = [&](const float v[3], int row) {
            const float *rows[3] = {block.viewRow0, block.viewRow1, block.viewRow2};
            return rows[row][0] * v[0] + rows[row][1] * v[1] + rows[row][2] * v[2];
        };
        EXPECT_NEAR(view(p, 0), 0.0f, 1e-6f);
        EXPECT_NEAR(view(p, 2), -5.0f, 1e-6f);
        EXPECT_NEAR(view(q, 1), 3.0f, 1e-6f); // up stays up
        EXPECT_NEAR(view(r, 0), 2.0f, 1e-6f); // what lay ahead (-z) now lies to the right
    }
}

// Patches come from the rectangles of material 3's lamps, in table order, eight at most. Bounds
// are texel corners over 256: the first headlamp, (128, 64)-(136, 68), gives 0.5, 0.25, 0.53125,
// 0.265625. Emission is a level times a lamp colour: head 0.5 x (2.5, 2.35, 2) = (1.25, 1.175, 1),
// and the tail-or-brake row is 0.8 x (2.5, 0.025, 0.01). emission[3] is the round-lens flag.
TEST(NativeUniformsTest, LampPatchesSkipRepeatsAndEmptyRectanglesUpToEight)
{
    std::vector<CarLamp> table;
    // Each lamp is 8 texels wide and 4 high from (u0, v0).
    auto lamp = [](uint32_t material, float u0, float v0, uint32_t kind, uint32_t round) {
        CarLamp l = {};
        l.material = material;
        l.u0 = u0;
        l.v0 = v0;
        l.u1 = u0 + 8.0f;
        l.v1 = v0 + 4.0f;
        l.levelKind = kind;
        l.roundLens = round;
        return l;
    };
    table.push_back(lamp(3, 128, 64, kCarLampHeadlight, 1));
    table.push_back(lamp(3, 128, 64, kCarLampHeadlight, 1)); // a repeat
    table.push_back(lamp(5, 0, 0, kCarLampTail, 0));         // another material
    CarLamp empty = lamp(3, 16, 16, kCarLampTail, 0);
    empty.u1 = empty.u0;
    table.push_back(empty);
    table.push_back(lamp(3, 32, 0, kCarLampTailOrBrake, 0));
    table.push_back(lamp(3, 128, 64, kCarLampHeadlight, 0)); // same bounds, other shape: kept
    // Brakes at u0 = 0, 10, ..., 70. After the headlamp, the tail-or-brake lamp and the
    // square-lens headlamp take slots 0 to 2, slot 7 gets the brake at 40.
    for (int i = 0; i < 8; i++) {
        table.push_back(lamp(3, 10.0f * i, 200, kCarLampBrake, 0));
    }
    CarLightState lights = {};
    lights.headLevel = 0.5f;
    lights.tailLevel = 0.3f;
    lights.brakeLevel = 0.8f;
    NativeMaterial material = {};
    // The fourth argument picks the material whose lamps are taken.
    ModernMaterialLampPatches(table.data(), (int32_t)table.size(), &lights, 3, &material);
    const NativeLampPatch &head = material.lamps[0];
    EXPECT_FLOAT_EQ(head.bounds[0], 0.5f);
    EXPECT_FLOAT_EQ(head.bounds[1], 0.25f);
    EXPECT_FLOAT_EQ(head.bounds[2], 136.0f / 256.0f);
    EXPECT_FLOAT_EQ(head.bounds[3], 68.0f / 256.0f);
    EXPECT_FLOAT_EQ(head.emission[0], 1.25f);
    EXPECT_FLOAT_EQ(head.emission[1], 1.175f);
    EXPECT_FLOAT_EQ(head.emission[2], 1.0f);
    EXPECT_EQ(head.emission[3], 1.0f);
    const NativeLampPatch &tail = material.lamps[1]; // tail or brake: the brighter, 0.8
    EXPECT_FLOAT_EQ(tail.bounds[0], 32.0f / 256.0f);
    EXPECT_FLOAT_EQ(tail.emission[0], 2.0f);
    EXPECT_FLOAT_EQ(tail.emission[1], 0.02f);
    EXPECT_FLOAT_EQ(tail.emission[2], 0.008f);
    EXPECT_EQ(tail.emission[3], 0.0f);
    EXPECT_EQ(material.lamps[2].emission[3], 0.0f);
    EXPECT_FLOAT_EQ(material.lamps[2].bounds[0], 0.5f);
    // Five brake lamps fill the eight patches; the last three are left out.
    EXPECT_FLOAT_EQ(material.lamps[7].bounds[0], 40.0f / 256.0f);
    EXPECT_FLOAT_EQ(material.lamps[7].emission[0], 2.0f);
}

// The span's source entity names the world instance whose lights are read, here the player car at
// head level 1. Each of its headlamp patches then emits 2.5 and 2.35 in red and green, and no
// third patch is filled.
TEST(NativeUniformsTest, CarBodyMaterialCarriesItsHeadlights)
{
    RenderInstance car = {};
    car.id = kRenderIdPlayerCar;
    car.kind = kAssetKindModel;
    car.assetId = 10;
    car.lights.headLevel = 1.0f;
    RenderWorld world = {};
    world.instances = &car;
    world.instanceCount = world.instanceCapacity = 1;
    RenderNativeDraw span = Span(kAssetKindModel, 3);
    span.assetKey = 10;
    span.sourceEntity = kRenderIdPlayerCar;
    NativeMaterial material = {};
    ModernMaterialUniformCar(&world, &span, &material);
    // The two round headlamps on material 3 of the player's table; the
    // tail lamps have no rectangle.
    EXPECT_FLOAT_EQ(material.lamps[0].bounds[0], 204.0f / 256.0f);
    EXPECT_FLOAT_EQ(material.lamps[0].bounds[1], 46.0f / 256.0f);
    EXPECT_FLOAT_EQ(material.lamps[0].bounds[3], 57.0f / 256.0f);
    EXPECT_FLOAT_EQ(material.lamps[1].bounds[1], 118.0f / 256.0f);
    EXPECT_FLOAT_EQ(material.lamps[1].emission[0], 2.5f);
    EXPECT_FLOAT_EQ(material.lamps[1].emission[1], 2.35f);
    EXPECT_EQ(material.lamps[1].emission[3], 1.0f);
    EXPECT_EQ(material.lamps[2].bounds[2], 0.0f);
    // A wheel, or a body span of another entity, gets none.
    NativeMaterial none = {};
    span.component = 2;
    ModernMaterialUniformCar(&world, &span, &none);
    span.component = 0;
    span.sourceEntity = 3;
    ModernMaterialUniformCar(&world, &span, &none);
    EXPECT_EQ(none.lamps[0].bounds[2], 0.0f);
}

// emissiveAndShading[3] encodes the lighting mode: 1 lit, 0 unlit, -1 inherit. Roughness and
// metallic pass through to surface[0] and surface[1]. A block built from a material alone carries
// no lamp patches, as the zero emission in the last slot shows.
TEST(NativeUniformsTest, MaterialBlock)
{
    RenderMaterial material;
    RenderMaterialDefault(&material);
    material.roughness = 0.25f;
    material.metallic = 0.75f;
    material.alphaMode = kMaterialAlphaMask;
    const struct {
        uint32_t lighting;
        float shading;
    } cases[] = {{kMaterialLightingLit, 1.0f}, {kMaterialLightingUnlit, 0.0f}, {kMaterialLightingInherit, -1.0f}};
    for (const auto &c : cases) {
        material.lighting = c.lighting;
        NativeMaterial block;
        ModernMaterialUniformBuild(&material, 2, &block);
        EXPECT_EQ(block.emissiveAndShading[3], c.shading);
        EXPECT_EQ(block.surface[0], 0.25f);
        EXPECT_EQ(block.surface[1], 0.75f);
        EXPECT_EQ(block.surface[2], 2.0f);
        EXPECT_EQ(block.surface[3], 2.0f);
        EXPECT_EQ(block.lamps[7].emission[0], 0.0f);
    }
}

// The helper camera looks along -z with a 90-degree view. Of four spots of range 10, the one 100
// ahead and the one at (5, 0, -50) are kept, in submission order. The one behind and the one 1000
// aside at depth 10 are dropped.
TEST(NativeUniformsTest, SceneLightKeepsTheSpotsTheCameraMaySee)
{
    RenderWorld world = {};
    world.light.direction = RenderVec3{0, 1, 0};
    const RenderVec3 positions[] = {{0, 0, -100}, {0, 0, 100}, {5, 0, -50}, {1000, 0, -10}};
    for (const RenderVec3 &p : positions) {
        // Each spot's red channel is its 1-based submission number, so the kept spots can be
        // identified by colour.
        RenderSpotLight &spot = world.spotLights[world.spotLightCount++];
        spot.position = p;
        spot.range = 10.0f;
        spot.color = RenderVec3{(float)world.spotLightCount, 0, 0};
    }
    const RenderCamera camera = Camera(90.0f, 1.0f, 1000.0f);
    RenderShadowCascades cascades = {};
    // Cascade c gets texel size c + 1 and a marker of 10 c at row 2, column 3. The block keeps
    // three rows per cascade, so cascade 2's marker lands at shadowRows[8][3] = 20.
    for (int c = 0; c < 4; c++) {
        cascades.maps[c].texelSize = (float)(c + 1);
        cascades.atlas[c][2][3] = 10.0f * (float)c;
    }
    NativeSceneLight light;
    ModernNativeBuildSceneLight(&world, &camera, 1.0f, &cascades, 1024, &light);
    EXPECT_EQ(light.spotCount[0], 2.0f); // ahead and slightly aside; not behind nor far aside
    EXPECT_EQ(light.spots[0].colorInner[0], 1.0f);
    EXPECT_EQ(light.spots[1].colorInner[0], 3.0f);
    EXPECT_EQ(light.spots[1].positionRange[3], 10.0f);
    EXPECT_EQ(light.shadowParams[0], 4.0f);
    // With the 1024 argument, the second shadow parameter is 1 / 2048.
    EXPECT_FLOAT_EQ(light.shadowParams[1], 1.0f / 2048.0f);
    EXPECT_EQ(light.shadowTexel[3], 4.0f);
    EXPECT_EQ(light.shadowRows[3 * 2 + 2][3], 20.0f); // cascade 2's depth row
    // Without cascades, the cascade count in shadowParams[0] drops to 0.
    ModernNativeBuildSceneLight(&world, &camera, 1.0f, nullptr, 1024, &light);
    EXPECT_EQ(light.shadowParams[0], 0.0f); // no map: no cascades to look up
}

// The camera at the origin looks along -z; each spot sits on that axis at the given distance, and
// its direction says which way it faces. The glow point lies 3 units nearer than the lamp, so at
// 50 its view depth is 47, and center[2] is that depth taken through the projection's z row. Size
// grows more slowly than distance: 6 at 50, 8 at 200, 12 at 1000.
TEST(NativeUniformsTest, LampGlows)
{
    const RenderCamera camera = Camera(90.0f, 1.0f, 5000.0f);
    NativeCamera block;
    ASSERT_EQ(ModernNativeBuildCamera(&camera, &block, 1.0f, 0), 1);
    struct Case {
        const char *name;
        float distance;
        RenderVec3 direction, colour;
        int glows;
        float size;
    };
    const Case cases[] = {
        {"half a unit away", 0.5f, {0, 0, 1}, {1, 1, 1}, 0, 0},
        {"seen from behind", 50.0f, {0, 0, -1}, {1, 1, 1}, 0, 0},
        {"barely facing", 50.0f, {0.995f, 0, 0.0998f}, {1, 1, 1}, 0, 0},
        {"glow point behind the near plane", 2.0f, {0, 0, 1}, {1, 1, 1}, 0, 0},
        {"dark", 50.0f, {0, 0, 1}, {0, 0, 0}, 0, 0},
        {"at 50", 50.0f, {0, 0, 1}, {1, 0.5f, 0.25f}, 1, 6.0f},
        {"at 200", 200.0f, {0, 0, 1}, {1, 0.5f, 0.25f}, 1, 8.0f},
        {"at 1000", 1000.0f, {0, 0, 1}, {1, 0.5f, 0.25f}, 1, 12.0f},
    };
    // No glow for a lamp half a unit away, one facing away, or one facing the camera at only about
    // 0.1 of full. None either when the glow point lies at 2 - 3 = -1 deep, behind the near plane
    // at 1, or when the colour is black.
    for (const Case &c : cases) {
        RenderSpotLight spot = {};
        spot.position = RenderVec3{0, 0, -c.distance};
        spot.direction = c.direction;
        spot.color = c.colour;
        NativeGlow glow;
        NativeGlowColor colour;
        ASSERT_EQ(ModernNativeBuildGlow(&camera, &block, &spot, &glow, &colour), c.glows) << c.name;
        if (!c.glows) {
            continue;
        }
        EXPECT_FLOAT_EQ(glow.radius[0], c.size) << c.name;
        EXPECT_FLOAT_EQ(glow.radius[1], c.size) << c.name;
        const float depth = c.distance - 3.0f;
        EXPECT_FLOAT_EQ(glow.center[3], depth) << c.name;
        EXPECT_FLOAT_EQ(glow.center[2], depth * block.projection[2] + block.projection[3]) << c.name;
        // Full facing, no fog: 0.65 of the colour.
        EXPECT_FLOAT_EQ(colour.color[0], 0.65f) << c.name;
        EXPECT_FLOAT_EQ(colour.color[1], 0.325f) << c.name;
        EXPECT_FLOAT_EQ(colour.color[2], 0.1625f) << c.name;
    }
}

// The arguments are: whether the buffer holds an upload, that upload's pool generation, the count
// kept from it, the pack's generation now, and its count. With an upload of the same generation,
// only the entries past the kept ones go up: start 300, count 500 - 300 = 200, cycle 0, and none
// when the count equals what was kept. A new generation, or a buffer with no upload, sends the
// whole pack from 0 with cycle 1.
TEST(NativeUniformsTest, WorldPackUploadRange)
{
    struct Case {
        int32_t uploaded;
        uint64_t uploadedGeneration;
        uint32_t kept;
        uint64_t generation;
        uint32_t count;
        ModernNativeWorldUpload expected;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 500, {0, 500, 1}},    // nothing on the GPU yet
        {1, 1, 300, 1, 500, {300, 200, 0}}, // the kept 300 stay, the old tail is overwritten
        {1, 1, 300, 1, 300, {300, 0, 0}},
        {1, 1, 300, 2, 120, {0, 120, 1}}, // the pool restarted
        {0, 1, 300, 1, 500, {0, 500, 1}}, // the buffer was replaced
    };
    for (const Case &c : cases) {
        const ModernNativeWorldUpload u =
            ModernNativeWorldUploadRange(c.uploaded, c.uploadedGeneration, c.kept, c.generation, c.count);
        EXPECT_EQ(u.start, c.expected.start);
        EXPECT_EQ(u.count, c.expected.count);
        EXPECT_EQ(u.cycle, c.expected.cycle);
    }
}

} // namespace
