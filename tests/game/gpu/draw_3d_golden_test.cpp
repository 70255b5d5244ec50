// A model bank and a course model from the asset builder, installed through
// the registries and drawn end to end on the GPU backend into the frame
// context the 240-line set-up prepared. Expected pixels come from outside
// the drawers: each face's corners from the geometry library's
// RotTransPers, its triangles (0, 1, 2) and (1, 2, 3) filled by the console
// reference (coverage, texel, modulation), deeper faces first. The texture
// page holds one texel index throughout, so every face's texels are one
// colour and interpolation cannot matter; the CLUT says which colour.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/gpu/draw_3d_reference.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/asset_builder.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 384, kHeight = 240;

// CLUT n paints kTexelN, n + 1 kTexelN1.
constexpr uint16_t kClutN1 = kClutN + 1;
constexpr uint16_t kTexelN = Pixel(31, 20, 4), kTexelN1 = Pixel(3, 12, 30);

// A course face of type 1..3: colour at 8, texture words at 12..23, the
// subdivision bases at 26 and 27 and the window at 28 for types 2 and 3.
AssetBytes CourseTexturedFace(uint16_t first, int32_t type, const uint8_t colour[3], uint16_t clut, uint8_t columns,
                              uint8_t rows)
{
    AssetBytes face = FaceRecord(first, type == 1 ? 28 : 32);
    face[8] = colour[0], face[9] = colour[1], face[10] = colour[2];
    PutTexture(face, 12, clut);
    if (type >= 2) {
        face[26] = columns;
        face[27] = rows;
        Put16(face, 28, 0x8421); // a window: any texel of the page is index 1
    }
    return face;
}

// The screen corners of a face, from the geometry library.
Quad Project(const std::vector<AssetVertex> &table, uint16_t first)
{
    GteShortVector corners[4];
    for (int32_t k = 0; k < 4; k++) {
        const AssetVertex &v = table[first + (size_t)k];
        corners[k] = {v.x, v.y, v.z, 0};
    }
    return ProjectCorners(corners);
}

