#version 450
#extension GL_GOOGLE_include_directive : require
// The native world's vertex program: placement, view transform and the
// vertex fog; the depth bias is handed on to the fragment programs.
#define NATIVE_VARYING out
#include "native_interface.glsl"
#include "native_camera.glsl"
#include "native_placement.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in uvec4 inColor;
layout(location = 3) in vec3 inNormal;
layout(location = 4) in vec4 inFog;
layout(location = 6) in float inDepthBias;

layout(std140, set = 1, binding = 1) uniform NativeInstance
{
    vec4 environmentLight; // rgb tint
    vec4 properties;       // x lighting, y shadow reception, z u offset
} instance;

// Linear in 1 / depth between fog near and fog far; chosen by selection,
// as the placement is, so that no branch rests on uniform data alone.
vec4 NativeVertexFog(vec4 fog)
{
    float f = -dot(camera.viewRow2.xyz, fog.xyz - camera.position.xyz);
    bool fogged = all(bvec4(fog.w > 0.0, camera.fogRange.x > 0.0, !isnan(f), !isinf(f)));
    float ramp = clamp((camera.fogRange.z - 1.0 / f) / camera.fogRange.w, 0.0, 1.0);
    float weight = mix(mix(0.0, ramp, f > camera.fogRange.x), 1.0, f >= camera.fogRange.y);
    vec4 result = vec4(camera.fogColor.rgb, mix(0.0, weight, fogged));
    return mix(result, fog, bvec4(camera.fogColor.w > 0.0));
}

void main()
{
    vec3 p = inPosition;
    vec3 n = inNormal;
    vec4 fog = inFog;
    NativePlace(p, n, fog);
    vec3 relative = p - camera.position.xyz;
    vec3 view = vec3(dot(camera.viewRow0.xyz, relative), dot(camera.viewRow1.xyz, relative),
                     dot(camera.viewRow2.xyz, relative));
    float d = -view.z;
    // The depth bias waits for the fragment: a shift that is not linear in
    // clip space, made at the corners, would be interpolated across the
    // face, and a large face crossing the near plane would carry its
    // corners' shifts (the ones behind the camera turned toward it) onto
    // the pixels in front of the camera.
    gl_Position = vec4(view.x * camera.projection.x, view.y * camera.projection.y,
                       d * camera.projection.z + camera.projection.w, d);
    vDepthBias = vec2(inDepthBias, -camera.projection.w);
    vUv = inUv + vec2(instance.properties.z, 0.0);
    vColor = vec4(inColor) / 255.0;
    vNormal = n;
    vEnvironment = instance.environmentLight.xyz;
    vShading = instance.properties.xy;
    vViewDirection = camera.position.xyz - p;
    vWorldPosition = p;
    vFog = NativeVertexFog(fog);
}
