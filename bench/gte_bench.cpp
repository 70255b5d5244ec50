// The geometry library at the game's per-face call mix: each quad projected
// with RTPT, NCLIP, RTPS and AVSZ4 (RotAverageNclip4), lit with
// NormalColorCol3, and per object a rotation matrix built and multiplied;
// beside them four single-vertex RotTransPers. "quads_per_2ms" is how many
// quads fit in 2 ms at the measured rate.
#include "tesk/src/tesk/libgte.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kGridSide = 32; // 32 × 32 quads a pass
constexpr int kQuadsPerObject = 64;

struct BenchMesh {
    std::vector<GteShortVector> vertices; // (kGridSide + 1)² grid points
    std::vector<GteShortVector> normals;
};

const BenchMesh &Mesh(void)
{
    static const BenchMesh mesh = [] {
        BenchMesh m;
        for (int row = 0; row <= kGridSide; row++) {
            for (int column = 0; column <= kGridSide; column++) {
                // A bumpy sheet facing the camera, as a wall or a hillside seen from the road.
                int16_t x = (int16_t)((column - kGridSide / 2) * 64);
                int16_t y = (int16_t)((row - kGridSide / 2) * 64);
                int16_t z = (int16_t)(((row * 7 + column * 13) % 17) * 8 - 64);
                m.vertices.push_back({x, y, z, 0});
                m.normals.push_back({(int16_t)(z * 4), (int16_t)(x / 2), (int16_t)-4000, 0});
            }
        }
        return m;
    }();
    return mesh;
}

void SetUpView(void)
{
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(512);
    SetFogNear(1500, 512);
    SetFarColor(40, 40, 60);
    SetBackColor(32, 32, 32);
    const GteMatrix light = {{{0, 0, -4096}, {2896, 0, -2896}, {0, 0, 0}}, {0, 0, 0}};
    const GteMatrix colour = {{{4096, 2048, 0}, {4096, 2048, 0}, {3500, 1024, 0}}, {0, 0, 0}};
    SetLightMatrix(&light);
    SetColorMatrix(&colour);
}

// One object's set-up: its rotation from angles, times the camera's.
void SetUpObject(int object)
{
    static const GteShortVector cameraAngles = {100, 0, 0, 0};
    GteMatrix camera = {};
    RotMatrix(&cameraAngles, &camera);
    GteShortVector angles = {(int16_t)(object * 37 % 200 - 100), (int16_t)(object * 91 % 300 - 150), 0, 0};
    GteMatrix local = {};
    RotMatrix(&angles, &local);
    MulMatrix(&camera, &local);
    camera.t[0] = 0;
    camera.t[1] = 200;
    camera.t[2] = 2500;
    SetRotMatrix(&camera);
    SetTransMatrix(&camera);
}

const GteShortVector &Vertex(int row, int column)
{
    return Mesh().vertices[row * (kGridSide + 1) + column];
}

// RTPT on three corners, NCLIP, RTPS on the fourth and AVSZ4; NCLIP's value.
int32_t ProjectQuad(int row, int column, int32_t sxy[4], int32_t *otz)
{
    int32_t p, flag;
    return RotAverageNclip4(&Vertex(row, column), &Vertex(row, column + 1), &Vertex(row + 1, column),
                            &Vertex(row + 1, column + 1), &sxy[0], &sxy[1], &sxy[2], &sxy[3], &p, otz, &flag);
}

// Runs perQuad(row, column) over the grid for every iteration; counts quads.
template <typename PerQuad>
int64_t RunGrid(benchmark::State &state, PerQuad perQuad)
{
    int64_t quads = 0;
    for (auto _ : state) {
        for (int row = 0; row < kGridSide; row++) {
            for (int column = 0; column < kGridSide; column++) {
                perQuad(row, column);
            }
        }
        quads += kGridSide * kGridSide;
    }
    state.SetItemsProcessed(quads);
    state.counters["quads_per_2ms"] = benchmark::Counter((double)quads * 0.002, benchmark::Counter::kIsRate);
    return quads;
}

void BM_GteQuadMix(benchmark::State &state)
{
    SetUpView();
    const GteColor base = {128, 128, 128, 0x3C};
    int64_t visible = 0;
    int64_t quads = RunGrid(state, [&](int row, int column) {
        int quad = row * kGridSide + column;
        if (quad % kQuadsPerObject == 0) {
            SetUpObject(quad / kQuadsPerObject);
        }
        int32_t sxy[4], otz;
        if (ProjectQuad(row, column, sxy, &otz) > 0) {
            GteColor lit[3];
            const GteShortVector *n = &Mesh().normals[row * (kGridSide + 1) + column];
            NormalColorCol3(&n[0], &n[1], &n[kGridSide + 1], &base, &lit[0], &lit[1], &lit[2]);
            benchmark::DoNotOptimize(lit);
            visible++;
        }
        benchmark::DoNotOptimize(sxy);
        benchmark::DoNotOptimize(otz);
    });
    state.counters["visible"] = (double)visible / (double)(quads > 0 ? quads : 1);
}
BENCHMARK(BM_GteQuadMix);

// The projection alone: RTPT, NCLIP, RTPS and AVSZ4 per quad.
void BM_GteProjectQuad(benchmark::State &state)
{
    SetUpView();
    SetUpObject(1);
    RunGrid(state, [](int row, int column) {
        int32_t sxy[4], otz;
        benchmark::DoNotOptimize(ProjectQuad(row, column, sxy, &otz));
        benchmark::DoNotOptimize(sxy);
    });
}
BENCHMARK(BM_GteProjectQuad);

// Four single-vertex projections, as the game does for sprites and markers.
void BM_GteRotTransPers4Calls(benchmark::State &state)
{
    SetUpView();
    SetUpObject(2);
    int64_t calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < kGridSide; i++) {
            int32_t sxy, p, flag;
            for (int k = 0; k < 4; k++) {
                benchmark::DoNotOptimize(RotTransPers(&Vertex(i, k), &sxy, &p, &flag));
            }
            benchmark::DoNotOptimize(sxy);
        }
        calls += kGridSide * 4;
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_GteRotTransPers4Calls);

void BM_GteNormalColorCol3(benchmark::State &state)
{
    SetUpView();
    const GteColor base = {200, 180, 160, 0x34};
    const std::vector<GteShortVector> &normals = Mesh().normals;
    int64_t calls = 0;
    for (auto _ : state) {
        for (size_t i = 0; i + 2 < 256; i += 3) {
            GteColor lit[3];
            NormalColorCol3(&normals[i], &normals[i + 1], &normals[i + 2], &base, &lit[0], &lit[1], &lit[2]);
            benchmark::DoNotOptimize(lit);
        }
        calls += 85;
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_GteNormalColorCol3);

void BM_GteObjectMatrices(benchmark::State &state)
{
    SetUpView();
    int64_t objects = 0;
    for (auto _ : state) {
        for (int object = 0; object < 64; object++) {
            SetUpObject(object);
        }
        objects += 64;
    }
    state.SetItemsProcessed(objects);
}
BENCHMARK(BM_GteObjectMatrices);

} // namespace
