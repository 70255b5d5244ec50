#version 450
#extension GL_GOOGLE_include_directive : require
// One triangle over the whole target at one depth, every output of the
// native vertex program constant but the uv, which may change across the
// target, evenly or, with a third corner further away, in perspective: the
// native fragment programs then see exactly the values a test gives.
#define NATIVE_VARYING out
#include "native_interface.glsl"

layout(std140, set = 1, binding = 0) uniform ProbeVaryings
{
    vec4 uvShading;   // uv, lighting, shadow reception
    vec4 color;
    vec4 normalDepth; // normal, window depth
    vec4 fog;
    vec4 environment;
    vec4 viewDirection;
    vec4 worldPosition;
    vec4 uvStep; // uv change per unit of x and y across the target; z: the
                 // third corner's w (0: 1, no perspective)
} probe;

void main()
{
    const vec2 kPositions[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    float w = gl_VertexIndex == 2 && probe.uvStep.z > 0.0 ? probe.uvStep.z : 1.0;
    gl_Position = vec4(kPositions[gl_VertexIndex], probe.normalDepth.w, 1.0) * w;
    vUv = probe.uvShading.xy + kPositions[gl_VertexIndex] * probe.uvStep.xy;
    vShading = probe.uvShading.zw;
    vColor = probe.color;
    vNormal = probe.normalDepth.xyz;
    vFog = probe.fog;
    vEnvironment = probe.environment.xyz;
    vViewDirection = probe.viewDirection.xyz;
    vWorldPosition = probe.worldPosition.xyz;
    vDepthBias = vec2(0.0);
}
