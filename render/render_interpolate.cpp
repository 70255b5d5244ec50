// Blends of placements and cameras between two logic frames.
#include "render/render_interpolate.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

namespace {

constexpr float kFullTurnDegrees = 360.0f;
constexpr float kHalfTurnDegrees = 180.0f;
// The sky grid's column wraps around 32 tiles, so a column change larger than 16 is taken the
// other way round.
constexpr float kSkyColumns = 32.0f;
constexpr float kHalfSkyColumns = 16.0f;

// The sky grid's words in camera order: the tile column, the two steps
// across (x, y) and the words that move with the column, each paired with
// the step it moves by.
enum {
    kGridAcrossX = 3,
    kGridAcrossY = 4,
    kGridColumn = 5,
    kGridDownX = 6,
    kGridDownY = 7,
};
// Each pair is (word, step): the word moves by that step word per unit of column. For example,
// word 0 moves by word 3 and word 8 by word 4.
constexpr int32_t kGridColumnWords[4][2] = {{0, kGridAcrossX}, {1, kGridAcrossY}, {2, kGridAcrossX}, {8, kGridAcrossY}};

// No clamp here; every caller passes a fraction already clamped by RenderBlendFraction.
float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

RenderVec3 LerpVec3(const RenderVec3 &from, const RenderVec3 &to, float t)
{
    return {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t), Lerp(from.z, to.z, t)};
}

// The remainder of a difference by a period, moved into -period/2..period/2.
float ShortestDifference(float difference, float period, float half)
{
    // fmodf keeps the sign of the difference. Examples with period 360: 350 becomes -10 and -190
    // becomes 170. A NaN passes through, because both comparisons fail.
    float d = fmodf(difference, period);
    if (d > half) {
        d -= period;
    } else if (d < -half) {
        d += period;
    }
    return d;
}

// Along the shorter arc (to negated when the two point apart), then unit.
void BlendQuaternions(const float from[4], const float to[4], float out[4], float t)
{
    double dot = 0.0;
    for (int32_t i = 0; i < 4; i++) {
        dot += (double)from[i] * (double)to[i];
    }
    // q and -q give the same rotation, so when the dot is negative to is negated and the blend
    // takes the shorter arc.
    const float sign = dot < 0.0 ? -1.0f : 1.0f;
    double blended[4];
    double lengthSquared = 0.0;
    for (int32_t i = 0; i < 4; i++) {
        blended[i] = (double)Lerp(from[i], sign * to[i], t);
        lengthSquared += blended[i] * blended[i];
    }
    // A zero or non-finite length leaves the blended components unscaled instead of dividing by
    // it.
    const double scale = isfinite(lengthSquared) && lengthSquared > 0.0 ? 1.0 / sqrt(lengthSquared) : 1.0;
    for (int32_t i = 0; i < 4; i++) {
        out[i] = (float)(blended[i] * scale);
    }
}

// If any of these differ, the two grids belong to different skies, and the camera blend copies
// to's grid instead of blending.
int32_t SkyChanged(const RenderCamera *from, const RenderCamera *to)
{
    return from->skyAssetId != to->skyAssetId || from->skyRow != to->skyRow || from->hasPanorama != to->hasPanorama ||
           memcmp(&from->panorama, &to->panorama, sizeof(from->panorama)) != 0;
}

// The column goes the short way round the 32 tiles, and the words that
// hang on it are blended in their column-free form (word - step x column)
// and moved back by the blended column, so they stay continuous where the
// column wraps.
void BlendSkyGrid(const float from[9], const float to[9], float out[9], float t)
{
    const float c0 = from[kGridColumn];
    // Example: c0 = 30 and to's column 2. The difference -28 folds to 4, so c1 = 34 and, at t =
    // 0.5, ct = 32. c1 and ct may therefore lie outside 0..32.
    const float d = ShortestDifference(to[kGridColumn] - c0, kSkyColumns, kHalfSkyColumns);
    const float c1 = c0 + d;
    const float ct = c0 + d * t;
    float grid[9];
    grid[kGridColumn] = ct;
    for (int32_t word : {kGridAcrossX, kGridAcrossY, kGridDownX, kGridDownY}) {
        grid[word] = Lerp(from[word], to[word], t);
    }
    for (const auto &pair : kGridColumnWords) {
        const int32_t word = pair[0], step = pair[1];
        // Each word minus its step times its own column is blended, and the blended column times
        // the blended step is added back. A word of the form base + step x column therefore
        // follows the column smoothly across the wrap.
        grid[word] = Lerp(from[word] - from[step] * c0, to[word] - to[step] * c1, t) +
                     ct * Lerp(from[step], to[step], t);
    }
    // The grid is built locally and copied at the end, so out may be the same array as from or to.
    memcpy(out, grid, sizeof(grid));
}

} // namespace

