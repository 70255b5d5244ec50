// The instances of a presentation world between two published worlds.
// Most instances carry their own previous and current placement and are
// blended in place. Car parts and moving objects are submitted in whatever
// order the frame drew them and may come or go, so each one of the previous
// world finds its successor in the current world by identity and, among
// several (rivals share a model), the nearest one not yet taken.
#include "render/render_interpolate.h"

#include <math.h>
#include <string.h>

namespace {

enum { kMatchCarPart = 1, kMatchMovingObject = 2 };
constexpr uint32_t kMovingObjectIdEnd = kRenderIdMovingObject + 0x10000;

// The current world's cars and moving objects in list order (the only
// candidates, few among thousands), and one mark per current-world
// instance: already taken by a match.
uint16_t s_candidates[kRenderPresentationInstanceMax];
uint32_t s_candidateCount;
uint8_t s_matched[kRenderPresentationInstanceMax];

int32_t MatchedKind(const RenderInstance *instance)
{
    if (instance->kind == kAssetKindModel || instance->kind == kAssetKindTrackModel1) {
        return kMatchCarPart;
    }
    if (instance->kind == kAssetKindCourse && instance->id >= kRenderIdMovingObject &&
        instance->id < kMovingObjectIdEnd) {
        return kMatchMovingObject;
    }
    return 0;
}

int32_t SameThing(const RenderInstance *a, const RenderInstance *b, int32_t matchedKind)
{
    if (a->id != b->id || a->kind != b->kind || a->assetId != b->assetId || a->textureMode != b->textureMode ||
        a->pass != b->pass) {
        return 0;
    }
    return matchedKind == kMatchCarPart ? a->part == b->part : a->subId == b->subId;
}

double DistanceSquared(const RenderVec3 &a, const RenderVec3 &b)
{
    const double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest untaken candidate by finite squared distance; the first in
// list order on a tie. -1 for none.
int32_t FindSuccessor(const RenderInstance *before, const RenderWorld *current, int32_t matchedKind)
{
    int32_t best = -1;
    double bestDistance = 0.0;
    for (uint32_t c = 0; c < s_candidateCount; c++) {
        const uint32_t i = s_candidates[c];
        const RenderInstance *candidate = &current->instances[i];
        if (s_matched[i] || !SameThing(before, candidate, matchedKind)) {
            continue;
        }
        const double distance = DistanceSquared(before->current.position, candidate->current.position);
        if (isfinite(distance) && (best < 0 || distance < bestDistance)) {
            best = (int32_t)i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t WorldUsable(const RenderWorld *world)
{
    const uint32_t most = kRenderPresentationInstanceMax;
    const uint32_t limit = world->instanceCapacity < most ? world->instanceCapacity : most;
    return world->droppedCount == 0 && world->instanceCount <= limit &&
           (world->instanceCount == 0 || world->instances != nullptr);
}

uint32_t CountNeeded(const RenderWorld *previous, const RenderWorld *current)
{
    uint32_t needed = 0;
    for (uint32_t i = 0; i < current->instanceCount; i++) {
        needed += MatchedKind(&current->instances[i]) == 0 ? 1 : 0;
    }
    for (uint32_t i = 0; i < previous->instanceCount; i++) {
        needed += MatchedKind(&previous->instances[i]) != 0 ? 1 : 0;
    }
    return needed;
}

} // namespace

int32_t RenderWorldTryBuildSynchronizedPresentation(const RenderWorld *previous, const RenderWorld *current,
                                                    RenderInstance *out, uint32_t capacity, uint32_t *outCount,
                                                    float fraction)
{
    if (!previous || !current || !out || !outCount || !WorldUsable(previous) || !WorldUsable(current)) {
        return 0;
    }
    if (current->instanceCount == 0 && previous->instanceCount == 0) {
        *outCount = 0;
        return 1;
    }
    if (CountNeeded(previous, current) > capacity) {
        return 0;
    }
    const float t = RenderBlendFraction(fraction);
    uint32_t count = 0;
    s_candidateCount = 0;
    for (uint32_t i = 0; i < current->instanceCount; i++) {
        const RenderInstance *instance = &current->instances[i];
        if (MatchedKind(instance) != 0) {
            s_candidates[s_candidateCount++] = (uint16_t)i;
            continue;
        }
        if (count == capacity) {
            continue;
        }
        RenderInstance *made = &out[count++];
        memcpy(made, instance, sizeof(*made));
        RenderInterpolateTransform(&instance->previous, &instance->current, &made->current, t);
    }
    memset(s_matched, 0, current->instanceCount);
    for (uint32_t i = 0; i < previous->instanceCount && count < capacity; i++) {
        const RenderInstance *before = &previous->instances[i];
        const int32_t matchedKind = MatchedKind(before);
        if (matchedKind == 0) {
            continue;
        }
        RenderInstance *made = &out[count++];
        memcpy(made, before, sizeof(*made));
        const int32_t successor = FindSuccessor(before, current, matchedKind);
        if (successor < 0) {
            continue;
        }
        const RenderInstance *after = &current->instances[successor];
        s_matched[successor] = 1;
        made->lights.headLevel = before->lights.headLevel + (after->lights.headLevel - before->lights.headLevel) * t;
        made->lights.tailLevel = before->lights.tailLevel + (after->lights.tailLevel - before->lights.tailLevel) * t;
        made->lights.brakeLevel = after->lights.brakeLevel;
        RenderInterpolateTransform(&before->current, &after->current, &made->current, t);
    }
    *outCount = count;
    return 1;
}

uint32_t RenderWorldBuildSynchronizedPresentation(const RenderWorld *previous, const RenderWorld *current,
                                                  RenderInstance *out, uint32_t capacity, float fraction)
{
    uint32_t count = 0;
    return RenderWorldTryBuildSynchronizedPresentation(previous, current, out, capacity, &count, fraction) ? count
                                                                                                           : 0;
}
