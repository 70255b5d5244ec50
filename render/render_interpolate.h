// Blending between two logic frames for display-rate presentation: angles
// the short way round, placements, cameras with their sky grid, and the
// instance lists of two worlds, where cars and moving objects are matched
// by identity and nearest position because their order and membership
// change from frame to frame.
//
// Every blend clamps the fraction to 0..1; a fraction that is not finite or
// is negative counts as 0.
#pragma once

#include "render/render_world.h"

#include <stdint.h>

enum { kRenderPresentationInstanceMax = 4096 };

// The fraction every blend uses: 0 for a negative or non-finite one, at
// most 1.
float RenderBlendFraction(float fraction);

// from + the signed shortest difference (within -180..180) x fraction, not
// reduced into any range; 0 when from or to is not finite.
float RenderLerpAngleDegrees(float from, float to, float fraction);
// Position and scale linear, Euler angles by RenderLerpAngleDegrees, the
// quaternions (when both have one) along the shorter arc and made unit.
// A null from or to zeroes out.
void RenderInterpolateTransform(const RenderTransform *from, const RenderTransform *to, RenderTransform *out,
                                float fraction);
// The transform, the lens, fog and sky colours blended; the sky's identity
// taken from to; the sky grid blended with its tile column the short way
// round 32, or copied from to when the sky itself changed.
void RenderInterpolateCamera(const RenderCamera *from, const RenderCamera *to, RenderCamera *out, float fraction);

// The instances of a world between previous and current: 1 with the count
// written, 0 when the worlds cannot be combined (a world missing or
// incomplete, an array missing or too small).
int32_t RenderWorldTryBuildSynchronizedPresentation(const RenderWorld *previous, const RenderWorld *current,
                                                    RenderInstance *out, uint32_t capacity, uint32_t *outCount,
                                                    float fraction);
// The same, returning the count (0 on failure).
uint32_t RenderWorldBuildSynchronizedPresentation(const RenderWorld *previous, const RenderWorld *current,
                                                  RenderInstance *out, uint32_t capacity, float fraction);