float RenderBlendFraction(float fraction)
{
    // Infinities count as 0 too, +inf included. 1.5 becomes 1.
    if (!isfinite(fraction) || fraction < 0.0f) {
        return 0.0f;
    }
    return fraction > 1.0f ? 1.0f : fraction;
}

float RenderLerpAngleDegrees(float from, float to, float fraction)
{
    // The result is not wrapped. Example: from 170, to -170, fraction 0.5 gives d = 20 and a
    // result of 180.
    if (!isfinite(from) || !isfinite(to)) {
        return 0.0f;
    }
    const float d = ShortestDifference(to - from, kFullTurnDegrees, kHalfTurnDegrees);
    return from + d * RenderBlendFraction(fraction);
}

void RenderInterpolateTransform(const RenderTransform *from, const RenderTransform *to, RenderTransform *out,
                                float fraction)
{
    if (!out) {
        return;
    }
    RenderTransform blended;
    memset(&blended, 0, sizeof(blended));
    // blended is zeroed first, so a null from or to leaves out all zero. Building into a local
    // also lets out be the same object as from or to.
    if (from && to) {
        const float t = RenderBlendFraction(fraction);
        blended.position = LerpVec3(from->position, to->position, t);
        blended.scale = LerpVec3(from->scale, to->scale, t);
        blended.eulerDegrees.x = RenderLerpAngleDegrees(from->eulerDegrees.x, to->eulerDegrees.x, t);
        blended.eulerDegrees.y = RenderLerpAngleDegrees(from->eulerDegrees.y, to->eulerDegrees.y, t);
        blended.eulerDegrees.z = RenderLerpAngleDegrees(from->eulerDegrees.z, to->eulerDegrees.z, t);
        // Without a quaternion on both sides, hasQuaternion stays 0 and to's quaternion is copied
        // unblended.
        if (from->hasQuaternion && to->hasQuaternion) {
            blended.hasQuaternion = 1;
            BlendQuaternions(from->quaternion, to->quaternion, blended.quaternion, t);
        } else {
            memcpy(blended.quaternion, to->quaternion, sizeof(blended.quaternion));
        }
    }
    memcpy(out, &blended, sizeof(blended));
}

void RenderInterpolateCamera(const RenderCamera *from, const RenderCamera *to, RenderCamera *out, float fraction)
{
    if (!out) {
        return;
    }
    RenderCamera blended;
    memset(&blended, 0, sizeof(blended));
    if (from && to) {
        const float t = RenderBlendFraction(fraction);
        RenderInterpolateTransform(&from->transform, &to->transform, &blended.transform, t);
        blended.fovDegrees = Lerp(from->fovDegrees, to->fovDegrees, t);
        blended.near = Lerp(from->near, to->near, t);
        blended.far = Lerp(from->far, to->far, t);
        blended.fogColor = LerpVec3(from->fogColor, to->fogColor, t);
        blended.skyTop = LerpVec3(from->skyTop, to->skyTop, t);
        blended.skyMiddle = LerpVec3(from->skyMiddle, to->skyMiddle, t);
        blended.skyHorizon = LerpVec3(from->skyHorizon, to->skyHorizon, t);
        blended.skyBottom = LerpVec3(from->skyBottom, to->skyBottom, t);
        blended.fogNear = Lerp(from->fogNear, to->fogNear, t);
        blended.fogFar = Lerp(from->fogFar, to->fogFar, t);
        // The sky's identity and the cockpit flag are discrete, so they are taken from to rather
        // than blended.
        blended.skyAssetId = to->skyAssetId;
        blended.skyRow = to->skyRow;
        blended.panorama = to->panorama;
        blended.hasPanorama = to->hasPanorama;
        blended.cockpitView = to->cockpitView;
        // The grid is blended only when both cameras show the same sky, since grids of different
        // skies do not correspond.
        if (SkyChanged(from, to)) {
            memcpy(blended.skyGrid, to->skyGrid, sizeof(blended.skyGrid));
        } else {
            BlendSkyGrid(from->skyGrid, to->skyGrid, blended.skyGrid, t);
        }
    }
    memcpy(out, &blended, sizeof(blended));
}
