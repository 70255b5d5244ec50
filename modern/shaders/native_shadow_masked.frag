#version 450
// Masked shadow casters: a texel at half alpha or below lets light through.
layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D materialTexture;

void main()
{
    if (texture(materialTexture, vUv).a <= 0.5) {
        discard;
    }
}
