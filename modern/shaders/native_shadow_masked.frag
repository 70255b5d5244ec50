#version 450
#extension GL_GOOGLE_include_directive : require
// Masked shadow casters: a texel at half alpha or below lets light through.
layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D materialTexture;

#include "native_material_texel.glsl"

void main()
{
    if (NativeMaterialTexel(materialTexture, vUv).a <= 0.5) {
        discard;
    }
}
