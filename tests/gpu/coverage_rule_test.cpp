// The pixel correction predicts which pixels the GPU draws with an edge-
// function model: top-left fill rule on pixel centres, with a pixel exactly
// on a vertex taken as not drawn. The software driver follows the top-left
// rule exactly, vertices included: it also draws a vertex pixel whose two
// edges are both top or left edges. That is the model's only difference,
// and a harmless one, since the correction then draws such an opaque pixel
// again with the console's own colour and texel.
#include "tests/gpu/gpu_test_kit.h"

#include <stdio.h>

#include <random>

namespace {

using zvgpu::GpuTest;

struct Triangle {
    int x[3], y[3];
};

// The model, in 64-bit integers, for a pixel centre at integer (x, y); with
// vertexRule false a pixel on a vertex follows the edges alone.
bool ModelDraws(const Triangle &t, int64_t x, int64_t y, bool vertexRule)
{
    int64_t area = (int64_t)(t.y[2] - t.y[0]) * (t.x[1] - t.x[0]) - (int64_t)(t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
    if (area == 0) {
        return false;
    }
    int zeros = 0;
    for (int e = 0; e < 3; e++) {
        int s = e, n = (e + 1) % 3;
        int64_t dx = t.x[n] - t.x[s], dy = t.y[n] - t.y[s];
        int64_t value = dx * (y - t.y[s]) - dy * (x - t.x[s]);
        bool inclusive = area >= 0 ? (dy < 0 || (dy == 0 && dx > 0)) : (dy > 0 || (dy == 0 && dx < 0));
        if (area < 0) {
            value = -value;
        }
        if (value < 0 || (value == 0 && !inclusive)) {
            return false;
        }
        zeros += value == 0;
    }
    return !vertexRule || zeros < 2;
}

// Counts a pixel the driver and a model disagree on; the first 16 are named.
void Mismatch(const Triangle &t, int x, int y, bool drawn, int *mismatches, std::string *report)
{
    char line[160];
    snprintf(line, sizeof(line), "\n  triangle (%d,%d) (%d,%d) (%d,%d): pixel (%d,%d) %s by the driver", t.x[0], t.y[0],
             t.x[1], t.y[1], t.x[2], t.y[2], x, y, drawn ? "drawn" : "not drawn");
    if (++*mismatches <= 16) {
        *report += line;
    }
}

TEST_F(GpuTest, DriverCoverageMatchesTheCorrectionModel)
{
    const Triangle kTriangles[] = {
        {{0, 4, 0}, {0, 0, 4}},     {{4, 0, 4}, {0, 4, 4}},     {{0, 3, 0}, {0, 0, 3}},   {{0, 0, 3}, {0, 3, 0}},
        {{1, 9, 4}, {1, 3, 12}},    {{9, 1, 4}, {3, 1, 12}},    {{2, 13, 7}, {5, 6, 0}},  {{0, 15, 1}, {0, 1, 15}},
        {{3, 14, 8}, {14, 3, 8}},   {{0, 16, 16}, {0, 5, 6}},   {{5, 5, 12}, {0, 15, 7}}, {{12, 12, 0}, {0, 15, 7}},
        {{0, 7, 15}, {8, 0, 8}},    {{0, 7, 15}, {8, 15, 8}},   {{1, 2, 14}, {1, 14, 13}}, {{6, 6, 6}, {1, 9, 14}},
    };
    const int kSize = 17;
    int mismatches = 0;
    int vertexPixels = 0;
    std::string report;
    for (const Triangle &t : kTriangles) {
        zvgpu::FillVram(0, 0, kSize, kSize, 0);
        const zvgpu::Colour white = {255, 255, 255};
        zvgpu::PushTriangle(zvgpu::Vertex((int16_t)t.x[0], (int16_t)t.y[0], white),
                            zvgpu::Vertex((int16_t)t.x[1], (int16_t)t.y[1], white),
                            zvgpu::Vertex((int16_t)t.x[2], (int16_t)t.y[2], white));
        std::vector<uint16_t> pixels = zvgpu::ReadVram(0, 0, kSize, kSize);
        for (int y = 0; y < kSize; y++) {
            for (int x = 0; x < kSize; x++) {
                bool drawn = pixels[(size_t)y * kSize + x] != 0;
                vertexPixels += drawn && !ModelDraws(t, x, y, true);
                if (drawn != ModelDraws(t, x, y, false)) {
                    Mismatch(t, x, y, drawn, &mismatches, &report);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << report;
    // Top-left vertices of the table's triangles that the model leaves out.
    EXPECT_EQ(vertexPixels, 7);
}

// The backend's own predictor against the driver, on seeded random
// triangles of every winding: the same pixels, except that the driver also
// draws some vertices (those whose two edges are top or left edges).
TEST_F(GpuTest, DriverCoverageMatchesTheCorrectionPredictor)
{
    const int kSize = 24;
    std::mt19937 random(31337);
    std::uniform_int_distribution<int> coordinate(0, kSize - 1);
    int mismatches = 0, drawnPixels = 0, driverVertices = 0;
    std::string report;
    for (int n = 0; n < 40; n++) {
        Triangle t;
        for (int i = 0; i < 3; i++) {
            t.x[i] = coordinate(random);
            t.y[i] = n % 5 == 0 ? coordinate(random) / 6 * 6 : coordinate(random); // flat edges now and then
        }
        zvgpu::FillVram(0, 0, kSize, kSize, 0);
        const zvgpu::Colour white = {255, 255, 255};
        zvgpu::PushTriangle(zvgpu::Vertex((int16_t)t.x[0], (int16_t)t.y[0], white),
                            zvgpu::Vertex((int16_t)t.x[1], (int16_t)t.y[1], white),
                            zvgpu::Vertex((int16_t)t.x[2], (int16_t)t.y[2], white));
        const std::vector<uint16_t> pixels = zvgpu::ReadVram(0, 0, kSize, kSize);
        GpuTriangle predictor;
        GpuTrianglePrepare(&predictor, t.x, t.y);
        for (int y = 0; y < kSize; y++) {
            for (int x = 0; x < kSize; x++) {
                const bool drawn = pixels[(size_t)y * kSize + x] != 0;
                const bool predicted = GpuTriangleCovers(predictor, x, y);
                const bool vertex = (x == t.x[0] && y == t.y[0]) || (x == t.x[1] && y == t.y[1]) ||
                                    (x == t.x[2] && y == t.y[2]);
                drawnPixels += drawn;
                if (drawn && !predicted && vertex && ModelDraws(t, x, y, false)) {
                    driverVertices++;
                    continue;
                }
                if (drawn != predicted) {
                    Mismatch(t, x, y, drawn, &mismatches, &report);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << report;
    EXPECT_GT(drawnPixels, 1000);
    EXPECT_GT(driverVertices, 0);
}

} // namespace
