#version 450
#extension GL_GOOGLE_include_directive : require
// One direction of the occlusion's blur: nine taps of a Gaussian (bilinear
// offsets), each neighbour weighed down by its depth's distance from the
// centre's so the blur stops at silhouettes; sky neighbours left out. The
// visibility goes to every colour channel (the last pass multiplies the
// picture by it).
#include "occlusion.glsl"

layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D occlusionMap;
layout(set = 2, binding = 1) uniform sampler2D depthMap;
layout(location = 0) out vec4 outColor;

const float kOffsets[4] = float[](1.3846154, 3.2307692, 5.0769229, 6.9230771);
const float kWeights[4] = float[](0.3162162, 0.0702703, 0.0162162, 0.0027027);

void main()
{
    float z = LinearDepth(depthMap, vUv);
    if (z <= 0.0) {
        outColor = vec4(1.0);
        return;
    }
    float total = 0.227027;
    float sum = texture(occlusionMap, vUv).r * total;
    float falloff = 0.015 * z + 1.0;
    for (int i = 0; i < 4; i++) {
        for (int side = -1; side <= 1; side += 2) {
            vec2 st = vUv + screen.zw * (kOffsets[i] * float(side));
            float d = LinearDepth(depthMap, st);
            if (d <= 0.0) {
                continue;
            }
            float w = kWeights[i] * exp(-abs(d - z) / falloff);
            sum += texture(occlusionMap, st).r * w;
            total += w;
        }
    }
    outColor = vec4(vec3(sum / total), 1.0);
}