TEST_F(GpuTest, ABuilderModelBankAndCourseModelDrawTheExpectedVideoMemory)
{
    RefVram ref;
    ResetGoldenVram(ref, {kTexelN, kTexelN1});
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    UseMenuModelScreen();
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_AnimTimer = 0;
    UseAuxiliaryModelTextures(0);
    GteMatrix identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
    SetRotMatrix(&identity);
    SetTransMatrix(&identity);

    // The model bank: one model of a flat face, textured faces on CLUT n and
    // n + 1, a back face, and two overlapping flat faces, the far one at
    // twice the depth.
    std::vector<AssetVertex> bankVertices;
    const uint16_t flat = PutSquare(bankVertices, 20, 20, 60, 60, kDepth);
    const uint16_t onN = PutSquare(bankVertices, 80, 20, 120, 60, kDepth);
    const uint16_t onN1 = PutSquare(bankVertices, 140, 20, 180, 60, kDepth);
    const uint16_t back = PutSquare(bankVertices, 200, 20, 240, 60, kDepth, true);
    const uint16_t far = PutSquare(bankVertices, 40, 100, 120, 180, 2 * kDepth);
    const uint16_t near = PutSquare(bankVertices, 80, 140, 140, 200, kDepth);
    AssetModel model;
    model.groups = {{0, {FlatFace(near, 40, 60, 240), FlatFace(flat, 200, 40, 40), FlatFace(back, 255, 255, 255),
                            FlatFace(far, 30, 220, 90)}},
                    {1, {TexturedFace(onN, kClutN), TexturedFace(onN1, kClutN1)}}};
    const AssetBytes bank = AssetBuildModelBank({model}, bankVertices);

    // The course model, at depth index 2 and face depth 0: a flat face, a
    // textured one modulated by its colour, a screen-parallel face of type 2
    // cut 8 × 2 (bases 3, 1; cells 8 × 40 pixels) and a type-3 face whose
    // bases give one windowed quad.
    AssetModel course;
    const uint8_t neutral[3] = {128, 128, 128}, tint[3] = {64, 128, 255};
    const uint16_t courseFlatAt = PutSquare(course.vertices, 20, 200, 60, 230, kDepth);
    const uint16_t tinted = PutSquare(course.vertices, 280, 20, 310, 60, kDepth);
    const uint16_t cut = PutSquare(course.vertices, 200, 120, 264, 200, kDepth);
    const uint16_t single = PutSquare(course.vertices, 280, 80, 310, 110, kDepth);
    course.groups = {{0, {FlatFace(courseFlatAt, 250, 230, 10)}},
                     {1, {CourseTexturedFace(tinted, 1, tint, kClutN1, 0, 0)}},
                     {2, {CourseTexturedFace(cut, 2, neutral, kClutN, 3, 1)}},
                     {3, {CourseTexturedFace(single, 3, neutral, kClutN1, 0, 0)}}};
    const AssetBytes courses = AssetBuildCourseModels({course});

    ASSERT_EQ(RegisterModelBank(bank.data(), bank.size(), kModelBankSlotCustomPreview, kModelOwnerUnknown), 1);
    SelectModelBank(kModelBankSlotCustomPreview);
    ASSERT_EQ(RegisterCourseModels(courses.data(), courses.size(), kModelOwnerUnknown), 1);
    g_RenderState.courseModels = g_NativeCourseModels;

    FrameContext &context = BeginFrame(0);
    SubmitModel(0);
    SubmitCourseModel(0);
    const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

    for (int32_t y = 0; y < 240; y++) {
        for (int32_t x = 0; x < 320; x++) {
            ref.put(x, y, kBackground);
        }
    }
    // Deepest first: the far face, then the near one over it, then the rest,
    // which overlap nothing; the back face leaves the background. The
    // model's textured faces are raw texels; course faces modulate theirs by
    // the face colour, dithered as the drawing environment asks. The cut
    // face is 8 × 2 cells of whole pixels, each its own quad.
    RefQuad(ref, Project(bankVertices, far), Flat(30, 220, 90), kHeight);
    RefQuad(ref, Project(bankVertices, near), Flat(40, 60, 240), kHeight);
    RefQuad(ref, Project(bankVertices, flat), Flat(200, 40, 40), kHeight);
    RefQuad(ref, Project(bankVertices, onN), Textured(kClutN, 128, 128, 128, false), kHeight);
    RefQuad(ref, Project(bankVertices, onN1), Textured(kClutN1, 128, 128, 128, false), kHeight);
    RefQuad(ref, Project(course.vertices, courseFlatAt), Flat(250, 230, 10), kHeight);
    RefQuad(ref, Project(course.vertices, tinted), Textured(kClutN1, tint[0], tint[1], tint[2], true), kHeight);
    RefQuad(ref, Project(course.vertices, single), Textured(kClutN1, 128, 128, 128, true), kHeight);
    const Quad whole = Project(course.vertices, cut);
    const int32_t cellW = (whole.x[1] - whole.x[0]) / 8, cellH = (whole.y[2] - whole.y[0]) / 2;
    ASSERT_EQ(cellW * 8, whole.x[1] - whole.x[0]);
    ASSERT_EQ(cellH * 2, whole.y[2] - whole.y[0]);
    for (int32_t j = 0; j < 2; j++) {
        for (int32_t i = 0; i < 8; i++) {
            const int32_t x0 = whole.x[0] + i * cellW, y0 = whole.y[0] + j * cellH;
            const Quad cell = {{x0, x0 + cellW, x0, x0 + cellW}, {y0, y0, y0 + cellH, y0 + cellH}};
            RefQuad(ref, cell, Textured(kClutN, 128, 128, 128, true), kHeight);
        }
    }
    EXPECT_TRUE(PixelsEqual(ref.rect(0, 0, kWidth, kHeight), vram, kWidth, kHeight));

    EndFrame();
    ClearModelBank(kModelBankSlotCustomPreview);
    SelectModelBank(kModelBankSlotCustomPreview);
    g_CourseModelCount = 0;
    g_RenderState.courseModels = nullptr;
}

} // namespace
