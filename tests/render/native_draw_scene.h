// What the draw building tests' worlds are made of: the camera at the
// origin looking down -z (fov 90, near 1, far 10,000) and an unturned
// instance of unit scale.
#pragma once

#include "render/render_world.h"

#include <string.h>

inline RenderCamera NativeTestCamera()
{
    RenderCamera camera;
    memset(&camera, 0, sizeof(camera));
    camera.transform.scale = RenderVec3{1, 1, 1};
    camera.fovDegrees = 90.0f;
    camera.near = 1.0f;
    camera.far = 10000.0f;
    return camera;
}

inline RenderInstance NativeTestInstance(uint32_t id, uint32_t range, uint32_t kind, RenderVec3 at, uint32_t flags)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = id;
    instance.subId = range;
    instance.kind = kind;
    instance.assetId = 88;
    instance.current.position = at;
    instance.current.scale = RenderVec3{1, 1, 1};
    instance.renderFlags = flags;
    return instance;
}
