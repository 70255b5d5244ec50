#version 450
#extension GL_GOOGLE_include_directive : require
// Untextured native surfaces: vertex colour, sun, shadow, spots and fog.
#define NATIVE_VARYING in
#define NATIVE_SHADOW_SLOT 0
#include "native_interface.glsl"
#include "native_lighting.glsl"
#include "native_depth.glsl"

layout(location = 0) out vec4 outColor;

void main()
{
    vec3 n = NativeSurfaceNormal(vNormal);
    vec3 l = NativeSafeNormalize(light.direction.xyz);
    float diffuse = max(dot(n, l), 0.0);
    vec3 fogged = mix(vColor.rgb, vFog.rgb, vFog.w);
    float lighting = vShading.x;
    float v = NativeVisibility(vShading.y, lighting, vFog.w, vWorldPosition, n, l);
    vec3 sun = NativeSunLight(lighting, vEnvironment, diffuse, v, vFog.w);
    vec3 spot = NativeSpotLight(vWorldPosition, n);
    outColor = vec4(fogged * sun + vColor.rgb * spot * (1.0 - vFog.w), vColor.a);
    gl_FragDepth = NativeFragmentDepth();
}
