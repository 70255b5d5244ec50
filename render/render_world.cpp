// Filling a render world: its frame, cameras, light, instances and spot
// lights. Records are copied with memcpy so their padding travels with them
// (the publisher compares worlds by their bytes).
#include "render/render_world.h"

#include <math.h>
#include <string.h>

void RenderWorldInit(RenderWorld *world, RenderInstance *instances, uint32_t capacity)
{
    if (!world) {
        return;
    }
    memset(world, 0, sizeof(*world));
    RenderDirectionalLightDefault(&world->light);
    world->instances = instances;
    world->instanceCapacity = capacity;
}

void RenderWorldBeginFrame(RenderWorld *world, uint64_t frame)
{
    if (!world) {
        return;
    }
    if (world->hasCamera) {
        memcpy(&world->previousCamera, &world->camera, sizeof(RenderCamera));
    }
    if (world->hasMirrorCamera) {
        memcpy(&world->previousMirrorCamera, &world->mirrorCamera, sizeof(RenderCamera));
        world->previousMirrorPanelY = world->mirrorPanelY;
    }
    world->frame = frame;
    world->instanceCount = 0;
    world->droppedCount = 0;
    world->spotLightCount = 0;
}

void RenderWorldSetDirectionalLight(RenderWorld *world, const RenderDirectionalLight *light)
{
    if (world && light) {
        memcpy(&world->light, light, sizeof(*light));
    }
}

// The previous camera restarts from the new one on the first camera and on
// a cut, so the presentation never blends across a jump.
static int32_t RenderWorldRestartsCamera(uint8_t hasCamera, const RenderCamera *previous, const RenderCamera *next)
{
    return !hasCamera || RenderCameraIsCut(previous, next);
}

void RenderWorldSetCamera(RenderWorld *world, const RenderCamera *camera)
{
    if (!world || !camera) {
        return;
    }
    if (RenderWorldRestartsCamera(world->hasCamera, &world->previousCamera, camera)) {
        memcpy(&world->previousCamera, camera, sizeof(*camera));
    }
    memcpy(&world->camera, camera, sizeof(*camera));
    world->hasCamera = 1;
}

void RenderWorldSetMirrorCamera(RenderWorld *world, const RenderCamera *camera, int32_t visible, float panelY)
{
    if (!world || !camera) {
        return;
    }
    if (RenderWorldRestartsCamera(world->hasMirrorCamera, &world->previousMirrorCamera, camera)) {
        memcpy(&world->previousMirrorCamera, camera, sizeof(*camera));
        world->previousMirrorPanelY = panelY;
    }
    memcpy(&world->mirrorCamera, camera, sizeof(*camera));
    // Any non-zero value is visible; a plain byte store would turn 256 into 0.
    world->mirrorVisible = visible != 0;
    world->mirrorPanelY = panelY;
    world->hasMirrorCamera = 1;
}

int32_t RenderWorldSubmitMesh(RenderWorld *world, const RenderInstance *instance)
{
    if (!world || !instance) {
        return 0;
    }
    if (!world->instances || world->instanceCount >= world->instanceCapacity) {
        world->droppedCount++;
        return 0;
    }
    memcpy(&world->instances[world->instanceCount++], instance, sizeof(*instance));
    return 1;
}

static int32_t RenderVec3Finite(const RenderVec3 *v)
{
    return isfinite(v->x) && isfinite(v->y) && isfinite(v->z);
}

// The cone and colour a drawn spot light needs: finite values, a positive
// range, an inner cone inside the outer one and a direction to normalise.
static int32_t RenderSpotLightValid(const RenderSpotLight *spot, double *directionLength)
{
    if (!RenderVec3Finite(&spot->position) || !isfinite(spot->range) || spot->range <= 0.0f) {
        return 0;
    }
    if (!RenderVec3Finite(&spot->color) || spot->color.x < 0.0f || spot->color.y < 0.0f || spot->color.z < 0.0f) {
        return 0;
    }
    if (!isfinite(spot->cosInner) || spot->cosInner > 1.0f || !isfinite(spot->cosOuter) || spot->cosOuter < -1.0f ||
        spot->cosInner <= spot->cosOuter) {
        return 0;
    }
    const double x = spot->direction.x, y = spot->direction.y, z = spot->direction.z;
    *directionLength = sqrt(x * x + y * y + z * z);
    return isfinite(*directionLength) && *directionLength > 0.000001;
}

int32_t RenderWorldSubmitSpotLight(RenderWorld *world, const RenderSpotLight *spot)
{
    double length = 0.0;
    if (!world || !spot || world->spotLightCount >= kRenderWorldSpotLightMax || !RenderSpotLightValid(spot, &length)) {
        return 0;
    }
    RenderSpotLight *stored = &world->spotLights[world->spotLightCount++];
    memcpy(stored, spot, sizeof(*spot));
    stored->direction.x = (float)(spot->direction.x / length);
    stored->direction.y = (float)(spot->direction.y / length);
    stored->direction.z = (float)(spot->direction.z / length);
    return 1;
}

void RenderWorldDiscardPass(RenderWorld *world, uint32_t pass)
{
    if (!world || !world->instances) {
        return;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < world->instanceCount; i++) {
        if (world->instances[i].pass == pass) {
            continue;
        }
        if (kept != i) {
            memcpy(&world->instances[kept], &world->instances[i], sizeof(RenderInstance));
        }
        kept++;
    }
    world->instanceCount = kept;
}
