#version 450
#extension GL_GOOGLE_include_directive : require
// Writes what vs_native hands over, unchanged, into four float targets:
// group 0 uv and shading, colour, normal and the window depth, fog; group 1
// environment, view direction, world position.
#define NATIVE_VARYING in
#include "native_interface.glsl"

layout(std140, set = 3, binding = 0) uniform ProbeGroup
{
    vec4 group;
} probe;

layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
layout(location = 3) out vec4 out3;

void main()
{
    if (probe.group.x < 0.5) {
        out0 = vec4(vUv, vShading);
        out1 = vColor;
        out2 = vec4(vNormal, gl_FragCoord.z);
        out3 = vFog;
    } else {
        out0 = vec4(vEnvironment, 0.0);
        out1 = vec4(vViewDirection, 0.0);
        out2 = vec4(vWorldPosition, 0.0);
        out3 = vec4(0.0);
    }
}
