#version 450
#extension GL_GOOGLE_include_directive : require
// One triangle over the whole target carrying each corner's view ray.
#include "native_camera.glsl"

layout(location = 0) out vec3 vDirection;

void main()
{
    int i = gl_VertexIndex;
    vec2 corner = vec2(float((2 * i) & 2), float(i & 2));
    vec2 clip = 2.0 * corner - 1.0;
    vDirection = camera.viewRow0.xyz * (clip.x / camera.projection.x) +
                 camera.viewRow1.xyz * (clip.y / camera.projection.y) - camera.viewRow2.xyz;
    gl_Position = vec4(clip, 1.0, 1.0);
}
