// Model banks and course models on arbitrary bytes or edits of minimal
// blocks ('E' edits the bank, 'C' followed by an edit input the course
// models). A registered table points inside the block only, and every
// accepted model is drawn from three camera placements, the block in an
// allocation of exactly its size so any read past it trips the sanitizer.
#include "data/asset_install.h"
#include "fuzz/asset_fuzz_kit.h"
#include "fuzz/draw_fuzz_kit.h"
#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tools/asset_builder/asset_builder.h"

#include <memory>

// Draws every model of the drawing state from three placements of the
// camera, into a fresh frame each time.
static void ModelFuzzDraw(int32_t modelCount, int32_t courseCount)
{
    static const int32_t s_placements[3][4] = {{0, 0, 0, 1024}, {1024, 0, -300, 200}, {3072, 800, 200, 20000}};
    DrawFuzzSetUp();
    for (const int32_t *placement : s_placements) {
        GteShortVector angles = {(int16_t)placement[0], (int16_t)placement[1], 0, 0};
        GteMatrix camera{};
        RotMatrix(&angles, &camera);
        camera.t[0] = placement[2];
        camera.t[2] = placement[3];
        SetRotMatrix(&camera);
        SetTransMatrix(&camera);
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        for (int32_t i = 0; i < modelCount; i++) {
            SubmitModel(i);
        }
        for (int32_t i = 0; i < courseCount; i++) {
            SubmitCourseModel2(i);
        }
    }
}

template <typename Block>
static void ModelFuzzInside(const uint8_t *pointer, const Block &block)
{
    if (pointer != nullptr && (pointer < block.data() || pointer >= block.data() + block.size())) {
        abort();
    }
}

// Seeds: the builder's minimal model bank and course models, as they are
// and as edit inputs.
static void MakeSeeds(FuzzSeedSink *sink)
{
    AssetFuzzSeeds(sink, "", AssetBuildMinimalModelBank());
    AssetFuzzSeeds(sink, "C", AssetBuildMinimalCourseModels());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_bank = AssetBuildMinimalModelBank();
    static const AssetBytes s_course = AssetBuildMinimalCourseModels();
    const bool course = size > 0 && data[0] == 'C';
    const std::vector<uint8_t> input =
        course ? AssetFuzzInput(data + 1, size - 1, s_course) : AssetFuzzInput(data, size, s_bank);
    const size_t blockSize = input.size();
    std::unique_ptr<uint8_t[]> exact(new uint8_t[blockSize == 0 ? 1 : blockSize]);
    if (blockSize != 0) {
        memcpy(exact.get(), input.data(), blockSize);
    }
    const struct {
        uint8_t *bytes;
        size_t length;
        uint8_t *data() const { return bytes; }
        size_t size() const { return length; }
    } block = {exact.get(), blockSize};
    if (course) {
        AssetFuzzAgree(IsValidCourseModelAsset(block.data(), block.size()),
                       RegisterCourseModels(block.data(), block.size(), kModelOwnerUnknown));
        for (int32_t i = 0; i < g_CourseModelCount; i++) {
            ModelFuzzInside(g_NativeCourseModels[i].vertices, block);
            ModelFuzzInside(g_NativeCourseModels[i].faces, block);
        }
        g_RenderState.courseModels = g_NativeCourseModels;
        g_RenderState.modelTable = nullptr;
        ModelFuzzDraw(0, g_CourseModelCount);
        g_CourseModelCount = 0;
        return 0;
    }
    const int valid = IsValidModelBankAsset(block.data(), block.size());
    AssetFuzzAgree(valid, RegisterModelBank(block.data(), block.size(), 3, kModelOwnerUnknown));
    if (valid) {
        ModelFuzzInside(g_ModelBanks[3].vertices, block);
        ModelFuzzInside(g_ModelBanks[3].normals, block);
        for (int32_t i = 0; i < g_ModelBanks[3].count; i++) {
            ModelFuzzInside(g_ModelBanks[3].models[i], block);
        }
        g_RenderState.modelTable = g_ModelBanks[3].models;
        g_RenderState.sharedVertices = g_ModelBanks[3].vertices;
        g_RenderState.sharedNormals = g_ModelBanks[3].normals;
        g_ModelBankCount = g_ModelBanks[3].count;
        ModelFuzzDraw(g_ModelBankCount, 0);
        g_RenderState.modelTable = nullptr;
        g_ModelBankCount = 0;
        ClearModelBank(3);
    }
    return 0;
}
