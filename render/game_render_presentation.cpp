// The presentation world: the published world's record over an array of
// its own, its instances and cameras blended from the previous world's.
// The cameras blend between the two states the published world stores,
// which a cut has already made equal, so a cut is never blended.
#include "render/game_render_presentation.h"

#include "render/game_render_world.h"
#include "render/render_interpolate.h"

#include <string.h>

namespace {

struct Presentation {
    RenderWorld world;
    RenderInstance instances[kRenderPresentationInstanceMax];
    uint64_t serial;
};

Presentation s_presentation;

// What a refused build still shows: the published world's own list.
void CopyPublishedInstances(RenderWorld *world, const RenderWorld *published)
{
    const uint32_t most = kRenderPresentationInstanceMax;
    uint32_t count = published->instances ? published->instanceCount : 0;
    count = count < most ? count : most;
    if (count > 0) {
        memcpy(world->instances, published->instances, (size_t)count * sizeof(RenderInstance));
    }
    world->instanceCount = count;
    world->droppedCount = 1;
}

} // namespace

const RenderWorld *GameRenderWorldPresentation(float fraction)
{
    const RenderWorld *published = GameRenderWorldCurrent();
    const RenderWorld *previous = GameRenderWorldPrevious();
    if (!published || !previous) {
        return published;
    }
    Presentation &p = s_presentation;
    RenderWorld *world = &p.world;
    memcpy(world, published, sizeof(*world));
    world->instances = p.instances;
    world->instanceCapacity = kRenderPresentationInstanceMax;
    uint32_t count = 0;
    if (RenderWorldTryBuildSynchronizedPresentation(previous, published, p.instances, kRenderPresentationInstanceMax,
                                                    &count, fraction)) {
        world->instanceCount = count;
    } else {
        CopyPublishedInstances(world, published);
    }
    const float t = RenderBlendFraction(fraction);
    RenderInterpolateCamera(&published->previousCamera, &published->camera, &world->camera, t);
    if (published->hasMirrorCamera) {
        RenderInterpolateCamera(&published->previousMirrorCamera, &published->mirrorCamera, &world->mirrorCamera, t);
        world->mirrorPanelY =
            published->previousMirrorPanelY + (published->mirrorPanelY - published->previousMirrorPanelY) * t;
    }
    world->frame = ++p.serial | kRenderPresentationSerialBit;
    return world;
}
