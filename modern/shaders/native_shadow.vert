#version 450
#extension GL_GOOGLE_include_directive : require
// Shadow casters: local placement and an orthographic cascade projection.
#include "native_placement.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 3) in vec3 inNormal;

layout(std140, set = 1, binding = 0) uniform NativeShadowCamera
{
    vec4 position;
    vec4 viewRow0;
    vec4 viewRow1;
    vec4 viewRow2;
    vec4 projection;
} shadowCamera;

layout(std140, set = 1, binding = 1) uniform NativeShadowInstance
{
    vec4 uvOffset;
} shadowInstance;

layout(location = 0) out vec2 vUv;

void main()
{
    vec3 p = inPosition;
    vec3 n = inNormal;
    vec4 fog = vec4(0.0);
    NativePlace(p, n, fog);
    vec3 relative = p - shadowCamera.position.xyz;
    vec4 proj = shadowCamera.projection;
    gl_Position = vec4(dot(shadowCamera.viewRow0.xyz, relative) * proj.x, dot(shadowCamera.viewRow1.xyz, relative) * proj.y,
                       -dot(shadowCamera.viewRow2.xyz, relative) * proj.z + proj.w, 1.0);
    vUv = inUv + shadowInstance.uvOffset.xy;
}
