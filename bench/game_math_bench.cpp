// Per-call cost of the game's maths that runs many times a frame: the
// arctangent, angle blends, random draws, the camera matrices and the track
// centre line between points. Inputs vary each call so nothing folds away.
#include "data/le_read.h"
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/track/track_points.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <vector>

namespace {

void BM_Atan2(benchmark::State &state)
{
    // These are unsigned so the steps wrap without signed overflow, and the casts then pass Atan2
    // arguments of both signs and many sizes.
    uint32_t x = 30000, y = 12345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Atan2((int32_t)x, (int32_t)y));
        x += 7919;
        y -= 104729;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Atan2);

void BM_BlendAngle(benchmark::State &state)
{
    int32_t a = 0, b = 3000, f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BlendAngle(a, b, f));
        // The masks wrap a and b within 0..4095 and f within 0..1023 as they step.
        a = (a + 37) & 0xFFF, b = (b + 101) & 0xFFF, f = (f + 13) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlendAngle);

void BM_RandomRange(benchmark::State &state)
{
    // The global seed is saved here and restored after the loop, so later code sees the seed this
    // benchmark found.
    const uint32_t saved = g_RandomSeed;
    int32_t low = -50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RandomRange(low, low + 300));
        // Only the first call has low at -50: -49 & 255 gives 207, and low then cycles through
        // 0..255, with the span always 300 wide.
        low = (low + 1) & 255;
    }
    g_RandomSeed = saved;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomRange);

void BM_SetCameraRotMatrix(benchmark::State &state)
{
    RenderState render = {};
    GameCamera camera = {};
    for (auto _ : state) {
        SetCameraRotMatrix(&render, &camera);
        benchmark::DoNotOptimize(render.lookBehindMatrix);
        camera.yaw = (camera.yaw + 17) & 0xFFF, camera.pitch = (camera.pitch + 5) & 0xFFF;
        // Adding 4093 under the 0xFFF mask is a step of -3, so roll turns the other way from yaw
        // and pitch.
        camera.roll = (camera.roll + 4093) & 0xFFF;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetCameraRotMatrix);

void BM_InterpolateTrackPoint(benchmark::State &state)
{
    // A closed track of 1,000 points in image bytes, as the asset loader
    // leaves them.
    const int32_t count = 1000;
    // The extra leading byte puts every point at an odd offset, so the little-endian reads run on
    // unaligned bytes.
    std::vector<uint8_t> image((size_t)count * kTrackPointSize + 1);
    for (int32_t i = 0; i < count; i++) {
        uint8_t *p = image.data() + 1 + (size_t)i * kTrackPointSize;
        LeWrite32(p + 0, (uint32_t)(i * 256));
        LeWrite32(p + 4, (uint32_t)(-i * 128));
        LeWrite16(p + 8, (uint16_t)(i % 300));
        LeWrite16(p + 10, (uint16_t)(i * 4));
    }
    // The globals point at image only for the loop and are put back after it, since image is freed
    // on return.
    const uint8_t *savedPoints = g_TrackPoints;
    const int32_t savedCount = g_TrackPointCount;
    g_TrackPoints = image.data() + 1;
    g_TrackPointCount = count;
    int32_t i = 0, f = 0;
    GteVector out = {};
    for (auto _ : state) {
        InterpolateTrackPoint(i, &out, f);
        benchmark::DoNotOptimize(out);
        // i steps by 3 through 0..1999, twice the point count (1998 + 3 = 2001, and 2001 % 2000 =
        // 1), so indices past the last point are passed too.
        i = (i + 3) % (2 * count), f = (f + 97) & 1023;
    }
    g_TrackPoints = savedPoints;
    g_TrackPointCount = savedCount;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterpolateTrackPoint);

} // namespace
