// The importer against the classic course-model drawer: the same builder
// course models, installed once, drawn with a camera that only moves them
// away and imported. Each drawn quad's corners must be the imported
// vertices projected in order, and its texture words (u, v, CLUT, page)
// the imported ones.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"
#include "modern/asset_kind.h"
#include "modern/material_word.h"
#include "modern/native_importer.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/frame_context_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Puts the geometry unit in one fixed state that both the drawer and ProjectRender use. Rotation
// is identity (4096 is 1.0), the model sits 2048 ahead, the projection distance is 256 and the
// centre is (160, 120). A point 100 units off the axis therefore lands about 12.5 pixels from the
// centre.
class NativeImporterClassicTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        InitGeom();
        SetGeomOffset(160, 120);
        SetGeomScreen(256);
        GteMatrix camera{};
        camera.m[0][0] = camera.m[1][1] = camera.m[2][2] = 4096;
        camera.t[2] = 2048;
        SetRotMatrix(&camera);
        SetTransMatrix(&camera);
        g_RenderState.screen = {0, 0, 319, 239};
        g_RenderState.courseDepthShift = kCourseDepthShift;
        g_RenderState.secondDepthShift = kCourseDepthShift;
        g_RenderState.mirrorFlag = 0;
        g_RenderState.objectFlags = 0;
        UseAuxiliaryModelTextures(0);
        TrackAssetIdentitySet(-1);
        NativeAssetImporterInit();
    }
    // The importer is shut down before the course models it read are cleared, and the globals are
    // zeroed so that no later test sees these models.
    void TearDown() override
    {
        NativeAssetImporterShutdown();
        memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
        g_CourseModelCount = 0;
        g_CourseModelOwner = kModelOwnerUnknown;
        FrameContextTest::TearDown();
    }
};

// Turns an imported vertex back to game axes and projects it with the drawer's own state. The
// result is the packed screen word (x low, y high) that a drawn corner must equal.
uint32_t ProjectRender(const float position[3])
{
    // Render axes back to the game's: y and z turn round.
    const GteShortVector v = {(int16_t)position[0], (int16_t)-position[1], (int16_t)-position[2], 0};
    int32_t sxy = 0, p = 0, flag = 0;
    RotTransPers(&v, &sxy, &p, &flag);
    return (uint32_t)sxy;
}

// Undoes the texel-centre mapping (b + 0.5) / 256. For b = 10 the coordinate is 10.5 / 256, and
// 10.5 - 0.5 gives 10 back.
uint32_t Byte(float coordinate)
{
    return (uint32_t)(coordinate * 256.0f - 0.5f);
}

TEST_F(NativeImporterClassicTest, DrawnCornersAndTextureWordsAreTheImportedOnes)
{
    // A square facing the camera, its vertex table shuffled so the faces'
    // corner indices are not 0, 1, 2, 3.
    const std::vector<AssetVertex> table = {{100, 100, 0}, {-100, -100, 0}, {-100, 100, 0}, {100, -100, 0}};
    AssetCourseFace plain;
    plain.vertices[0] = 1, plain.vertices[1] = 3, plain.vertices[2] = 2, plain.vertices[3] = 0;
    const uint8_t uv[8] = {10, 20, 250, 30, 40, 200, 240, 220};
    memcpy(plain.uv, uv, sizeof(uv));
    plain.r = 90, plain.g = 100, plain.b = 110;
    plain.clut = 0x7E05;
    plain.page = 0x0107;
    AssetCourseFace windowed = plain;
    windowed.clut = 0x7E06;
    windowed.page = 0x0088;
    // This word gives a present window in the importer test's window-word cases.
    windowed.window = 0xE2000000u | 28 | 24 << 5 | 7 << 10 | 9 << 15;
    std::vector<AssetModel> models(2);
    models[0].vertices = table;
    models[0].groups = {AssetFaceGroup(1, {AssetCourseFaceRecord(1, plain)})};
    models[1].vertices = table;
    models[1].groups = {AssetFaceGroup(2, {AssetCourseFaceRecord(2, windowed)})};
    const AssetBytes block = AssetBuildCourseModels(models);
    // Registered with no owner while the track identity is -1, so the importer takes these models
    // under the asked number 90.
    ASSERT_EQ(RegisterCourseModels(block.data(), block.size(), kModelOwnerUnknown), 1);

    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = 90;
    instance.kind = kAssetKindCourse;
    const RuntimeCachedMesh *found = NativeAssetImporterFind(&instance);
    ASSERT_NE(found, nullptr);
    for (uint32_t model = 0; model < 2; model++) {
        SCOPED_TRACE(model);
        UseContext(1);
        SubmitCourseModel((int32_t)model);
        std::vector<zvtest::OtPacket> quads;
        for (const zvtest::OtPacket &packet : Packets()) {
            // Keeps only four-corner textured polygons (commands 0x2C to 0x2F). Their nine words
            // are the command, then a screen position and a texture word for each corner. The
            // first texture word's high half is the CLUT and the second's is the page.
            if ((packet.code & 0xFC) == 0x2C) {
                quads.push_back(packet);
            }
        }
        ASSERT_EQ(quads.size(), 1u);
        const std::vector<uint32_t> &w = quads[0].words;
        ASSERT_EQ(w.size(), 9u);
        uint32_t first = 0, count = 0;
        ASSERT_TRUE(RuntimeMeshRange(&found->mesh, model, &first, &count));
        // Six indices: the quad as two triangles.
        ASSERT_EQ(count, 6u);
        uint32_t base = 0;
        // The range's first index is the quad's first vertex, and the corners follow it in face
        // order; pairing corner k with vertex base + k relies on this.
        ASSERT_TRUE(RuntimeMeshIndex(&found->mesh, first, &base));
        for (uint32_t k = 0; k < 4; k++) {
            RuntimeVertex vertex;
            ASSERT_TRUE(RuntimeMeshVertex(&found->mesh, base + k, &vertex));
            EXPECT_EQ(w[1 + 2 * k], ProjectRender(vertex.position)) << k;
            EXPECT_EQ(w[2 + 2 * k] & 0xFFFF, Byte(vertex.v) << 8 | Byte(vertex.u)) << k;
            MaterialKey key;
            ASSERT_TRUE(NativeAssetImporterMaterialKey(&instance, (uint32_t)MaterialWordIndex(vertex.material), &key));
            // Each corner's key is looked up from its own material word; only the page's low nine
            // bits are compared.
            EXPECT_EQ(w[2] >> 16, key.clut) << k;
            EXPECT_EQ(w[4] >> 16 & 0x1FF, key.page & 0x1FFu) << k;
        }
    }
}

} // namespace
