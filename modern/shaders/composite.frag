#version 450
// Grading: saturation lifted by 16 % about the luma, then contrast by 4 %
// about mid grey; opaque. The pass runs at the picture's size, so each
// pixel reads its own texel.

layout(location = 0) in vec2 vUv;
layout(set = 2, binding = 0) uniform sampler2D picture;
layout(location = 0) out vec4 outColor;

void main()
{
    vec3 c = texelFetch(picture, ivec2(gl_FragCoord.xy), 0).rgb;
    c = mix(vec3(dot(c, vec3(0.299, 0.587, 0.114))), c, 1.16);
    c = (c - 0.5) * 1.04 + 0.5;
    outColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
