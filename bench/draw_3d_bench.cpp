// The course-model drawer's cost: a scene of 200 course objects of 30
// textured faces each, and one face cut into 64 × 64 cells under a texture
// window; time per face (or per cell) and bytes queued are reported.
#include "data/model_assets.h"
#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

// A row of squares of half-size 40 at depth 0, faces of the given type;
// bases for the subdivided types.
struct BenchModel {
    // vertices holds 8 bytes per vertex (16-bit x, 16-bit y, a 32-bit zero), which is why
    // RunCourse divides its size by 8. faces holds a header word, the face records and a closing
    // zero.
    std::vector<uint8_t> vertices, faces;
};

BenchModel BuildModel(uint32_t type, uint32_t count, uint8_t base)
{
    BenchModel model;
    for (uint32_t f = 0; f < count; f++) {
        // The squares are laid 6 to a row, 100 units apart. Face 0 is centred at (-250, -200) and
        // face 7 at (-150, -100).
        const int32_t cx = (int32_t)(f % 6) * 100 - 250, cy = (int32_t)(f / 6) * 100 - 200;
        // The corners go top-left, top-right, bottom-left, bottom-right. The 16-bit casts store
        // negative coordinates as two's complement.
        const int32_t xs[4] = {cx - 40, cx + 40, cx - 40, cx + 40}, ys[4] = {cy - 40, cy - 40, cy + 40, cy + 40};
        for (int32_t k = 0; k < 4; k++) {
            AssetAppend16(model.vertices, (uint16_t)xs[k]);
            AssetAppend16(model.vertices, (uint16_t)ys[k]);
            AssetAppend32(model.vertices, 0);
        }
    }
    // The face count sits in the upper 16 bits and the type in the lower 16, so 30 faces of type 1
    // give 0x001E0001.
    AssetAppend32(model.faces, count << 16 | type);
    for (uint32_t f = 0; f < count; f++) {
        for (uint32_t k = 0; k < 4; k++) {
            // Index f*4+k points at the four vertices this face appended above.
            AssetAppend16(model.faces, f * 4 + k);
        }
        const uint8_t colour[4] = {128, 128, 128, 0};
        model.faces.insert(model.faces.end(), colour, colour + 4);
        AssetAppend32(model.faces, 0x7F400000);
        AssetAppend16(model.faces, 0x003F);
        AssetAppend16(model.faces, 0x001F);
        AssetAppend16(model.faces, 0x3F00);
        AssetAppend16(model.faces, 0x3F3F);
        // base goes in the last two bytes of each face's fixed part: 0 in the 30-face model and 6
        // in the one-face model.
        const uint8_t tail[4] = {0, 0, base, base};
        model.faces.insert(model.faces.end(), tail, tail + 4);
        // Types other than 1 carry one extra 32-bit word per face.
        if (type != 1) {
            AssetAppend32(model.faces, 0x12345);
        }
    }
    AssetAppend32(model.faces, 0);
    return model;
}

// The camera has a diagonal of 4096 and translation only in depth, so the row sits straight ahead
// at that depth. Drawing goes into ot0 of frame context 0.
void SetUpScene(int32_t depth)
{
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(256);
    GteMatrix camera{};
    camera.m[0][0] = camera.m[1][1] = camera.m[2][2] = 4096;
    camera.t[2] = depth;
    SetRotMatrix(&camera);
    SetTransMatrix(&camera);
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    g_RenderState.screen = {0, 0, 319, 239};
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_RenderState.secondDepthShift = kCourseDepthShift;
    g_RenderState.mirrorFlag = 0;
}

void RunCourse(benchmark::State &state, const BenchModel &model, int32_t objects, int64_t itemsPerFrame)
{
    // The static row outlives this call while courseModels points at it. It points into model's
    // buffers, so model must outlive the run.
    static NativeCourseModel s_rows[1];
    s_rows[0] = {model.vertices.data(), (uint32_t)(model.vertices.size() / 8), model.faces.data()};
    g_RenderState.courseModels = s_rows;
    // The count is saved and restored so other benchmarks see the previous value.
    const int32_t savedCount = g_CourseModelCount;
    g_CourseModelCount = 1;
    int64_t bytes = 0;
    for (auto _ : state) {
        // Each frame clears the ordering table and rewinds primWrite, so frames never pile up and
        // the primitive buffer starts empty each time.
        memset(g_DrawBuffer->ot0, 0, sizeof(g_DrawBuffer->ot0));
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        for (int32_t i = 0; i < objects; i++) {
            SubmitCourseModel(0);
        }
        // The byte count is the pointer difference; only the last frame's value is reported.
        bytes = g_RenderState.primWrite - g_DrawBuffer->primitives;
        benchmark::DoNotOptimize(bytes);
    }
    g_CourseModelCount = savedCount;
    g_RenderState.courseModels = nullptr;
    state.SetItemsProcessed(state.iterations() * itemsPerFrame);
    state.counters["bytes_queued"] = (double)bytes;
}

// 200 objects of 30 textured faces, each face one quad.
void BM_CourseModels_200x30(benchmark::State &state)
{
    // static builds the model once across repetitions. 200 objects of 30 faces make 6,000 items a
    // frame.
    static const BenchModel s_model = BuildModel(1, 30, 0);
    SetUpScene(1024);
    RunCourse(state, s_model, 200, 200 * 30);
}
BENCHMARK(BM_CourseModels_200x30);

// One face at levels 6 × 6: 4,096 cells, each a windowed quad.
void BM_CourseModels_Level6(benchmark::State &state)
{
    // Type 2 with base 6 on one face gives the 64 × 64 = 4,096 cells counted as items.
    static const BenchModel s_model = BuildModel(2, 1, 6);
    SetUpScene(512);
    RunCourse(state, s_model, 1, 64 * 64);
}
BENCHMARK(BM_CourseModels_Level6);

} // namespace
