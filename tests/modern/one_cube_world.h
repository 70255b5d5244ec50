// A tiny prepared world for the diagnostics' tests: one moving course
// object (a cube) at (4, 5, 6) and a camera with near 1, far 100 and a
// 50-degree field of view.
#pragma once

#include "render/render_world.h"

namespace zvtest {

struct OneCubeWorld {
    RenderInstance cube = {};
    RenderWorld world = {};
    explicit OneCubeWorld(uint64_t frame)
    {
        cube.id = kRenderIdMovingObject + 1;
        cube.kind = kAssetKindCourse;
        cube.subId = 2;
        cube.current.position = RenderVec3{4, 5, 6};
        cube.current.scale = RenderVec3{1, 1, 1};
        world.frame = frame;
        world.instances = &cube;
        world.instanceCapacity = 1;
        world.instanceCount = 1;
        world.hasCamera = 1;
        world.camera.near = 1;
        world.camera.far = 100;
        world.camera.fovDegrees = 50;
    }
    OneCubeWorld(const OneCubeWorld &) = delete;
    OneCubeWorld &operator=(const OneCubeWorld &) = delete;
};

} // namespace zvtest
